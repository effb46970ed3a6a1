#pragma once
#include <cstdint>
#include "platform/UnicodeString.h"

// The address character of station n, in 32-bit two's-complement arithmetic.
std::int32_t StationAddressChar(std::int32_t StationNumber);
// "Character for Station is  " and the character's low 8 bits, as 8-bit text through the
// ANSI code page; a zero byte leaves the label without a character.
UnicodeString StationLabelText(std::int32_t StaChar);
