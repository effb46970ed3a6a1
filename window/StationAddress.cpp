/*
 * Maps a station number to its address character and shows it in a label: 1 gives 0x7B and 5 gives
 * 0x5B, in unsigned arithmetic that wraps rather than overflows.
 */
#include "window/StationAddress.h"
#include "platform/AnsiString.h"

std::int32_t StationAddressChar(std::int32_t StationNumber)
{
    const std::uint32_t n = std::uint32_t(StationNumber);
    return std::int32_t(StationNumber < 5 ? n + 0x7Au : n + 0x56u);
}

UnicodeString StationLabelText(std::int32_t StaChar)
{
    char text[] = "Character for Station is   ";
    static_assert(sizeof text == 28, "27 characters and the terminating zero");
    text[26] = char(std::uint8_t(StaChar));
    return AnsiString(text).ToUnicode();
}
