/*
 * Tests StrToIntDef, which turns text into an int or returns a fallback when the text is not a
 * whole number, and Trim, which strips both ends of a string. Each table row is converted against
 * a fallback that no row parses to, so a rejected text shows up as that fallback.
 */
#include <gtest/gtest.h>
#include <climits>
#include <optional>
#include "platform/StrToInt.h"
#include "tests/support/QtPrinters.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Matches no expected value in any table, so a rejection cannot pass for a successful parse.
constexpr int Default = 1234567;

struct Conversion {
    const char16_t* Text;
    std::optional<int> Expected; // nothing: the default
};

// A QString from a literal that may hold U+0000.
template <size_t N>
UnicodeString Text(const char16_t (&Literal)[N])
{
    // N - 1 drops only the literal's terminating zero. So u"7\0" (N = 3) gives the two characters
    // '7' and U+0000, which a zero-terminated read would cut down to "7".
    return UnicodeString::fromUtf16(Literal, qsizetype(N - 1));
}
} // namespace

TEST(StrToIntDef, FollowsTheConversionRule)
{
    // Hex reads as 32 raw bits once leading zeros are skipped. So $FFFFFFFF is -1, -$FFFFFFFF
    // negates that to 1, and a ninth significant digit rejects the text.
    const Conversion Cases[] = {
        // The accepted forms.
        {u"7", 7}, {u"+7", 7}, {u"-1", -1}, {u"0", 0}, {u"-0", 0},
        {u"0x07", 7}, {u"$7", 7}, {u"x7", 7}, {u"X7", 7}, {u"0X7", 7}, {u"-$1", -1}, {u"+0x7", 7},
        {u"0x0A", 10}, {u"$A", 10}, {u"$a", 10}, {u"xfF", 255},
        {u"010", 10}, {u"00000000000000000000000000007", 7},
        // Blanks: spaces before the sign only.
        {u" 7", 7}, {u"   -12", -12}, {u" +7", 7},
        {u"7 ", std::nullopt}, {u"- 5", std::nullopt}, {u"+ 7", std::nullopt}, {u"$ 7", std::nullopt},
        {u"0x 7", std::nullopt}, {u"\t7", std::nullopt}, {u"\u00A07", std::nullopt},
        // Decimal range, with the sign.
        {u"2147483647", INT_MAX}, {u"-2147483648", INT_MIN},
        {u"2147483648", std::nullopt}, {u"+2147483648", std::nullopt}, {u"-2147483649", std::nullopt},
        {u"4294967303", std::nullopt}, {u"99999999999999999999999", std::nullopt},
        // Hexadecimal: up to eight significant digits, read as signed 32 bits.
        {u"$FFFFFFFF", -1}, {u"$0000000FFFFFFFF", -1}, {u"$80000000", INT_MIN}, {u"$7FFFFFFF", INT_MAX},
        {u"-$FFFFFFFF", 1}, {u"-$80000000", INT_MIN}, {u"$00000000000", 0},
        {u"$100000000", std::nullopt}, {u"0x123456789", std::nullopt},
        // No number at all.
        {u"", std::nullopt}, {u"   ", std::nullopt}, {u"+", std::nullopt}, {u"-", std::nullopt},
        {u"$", std::nullopt}, {u"0x", std::nullopt}, {u"x", std::nullopt}, {u"-0x", std::nullopt},
        {u"+-5", std::nullopt}, {u"--5", std::nullopt}, {u"$-5", std::nullopt}, {u"$0x7", std::nullopt},
        {u"0x$7", std::nullopt}, {u"00x7", std::nullopt}, {u"$G", std::nullopt},
        {u"7a", std::nullopt}, {u"seven", std::nullopt}, {u"96OO", std::nullopt},
        {u"1e3", std::nullopt}, {u"1.0", std::nullopt}, {u"0b1", std::nullopt}, {u"0o7", std::nullopt},
        // Only ASCII digits count: Arabic-Indic seven, fullwidth seven.
        {u"\u0667", std::nullopt}, {u"\uFF17", std::nullopt},
    };
    for (const Conversion& Case : Cases) {
        // Reads up to the first zero character, which none of the table's literals holds inside.
        const UnicodeString S = UnicodeString::fromUtf16(Case.Text);
        EXPECT_EQ(StrToIntDef(S, Default), Case.Expected.value_or(Default)) << "text: \"" << S.toStdString() << '"';
    }
}

TEST(StrToIntDef, ZeroCharacterIsNoDigitAndNoEnd)
{
    // A U+0000 at the end, the start or inside makes the whole text fail rather than ending the
    // number, so "$F\0F" is not read as 15.
    EXPECT_EQ(StrToIntDef(Text(u"7\0"), Default), Default);
    EXPECT_EQ(StrToIntDef(Text(u"\0" u"7"), Default), Default);
    EXPECT_EQ(StrToIntDef(Text(u"$F\0F"), Default), Default);
}

// Characters from U+0000 to U+0020 are stripped at either end. U+00A0, U+2003 and U+3000 stay, as
// do the blanks between words.
TEST(Trim, RemovesEveryControlCharacterAndBlankAtBothEnds)
{
    const struct {
        UnicodeString In, Out;
    } Cases[] = {
        {u""_s, u""_s},
        {u" \t\r\n"_s, u""_s},
        {u" 7 "_s, u"7"_s},
        {Text(u"\0\x01\x1F 7\t\0"), u"7"_s},
        {u"  a  b  "_s, u"a  b"_s},
        {u"\u00A07\u00A0"_s, u"\u00A07\u00A0"_s},
        {u"\u2003x\u3000"_s, u"\u2003x\u3000"_s},
        {u"!x!"_s, u"!x!"_s}, // U+0021 is the first character kept
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Trim(Case.In), Case.Out) << "input length " << Case.In.size();
}
