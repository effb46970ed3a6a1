#pragma once
#include <QString>

// The platform's reference-counted UTF-16 text.
using UnicodeString = QString;
// One UTF-16 code unit, as a key press delivers it.
using WideChar = char16_t;
