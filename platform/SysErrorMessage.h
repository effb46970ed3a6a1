#pragma once
#include "platform/UnicodeString.h"

// The system's text for an error code (strerror's), without trailing blanks, control characters and full stops.
UnicodeString SysErrorMessage(int ErrorCode);

// The trimming step on its own: cuts every trailing character at or below U+0020 and every trailing '.', in any mix.
UnicodeString TrimMessageEnd(const UnicodeString& text);
