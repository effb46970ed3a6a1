/*
 * Thin wrappers over the Linux futex system call on a 32-bit atomic word, private to this process.
 */
#include "platform/Futex.h"
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t), "a futex word is 32 bits");

namespace {
void* Address(const std::atomic<std::uint32_t>& Word)
{
    // The kernel takes a plain address, and waiting never writes the word, so the const can be
    // cast away.
    return const_cast<std::atomic<std::uint32_t>*>(&Word);
}
} // namespace

void FutexWait(const std::atomic<std::uint32_t>& Word, std::uint32_t Expected, std::chrono::nanoseconds For)
{
    timespec span{};
    // A zero or negative span means no timeout, so a null timespec makes the wait unbounded.
    const bool bounded = For > std::chrono::nanoseconds::zero();
    if (bounded) {
        span.tv_sec = time_t(For.count() / 1000000000);
        span.tv_nsec = long(For.count() % 1000000000);
    }
    syscall(SYS_futex, Address(Word), FUTEX_WAIT_PRIVATE, Expected, bounded ? &span : nullptr, nullptr, 0);
}

void FutexWakeOne(const std::atomic<std::uint32_t>& Word)
{
    syscall(SYS_futex, Address(Word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
