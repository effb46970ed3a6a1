/*
 * StrToIntDef skips spaces, takes a sign and a hexadecimal prefix, then hands the rest to a digit
 * parser that must consume all of it. Each parser returns an unsigned magnitude or nothing, and
 * the sign is applied afterwards in wrapping unsigned arithmetic. Trim stands apart from this.
 */
#include "platform/StrToInt.h"
#include <cstdint>
#include <optional>

namespace {
int HexDigitValue(char16_t C)
{
    if (C >= u'0' && C <= u'9')
        return C - u'0';
    if (C >= u'a' && C <= u'f')
        return C - u'a' + 10;
    if (C >= u'A' && C <= u'F')
        return C - u'A' + 10;
    return -1;
}

std::optional<uint32_t> ParseHexDigits(const QChar* Digits, qsizetype Count)
{
    if (Count == 0)
        return std::nullopt;
    uint32_t Value = 0;
    int Significant = 0;
    for (qsizetype I = 0; I < Count; ++I) {
        const int Digit = HexDigitValue(Digits[I].unicode());
        if (Digit < 0)
            return std::nullopt;
        // Leading zeros do not count, so "000000001F" has only two significant digits.
        if (Value != 0 || Digit != 0) {
            // A ninth significant digit would shift bits out of the 32-bit value.
            if (++Significant > 8)
                return std::nullopt;
        }
        Value = (Value << 4) | uint32_t(Digit);
    }
    return Value;
}

// The magnitude, or nothing when it is not a digit string or exceeds 2^31 (no 32-bit result has more).
std::optional<uint32_t> ParseDecimalDigits(const QChar* Digits, qsizetype Count)
{
    if (Count == 0)
        return std::nullopt;
    uint64_t Value = 0;
    for (qsizetype I = 0; I < Count; ++I) {
        const char16_t C = Digits[I].unicode();
        if (C < u'0' || C > u'9')
            return std::nullopt;
        Value = Value * 10 + uint64_t(C - u'0');
        // The check runs after every digit, so the 64-bit value never overflows. 0x80000000 is let
        // through for "-2147483648".
        if (Value > 0x80000000u)
            return std::nullopt;
    }
    return uint32_t(Value);
}
} // namespace

int StrToIntDef(const UnicodeString& S, int Default)
{
    const QChar* Text = S.constData();
    const qsizetype Length = S.size();
    qsizetype I = 0;
    while (I < Length && Text[I] == u' ')
        ++I;

    bool Negative = false;
    if (I < Length && (Text[I] == u'+' || Text[I] == u'-')) {
        Negative = Text[I] == u'-';
        ++I;
    }

    bool Hex = false;
    if (I < Length && (Text[I] == u'$' || Text[I] == u'x' || Text[I] == u'X')) {
        Hex = true;
        I += 1;
    } else if (I + 1 < Length && Text[I] == u'0' && (Text[I + 1] == u'x' || Text[I + 1] == u'X')) {
        Hex = true;
        I += 2;
    }

    if (Hex) {
        const std::optional<uint32_t> Bits = ParseHexDigits(Text + I, Length - I);
        if (!Bits)
            return Default;
        // Unsigned negation wraps as 32-bit two's complement does.
        return int32_t(Negative ? 0u - *Bits : *Bits);
    }

    const std::optional<uint32_t> Magnitude = ParseDecimalDigits(Text + I, Length - I);
    // A negative magnitude may reach 0x80000000, whose unsigned negation is INT_MIN; a positive
    // one stops at 0x7FFFFFFF.
    if (!Magnitude || (!Negative && *Magnitude > 0x7FFFFFFFu))
        return Default;
    return int32_t(Negative ? 0u - *Magnitude : *Magnitude);
}

UnicodeString Trim(const UnicodeString& S)
{
    qsizetype First = 0;
    qsizetype End = S.size();
    // Comparing each code unit against 0x20 catches the space and every control character, tab
    // included.
    while (First < End && S[First].unicode() <= 0x20)
        ++First;
    while (End > First && S[End - 1].unicode() <= 0x20)
        --End;
    return S.mid(First, End - First);
}
