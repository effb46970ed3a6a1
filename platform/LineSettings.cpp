/*
 * Implements GetCommState and SetCommState for a serial port on a POSIX terminal device. Getting
 * reads the termios flags, the exact rate through termios2 and the DTR and RTS modem lines, and
 * builds a fresh DCB from them. Setting checks the DCB, rewrites the port's termios from it, and
 * applies either a standard B constant or a custom termios2 rate. It then drives the modem lines
 * and reads the settings back to confirm them. Both first resolve the handle through
 * UsablePortWith and return FALSE when it gives null.
 */
#include "platform/FrameBits.h"
#include "platform/LineRate.h"
#include "platform/PortHandle.h"
#include "platform/RawLine.h"
#include "platform/SerialPort.h"

#include <array>
#include <cerrno>
#include <sys/ioctl.h>
#include <utility>

namespace {

// Maps rates to termios B constants; a rate missing here goes through WriteCustomLineRate instead.
constexpr std::array<std::pair<DWORD, speed_t>, 30> StandardRates{{
    {50, B50},         {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},       {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
}};

// Linear search returning a pointer into the table, or nullptr: 9600 gives the entry holding
// B9600, 9601 gives nullptr.
const speed_t* StandardRate(DWORD rate)
{
    for (const auto& [bitsPerSecond, constant] : StandardRates)
        if (bitsPerSecond == rate)
            return &constant;
    return nullptr;
}

// Raises or lowers one modem line; a device without modem lines (a pseudo-terminal) refuses, which is ignored.
void SetModemLine(int fd, int line, bool raised)
{
    (void)ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &line);
}

} // namespace

BOOL GetCommState(HANDLE hFile, DCB* lpDCB)
{
    TPortHandle* port = UsablePortWith(hFile, lpDCB);
    if (port == nullptr)
        return FALSE;
    termios line;
    DWORD rate = 0;
    if (tcgetattr(port->Fd, &line) != 0 || !ReadLineRate(port->Fd, &rate))
        return Fail(errno);
    int modemLines = 0;
    // A device whose modem lines cannot be read reports DTR and RTS as disabled instead of failing
    // the call.
    if (ioctl(port->Fd, TIOCMGET, &modemLines) != 0)
        modemLines = 0;

    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = rate;
    dcb.fBinary = 1;
    dcb.fParity = (line.c_iflag & INPCK) ? 1 : 0;
    dcb.fOutxCtsFlow = (line.c_cflag & CRTSCTS) ? 1 : 0;
    dcb.fDtrControl = (modemLines & TIOCM_DTR) ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    dcb.fOutX = (line.c_iflag & IXON) ? 1 : 0;
    dcb.fInX = (line.c_iflag & IXOFF) ? 1 : 0;
    dcb.fRtsControl = (modemLines & TIOCM_RTS) ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    FrameFromFlags(line.c_cflag, &dcb.ByteSize, &dcb.Parity, &dcb.StopBits);
    dcb.XonChar = char(line.c_cc[VSTART]);
    dcb.XoffChar = char(line.c_cc[VSTOP]);
    *lpDCB = dcb;
    return TRUE;
}

BOOL SetCommState(HANDLE hFile, DCB* lpDCB)
{
    TPortHandle* port = UsablePortWith(hFile, lpDCB);
    if (port == nullptr)
        return FALSE;
    const DCB& dcb = *lpDCB;
    // A zero rate or an invalid frame is refused before the port is touched.
    if (dcb.BaudRate == 0 || !ValidFrame(dcb.ByteSize, dcb.Parity, dcb.StopBits))
        return Fail(EINVAL);
    termios line;
    if (tcgetattr(port->Fd, &line) != 0)
        return Fail(errno);

    // Starts from the port's current settings passed through MakeRaw; only the frame bits, CRTSCTS
    // and INPCK are cleared before being set from the DCB.
    MakeRaw(line);
    const tcflag_t frame = FrameFlags(dcb.ByteSize, dcb.Parity, dcb.StopBits);
    line.c_cflag &= ~(FrameMask | CRTSCTS);
    line.c_cflag |= frame;
    // termios has the one CRTSCTS flag for both directions, so RTS handshaking and CTS output flow
    // both turn it on.
    if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE)
        line.c_cflag |= CRTSCTS;
    line.c_iflag &= ~tcflag_t(INPCK);
    // Parity is checked only when the DCB asks for it and the frame has a parity bit.
    if (dcb.fParity && dcb.Parity != NOPARITY)
        line.c_iflag |= INPCK;
    if (dcb.fOutX)
        line.c_iflag |= IXON;
    if (dcb.fInX)
        line.c_iflag |= IXOFF;
    if (dcb.fOutX || dcb.fInX) {
        line.c_cc[VSTART] = cc_t(dcb.XonChar);
        line.c_cc[VSTOP] = cc_t(dcb.XoffChar);
    }
    // The custom rate is written only after tcsetattr, because tcsetattr would otherwise put the
    // old speed bits back over it.
    const speed_t* standard = StandardRate(dcb.BaudRate);
    if (standard != nullptr) {
        cfsetispeed(&line, *standard);
        cfsetospeed(&line, *standard);
    }
    if (tcsetattr(port->Fd, TCSANOW, &line) != 0)
        return Fail(errno);
    // rateTaken is false only when a custom rate could not be written; the modem lines are still
    // set before that failure is reported.
    const bool rateTaken = standard != nullptr || WriteCustomLineRate(port->Fd, dcb.BaudRate);

    // DTR is raised for every mode except disabled; RTS is raised for enable or handshake and
    // lowered for any other mode.
    SetModemLine(port->Fd, TIOCM_DTR, dcb.fDtrControl != DTR_CONTROL_DISABLE);
    SetModemLine(port->Fd, TIOCM_RTS, dcb.fRtsControl == RTS_CONTROL_ENABLE || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE);

    // tcsetattr succeeds when any part was applied; only the read-back says whether the driver kept the rate
    // and the frame, or put something of its own in their place.
    DWORD appliedRate = 0;
    termios applied;
    // Any mismatch fails with EINVAL even though the other settings stay applied: a request for
    // 250000 that reads back as any other rate is refused.
    if (!rateTaken || !ReadLineRate(port->Fd, &appliedRate) || appliedRate != dcb.BaudRate
        || tcgetattr(port->Fd, &applied) != 0 || (applied.c_cflag & FrameMask) != frame)
        return Fail(EINVAL);
    return TRUE;
}
