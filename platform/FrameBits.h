#pragma once
#include "platform/WinTypes.h"
#include <termios.h>

// The character frame of a DCB (data bits, parity, stop bits) as termios c_cflag bits, and back.
constexpr tcflag_t FrameMask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

bool ValidFrame(BYTE byteSize, BYTE parity, BYTE stopBits); // 5-8 bits, a known parity and stop-bit code
tcflag_t FrameFlags(BYTE byteSize, BYTE parity, BYTE stopBits); // for a valid frame only
void FrameFromFlags(tcflag_t cflag, BYTE* byteSize, BYTE* parity, BYTE* stopBits);
