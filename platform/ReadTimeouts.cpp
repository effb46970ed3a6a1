#include "platform/PortHandle.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A total time-out is cut to this (about 35 years), so that no product of the settings overflows the clock.
constexpr std::uint64_t LongestTotalMs = std::uint64_t(1) << 40;

// The poll time-out until the deadline, in ms rounded up so a wait never ends before it.
int MillisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 1 << 30));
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

// The Windows read rules as the system sets them: done when the count is reached; after the first byte, when
// the gap to the next one exceeds ReadIntervalTimeout; in any case once the total time-out,
// ReadTotalTimeoutConstant + ReadTotalTimeoutMultiplier x count ms, has passed (none set: what is queued, at once).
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
    const std::uint64_t totalMs = std::min(
        std::uint64_t(limits.ReadTotalTimeoutMultiplier) * nNumberOfBytesToRead + limits.ReadTotalTimeoutConstant,
        LongestTotalMs);
    const Clock::time_point totalDeadline = Clock::now() + std::chrono::milliseconds(totalMs);
    // Moves closer once a byte has come: then the gap to the next one counts too.
    Clock::time_point deadline = totalDeadline;

    auto* bytes = static_cast<unsigned char*>(lpBuffer);
    DWORD got = 0;
    int failure = 0;
    // The descriptor does not block: what is queued is taken at once, and poll waits only when
    // nothing is. A raw line reads nothing as 0 (no minimum count) or EAGAIN; nothing right after
    // poll said the line is readable means it has hung up.
    bool saidReadable = false;
    while (got < nNumberOfBytesToRead) {
        const ssize_t n = ::read(port->Fd, bytes + got, nNumberOfBytesToRead - got);
        if (n > 0) {
            got += DWORD(n);
            saidReadable = false;
            deadline = std::min(totalDeadline, Clock::now() + std::chrono::milliseconds(limits.ReadIntervalTimeout));
            if (lpNumberOfBytesRead != nullptr)
                *lpNumberOfBytesRead = got;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            failure = errno;
            break;
        }
        if (saidReadable) {
            failure = EIO;
            break;
        }
        pollfd input{port->Fd, POLLIN, 0};
        const int ready = ::poll(&input, 1, MillisecondsUntil(deadline));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        if (ready == 0) {
            if (MillisecondsUntil(deadline) == 0)
                break;
            continue;
        }
        if (input.revents & POLLIN) {
            saidReadable = true;
            continue;
        }
        failure = input.revents & POLLNVAL ? EBADF : EIO; // POLLHUP or POLLERR without data
        break;
    }
    if (got == 0 && failure != 0)
        return Fail(failure);
    return TRUE;
}
