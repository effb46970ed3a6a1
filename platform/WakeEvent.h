#pragma once
#include "platform/WinTypes.h"

// Lets another thread end the worker's idle wait at once (an eventfd).
class TWakeEvent {
public:
    TWakeEvent(); // raises Exception when the system has no descriptor to spare
    ~TWakeEvent();
    TWakeEvent(const TWakeEvent&) = delete;
    TWakeEvent& operator=(const TWakeEvent&) = delete;

    void Signal() noexcept;  // any thread; never blocks; signals before a Consume coalesce into one
    int Fd() const;          // readable while signalled
    bool Consume() noexcept; // clears the signal; true if it was set

private:
    int FFd;
};

enum class TPortWait { Input, Woken, HungUp, TimedOut };

// Waits until the port has input to read (Input; at once when bytes are queued), the wake event is signalled
// (consumed, then Woken), the device reports hang-up or an error (HungUp, at once: the caller then stops passing
// that port), or timeoutMs has passed (TimedOut; INFINITE waits without end).
// port may be nullptr or INVALID_HANDLE_VALUE: then only the wake event and the time-out end the wait.
TPortWait WaitForPortInput(HANDLE port, TWakeEvent& wake, DWORD timeoutMs);
