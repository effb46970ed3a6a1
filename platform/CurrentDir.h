#pragma once
#include "platform/UnicodeString.h"

// The full path of the process's working directory, of any length.
// When the system cannot name it (the directory has been removed) the result is ".",
// which still names the working directory in a path built on it.
UnicodeString GetCurrentDir();
