/*
 * Blocks the calling thread for the given milliseconds through the standard library's sleep_for.
 */
#include "platform/SystemServices.h"
#include <chrono>
#include <thread>

void Sleep(unsigned Milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}
