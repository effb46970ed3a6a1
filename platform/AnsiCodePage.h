#pragma once
#include <cstdint>
#include "platform/UnicodeString.h"

// The system's ANSI code page: Windows-1252. The five bytes it leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code points of the same value, as Windows converts them.
// Every byte is converted, zero bytes included: callers cut the text where they need.
// A null pointer or a count below 1 gives the empty text.
UnicodeString AnsiToUnicode(const char* Bytes, int Count);

// The byte that gives Character back through AnsiToUnicode; '?' (0x3F) for a character that has
// none there, as the system's own conversion does by default.
std::uint8_t UnicodeToAnsiChar(WideChar Character);
