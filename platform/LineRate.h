#pragma once
#include "platform/WinTypes.h"

// The line's rate in bits per second as the driver keeps it (termios2), any rate included.
bool ReadLineRate(int fd, DWORD* rate);
// Sets a rate that has no B constant (termios2 with BOTHER), both directions, keeping every other setting.
bool WriteCustomLineRate(int fd, DWORD rate);
