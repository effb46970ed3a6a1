/*
 * Converts a character frame between the DCB byte codes and termios c_cflag bits. ValidFrame must
 * accept the codes before FrameFlags is called.
 */
#include "platform/FrameBits.h"

bool ValidFrame(BYTE byteSize, BYTE parity, BYTE stopBits)
{
    return byteSize >= 5 && byteSize <= 8 && parity <= SPACEPARITY && stopBits <= TWOSTOPBITS;
}

tcflag_t FrameFlags(BYTE byteSize, BYTE parity, BYTE stopBits)
{
    tcflag_t flags = 0;
    switch (byteSize) {
    case 5: flags |= CS5; break;
    case 6: flags |= CS6; break;
    case 7: flags |= CS7; break;
    // A valid frame reaches this case only with 8 data bits.
    default: flags |= CS8; break;
    }
    switch (parity) {
    case ODDPARITY: flags |= PARENB | PARODD; break;
    case EVENPARITY: flags |= PARENB; break;
    // CMSPAR makes parity fixed: with PARODD the bit is always 1 (mark), and without it always 0
    // (space).
    case MARKPARITY: flags |= PARENB | CMSPAR | PARODD; break;
    case SPACEPARITY: flags |= PARENB | CMSPAR; break;
    default: break;
    }
    if (stopBits != ONESTOPBIT)
        flags |= CSTOPB; // with 5-bit characters a UART sends 1.5 stop bits for CSTOPB
    return flags;
}

// Inverse of FrameFlags, except that CSTOPB reads back as ONE5STOPBITS for 5-bit characters and
// TWOSTOPBITS otherwise.
void FrameFromFlags(tcflag_t cflag, BYTE* byteSize, BYTE* parity, BYTE* stopBits)
{
    switch (cflag & CSIZE) {
    case CS5: *byteSize = 5; break;
    case CS6: *byteSize = 6; break;
    case CS7: *byteSize = 7; break;
    default: *byteSize = 8; break;
    }
    if (!(cflag & PARENB))
        *parity = NOPARITY;
    else if (cflag & CMSPAR)
        *parity = cflag & PARODD ? MARKPARITY : SPACEPARITY;
    else
        *parity = cflag & PARODD ? ODDPARITY : EVENPARITY;
    *stopBits = !(cflag & CSTOPB) ? ONESTOPBIT : *byteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
}
