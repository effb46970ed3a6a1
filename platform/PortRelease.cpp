#include "platform/PortRelease.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/ioctl.h>

namespace {

// Slots hold a descriptor plus one, so that the zero fill of a static table means a free slot.
constexpr int Free = 0;

// Only lock-free atomics may be touched from a signal handler.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> ExclusivePorts[ExclusivePortSlots];

constexpr int TerminatingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void ReleaseAndEndBy(int signal)
{
    const int savedErrno = errno;
    ReleaseExclusivePorts();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Blocked while this handler runs: delivered, with its default action, as it returns.
    raise(signal);
    errno = savedErrno;
}

} // namespace

bool RegisterExclusivePort(int fd)
{
    if (fd < 0)
        return false;
    for (std::atomic<int>& slot : ExclusivePorts) {
        int free = Free;
        if (slot.compare_exchange_strong(free, fd + 1))
            return true;
    }
    return false;
}

void UnregisterExclusivePort(int fd)
{
    if (fd < 0)
        return;
    for (std::atomic<int>& slot : ExclusivePorts) {
        int held = fd + 1;
        if (slot.compare_exchange_strong(held, Free))
            return;
    }
}

void ReleaseExclusivePorts()
{
    for (std::atomic<int>& slot : ExclusivePorts) {
        const int held = slot.exchange(Free);
        if (held != Free)
            ioctl(held - 1, TIOCNXCL);
    }
}

void ReleasePortsOnTerminatingSignals()
{
    for (const int signal : TerminatingSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction release {};
        release.sa_handler = ReleaseAndEndBy;
        sigfillset(&release.sa_mask);
        sigaction(signal, &release, nullptr);
    }
}
