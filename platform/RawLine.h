#pragma once
#include <termios.h>

// A Windows port has no line discipline: no echo, no canonical mode, no CR/NL translation, no software flow
// control, no output processing; the receiver on and modem status ignored. read() never waits (VMIN = VTIME = 0):
// the callers wait with poll. Rate, frame and hardware flow control bits are left as they are.
void MakeRaw(termios& t);
