#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>

// The kernel's wait on a word of memory, for handoffs between two threads of this process
// that must cost no more than a sleep and a wake-up (no mutex, no condition variable).

// Sleeps while Word holds Expected, at most For (none: without end). It may return early
// (a wake-up meant for an earlier use of the same word, a signal): check the word again.
void FutexWait(const std::atomic<std::uint32_t>& Word, std::uint32_t Expected,
               std::chrono::nanoseconds For = std::chrono::nanoseconds::zero());

// Wakes one thread sleeping in FutexWait on Word.
void FutexWakeOne(const std::atomic<std::uint32_t>& Word);
