#pragma once
#include "platform/WinTypes.h"

// What a HANDLE points at; shared by the serial-port sources only.
struct TPortHandle {
    int Fd;
    COMMTIMEOUTS Timeouts;
    bool SetExclusive;   // we set the terminal's exclusive flag and clear it on close
    // The output queue read empty and nothing has been written since: it stays empty until a
    // write, so the queue counts need not ask again (a handle is used by one thread at a time).
    bool OutputSeenEmpty = false;
};

// Records code for this thread's GetLastError and returns FALSE, so a failing call can end with `return Fail(e);`.
BOOL Fail(int code);

// The handle when it can refer to an open port; otherwise records EBADF and returns nullptr.
TPortHandle* UsablePort(HANDLE handle);
// The same, for a call that fills or reads a record: a missing record records EFAULT.
TPortHandle* UsablePortWith(HANDLE handle, const void* record);
