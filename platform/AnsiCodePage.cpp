/*
 * Converts between the ANSI code page and UTF-16 through one 32-entry table for bytes 0x80 to
 * 0x9F. Every other byte stands for the code point of the same value. AnsiToUnicode converts byte
 * by byte; UnicodeToAnsiChar reverses this by searching the table.
 */
#include "platform/AnsiCodePage.h"

namespace {
// 0x80..0x9F are the only bytes where Windows-1252 differs from Latin-1.
constexpr char16_t High80To9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t AnsiCharToUnicode(unsigned char Byte)
{
    if (Byte >= 0x80 && Byte <= 0x9F)
        return High80To9F[Byte - 0x80];
    return Byte;
}
} // namespace

UnicodeString AnsiToUnicode(const char* Bytes, int Count)
{
    if (!Bytes || Count <= 0)
        return UnicodeString();
    // Every unit of the sized result is written in the loop below.
    UnicodeString Result(Count, Qt::Uninitialized);
    QChar* Out = Result.data();
    for (int I = 0; I < Count; ++I)
        Out[I] = QChar(AnsiCharToUnicode(static_cast<unsigned char>(Bytes[I])));
    return Result;
}

std::uint8_t UnicodeToAnsiChar(WideChar Character)
{
    if (Character < 0x80 || (Character >= 0xA0 && Character <= 0xFF))
        return std::uint8_t(Character);
    // Characters not found in the table fall through to '?'.
    for (int I = 0; I < 32; ++I)
        if (High80To9F[I] == Character)
            return std::uint8_t(0x80 + I);
    return '?';
}
