#pragma once
#include "platform/UnicodeString.h"

// The platform's string-to-integer conversion with a default, shared by TIniFile::ReadInteger
// and the station edit:
// - blanks (U+0020 only; a tab or other control character is no blank) before an optional "+" or "-";
// - then decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X"; the digits end the text;
// - decimal within the 32-bit signed range, the sign included ("-2147483648" converts);
// - hexadecimal up to 8 digits after leading zeros, the 32 bits read as signed ("$FFFFFFFF" is -1),
//   and a "-" negates that in 32-bit arithmetic ("-$1" is -1);
// - leading zeros never mean octal.
// Anything else gives Default.
int StrToIntDef(const UnicodeString& S, int Default);

// Removes every character up to U+0020 at both ends; U+00A0 and other Unicode spaces stay.
UnicodeString Trim(const UnicodeString& S);
