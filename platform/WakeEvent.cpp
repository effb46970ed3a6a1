/*
 * Wraps a non-blocking eventfd as a wake signal and waits on it together with a port's descriptor
 * through poll. Signal adds one to the counter and Consume reads the counter back to zero, so
 * several signals collapse into one wake. WaitForPortInput ends the caller's call burst, then
 * loops until it sees a hang-up, a wake, input or the deadline, checked in that order.
 */
#include "platform/WakeEvent.h"

#include "platform/Exception.h"
#include "platform/PortHandle.h"
#include "platform/Synchronize.h"
#include "platform/SysErrorMessage.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

TWakeEvent::TWakeEvent() : FFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (FFd < 0)
        throw Exception("Cannot create wake event: " + SysErrorMessage(errno));
}

TWakeEvent::~TWakeEvent()
{
    ::close(FFd);
}

void TWakeEvent::Signal() noexcept
{
    const std::uint64_t one = 1;
    // EAGAIN means the counter is already at its limit: still signalled, nothing to add.
    while (::write(FFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

int TWakeEvent::Fd() const
{
    return FFd;
}

bool TWakeEvent::Consume() noexcept
{
    std::uint64_t count = 0;
    ssize_t n;
    while ((n = ::read(FFd, &count, sizeof count)) < 0 && errno == EINTR) {
    }
    // A failed read, such as EAGAIN when nothing was signalled, returns false.
    return n == sizeof count;
}

TPortWait WaitForPortInput(HANDLE port, TWakeEvent& wake, DWORD timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> deadline;
    if (timeoutMs != INFINITE)
        deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const bool withPort = port != nullptr && port != INVALID_HANDLE_VALUE;

    // The worker's idle wait ends a burst of its synchronous calls.
    EndCallBurst();
    for (;;) {
        int waitMs = -1;
        if (deadline) {
            // The remaining time is rounded up, so 0.3 ms left waits 1 ms instead of timing out
            // before the deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            waitMs = int(std::clamp<long long>(left, 0, 1 << 30)); // long waits are taken in slices
        }
        pollfd watched[2] = {{wake.Fd(), POLLIN, 0}, {withPort ? port->Fd : -1, POLLIN, 0}};
        const int ready = ::poll(watched, withPort ? 2 : 1, waitMs);
        if (ready < 0 && errno != EINTR) // poll itself failed: give up on the port rather than spin
            return withPort ? TPortWait::HungUp : TPortWait::TimedOut;
        if (ready > 0) {
            // Hang-up is checked first, so a dead port is reported even when a wake is pending as
            // well.
            if (withPort && (watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)))
                return TPortWait::HungUp;
            // When Consume finds nothing to read, the loop polls again.
            if ((watched[0].revents & POLLIN) && wake.Consume())
                return TPortWait::Woken;
            if (withPort && (watched[1].revents & POLLIN))
                return TPortWait::Input;
        }
        // Only a zero-length poll that saw nothing counts as the time-out. An EINTR, or a wait
        // that ended without a result, goes round again with the remaining time recomputed.
        if (ready == 0 && waitMs == 0)
            return TPortWait::TimedOut;
    }
}
