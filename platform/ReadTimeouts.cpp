#include "platform/PortHandle.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The poll time-out (ms, rounded up so a wait never ends before its deadline) until the earliest deadline.
int MillisecondsUntil(std::optional<Clock::time_point> deadline)
{
    if (!deadline)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 1 << 30));
}

std::optional<Clock::time_point> Earliest(std::optional<Clock::time_point> a, std::optional<Clock::time_point> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

} // namespace

BOOL GetCommTimeouts(HANDLE hFile, COMMTIMEOUTS* lpCommTimeouts)
{
    TPortHandle* port = UsablePortWith(hFile, lpCommTimeouts);
    if (port == nullptr)
        return FALSE;
    *lpCommTimeouts = port->Timeouts;
    return TRUE;
}

BOOL SetCommTimeouts(HANDLE hFile, COMMTIMEOUTS* lpCommTimeouts)
{
    TPortHandle* port = UsablePortWith(hFile, lpCommTimeouts);
    if (port == nullptr)
        return FALSE;
    port->Timeouts = *lpCommTimeouts;
    return TRUE;
}

// The Windows read rules: done when the count is reached; after the first byte, when the gap to the next one
// exceeds ReadIntervalTimeout (0: not used); in any case once the total time-out has passed (0: none).
// ReadIntervalTimeout MAXDWORD with no total time-out: only what is queued, at once.
BOOL ReadFile(HANDLE hFile, void* lpBuffer, DWORD nNumberOfBytesToRead, DWORD* lpNumberOfBytesRead, void*)
{
    if (lpNumberOfBytesRead != nullptr)
        *lpNumberOfBytesRead = 0;
    TPortHandle* port = UsablePort(hFile);
    if (port == nullptr)
        return FALSE;
    if (lpBuffer == nullptr && nNumberOfBytesToRead > 0)
        return Fail(EFAULT);
    if (nNumberOfBytesToRead == 0)
        return TRUE;

    const COMMTIMEOUTS limits = port->Timeouts;
    const Clock::time_point start = Clock::now();
    const bool queuedOnly = limits.ReadIntervalTimeout == MAXDWORD && limits.ReadTotalTimeoutMultiplier == 0
                            && limits.ReadTotalTimeoutConstant == 0;
    std::optional<Clock::time_point> totalDeadline;
    if (queuedOnly)
        totalDeadline = start;
    else if (limits.ReadTotalTimeoutMultiplier != 0 || limits.ReadTotalTimeoutConstant != 0)
        totalDeadline = start
                        + std::chrono::milliseconds(std::uint64_t(limits.ReadTotalTimeoutMultiplier) * nNumberOfBytesToRead
                                                    + limits.ReadTotalTimeoutConstant);
    const bool intervalUsed = !queuedOnly && limits.ReadIntervalTimeout != 0;
    std::optional<Clock::time_point> intervalDeadline;

    auto* bytes = static_cast<unsigned char*>(lpBuffer);
    DWORD got = 0;
    int failure = 0;
    while (got < nNumberOfBytesToRead) {
        pollfd input{port->Fd, POLLIN, 0};
        const int ready = ::poll(&input, 1, MillisecondsUntil(Earliest(totalDeadline, intervalDeadline)));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        if (ready == 0) {
            if (MillisecondsUntil(Earliest(totalDeadline, intervalDeadline)) == 0)
                break;
            continue;
        }
        if (input.revents & POLLIN) {
            const ssize_t n = ::read(port->Fd, bytes + got, nNumberOfBytesToRead - got);
            if (n > 0) {
                got += DWORD(n);
                if (intervalUsed)
                    intervalDeadline = Clock::now() + std::chrono::milliseconds(limits.ReadIntervalTimeout);
                if (lpNumberOfBytesRead != nullptr)
                    *lpNumberOfBytesRead = got;
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            failure = n < 0 ? errno : EIO; // end of file: the terminal has hung up
            break;
        }
        failure = input.revents & POLLNVAL ? EBADF : EIO; // POLLHUP or POLLERR without data
        break;
    }
    if (got == 0 && failure != 0)
        return Fail(failure);
    return TRUE;
}
