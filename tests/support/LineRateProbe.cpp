// <asm/termbits.h> clashes with <termios.h>: this file includes only the former.
#include "tests/support/LineRateProbe.h"

#include <asm/termbits.h>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

unsigned long ReadBackLineRate(int fd)
{
    termios2 line;
    return ioctl(fd, TCGETS2, &line) == 0 ? line.c_ospeed : 0;
}

bool PseudoTerminalKeepsRate(unsigned long rate)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    termios2 line;
    bool kept = false;
    // Termios calls on a master act on its slave.
    if (unlockpt(master) == 0 && ioctl(master, TCGETS2, &line) == 0) {
        line.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
        line.c_cflag |= BOTHER;
        line.c_ospeed = line.c_ispeed = rate;
        kept = ioctl(master, TCSETS2, &line) == 0 && ReadBackLineRate(master) == rate;
    }
    close(master);
    return kept;
}
