#pragma once

// Line-rate checks straight on the kernel (termios2), apart from the port code, so tests do not check that
// code against itself.

// The output rate of a terminal in bits per second, or 0 when it cannot be read.
unsigned long ReadBackLineRate(int fd);
// Whether a fresh pseudo-terminal keeps this rate when it is set with BOTHER.
bool PseudoTerminalKeepsRate(unsigned long rate);
