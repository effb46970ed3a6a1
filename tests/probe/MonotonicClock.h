#pragma once
#include <ctime>

// CLOCK_MONOTONIC in nanoseconds: one clock for the test and its child, so that times
// stamped in one process can be compared with times taken in the other.
inline long long MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}
