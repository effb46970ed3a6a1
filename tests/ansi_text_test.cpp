/*
 * Checks the byte-to-text conversion against Windows-1252. Every one of the 256 bytes must decode
 * to the expected unit, and each expected unit must encode back to its byte. Characters with no
 * byte become a question mark, and a zero count, a negative count or a null pointer gives empty
 * text. The AnsiString cases show that zero-terminated text stops at its first zero byte, and the
 * station label cases put one byte into a fixed caption to show that the code page reaches the
 * label.
 */
#include <gtest/gtest.h>
#include <map>
#include "platform/AnsiCodePage.h"
#include "platform/AnsiString.h"
#include "tests/support/QtPrinters.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Windows-1252 where it differs from Latin-1; its five undefined bytes keep their own value.
const std::map<int, char16_t> Cp1252Row80 = {
    {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
    {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039},
    {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018},
    {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
    {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0x009D},
    {0x9E, 0x017E}, {0x9F, 0x0178},
};

// Looks the byte up in the table and otherwise returns the byte itself. Any byte outside the keys
// 0x80 to 0x9F maps to the code point of equal value: for example, 0x41 gives U+0041.
char16_t ExpectedCp1252(int Byte)
{
    const auto It = Cp1252Row80.find(Byte);
    return It != Cp1252Row80.end() ? It->second : char16_t(Byte);
}

// Twenty-seven characters plus the terminating zero. Index 26 is the last of the three trailing
// spaces, which the station test overwrites.
const char LabelTemplate[] = "Character for Station is   ";
} // namespace

TEST(AnsiCodePage, ConvertsAll256BytesAsWindows1252)
{
    char All[256];
    for (int B = 0; B < 256; ++B)
        All[B] = char(B);
    // The explicit count of 256 carries the zero byte at index 0, so conversion must not stop
    // there.
    const UnicodeString Converted = AnsiToUnicode(All, 256);
    ASSERT_EQ(Converted.size(), 256); // one UTF-16 unit per byte, the zero byte included
    for (int B = 0; B < 256; ++B)
        EXPECT_EQ(Converted[B].unicode(), ExpectedCp1252(B)) << "byte 0x" << std::hex << B;
}

TEST(AnsiCodePage, EveryByteComesBackFromTheCharacterItDecodesTo)
{
    for (int B = 0; B < 256; ++B)
        EXPECT_EQ(UnicodeToAnsiChar(ExpectedCp1252(B)), B) << "byte 0x" << std::hex << B;
}

TEST(AnsiCodePage, ACharacterWithoutAByteBecomesAQuestionMark)
{
    // U+0080 has none: 0x80 is the euro sign. Then a Polish letter, a Greek one, a half surrogate, a non-character.
    for (const char16_t C : {u'\u0080', u'\u009F', u'ł', u'Ω', char16_t(0xD83D), u'\uFFFF'})
        EXPECT_EQ(UnicodeToAnsiChar(C), '?') << "U+" << std::hex << int(C);
}

TEST(AnsiCodePage, NoBytesGiveTheEmptyText)
{
    // A count of zero or less, or a null pointer with a positive count, must all give empty text
    // without reading the bytes.
    EXPECT_TRUE(AnsiToUnicode("abc", 0).isEmpty());
    EXPECT_TRUE(AnsiToUnicode("abc", -1).isEmpty());
    EXPECT_TRUE(AnsiToUnicode(nullptr, 5).isEmpty());
}

TEST(AnsiString, ZeroTerminatedTextEndsAtItsFirstZeroByte)
{
    const char Bytes[] = "ab\0cd";
    // The array holds five bytes and a zero, but construction from a pointer stops at index 2.
    EXPECT_EQ(AnsiString(Bytes).ToUnicode(), "ab");
    EXPECT_TRUE(AnsiString(nullptr).ToUnicode().isEmpty());
    EXPECT_TRUE(AnsiString("").ToUnicode().isEmpty());
}

TEST(AnsiString, StationLabelThroughTheCodePage)
{
    const struct {
        unsigned char Character;
        UnicodeString Label;
    } Cases[] = {
        {0x7B, u"Character for Station is  {"_s},
        {0x7A, u"Character for Station is  z"_s},
        {0x80, u"Character for Station is  \u20AC"_s},
        {0x9F, u"Character for Station is  \u0178"_s},
        {0xFF, u"Character for Station is  \u00FF"_s},
        {0x00, u"Character for Station is  "_s}, // the zero byte ends the text
    };
    for (const auto& Case : Cases) {
        char Buffer[sizeof LabelTemplate];
        std::copy(std::begin(LabelTemplate), std::end(LabelTemplate), Buffer);
        // Only index 26 changes, so every label keeps two spaces before the character. A zero byte
        // there cuts the caption after 26 units.
        Buffer[26] = char(Case.Character);
        // AnsiString takes Buffer as zero-terminated text and ToUnicode converts it through the
        // code page, so 0x80 comes out as U+20AC, not as its own value.
        const UnicodeString Caption = AnsiString(Buffer).ToUnicode();
        EXPECT_EQ(Caption, Case.Label) << "character 0x" << std::hex << int(Case.Character);
    }
}
