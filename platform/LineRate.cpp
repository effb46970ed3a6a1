// termios2 lives in <asm/termbits.h>, whose names clash with <termios.h>: this file includes only the former.
#include "platform/LineRate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool ReadLineRate(int fd, DWORD* rate)
{
    termios2 line;
    if (ioctl(fd, TCGETS2, &line) != 0)
        return false;
    *rate = line.c_ospeed;
    return true;
}

bool WriteCustomLineRate(int fd, DWORD rate)
{
    termios2 line;
    if (ioctl(fd, TCGETS2, &line) != 0)
        return false;
    // Input speed bits left zero: the input runs at the output rate.
    line.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= BOTHER;
    line.c_ospeed = rate;
    line.c_ispeed = rate;
    return ioctl(fd, TCSETS2, &line) == 0;
}
