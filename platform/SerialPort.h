#pragma once
#include "platform/WinTypes.h"

// Serial ports under their Windows names, on termios.
// Every call that fails returns FALSE (or INVALID_HANDLE_VALUE) and records the errno of the failed step for
// GetLastError. A nullptr or INVALID_HANDLE_VALUE handle fails with EBADF.
// Every call is synchronous: an lpOverlapped argument is ignored.

// Opens "\\.\COMn": the device that comN names in $XDG_CONFIG_HOME/pelisko/devices, else /dev/ttyS<n-1>.
// The port is always opened for reading and writing, exclusively, on an existing device; the access, sharing,
// creation and flag arguments are accepted as the system passes them and not otherwise examined.
// COM0 and malformed names fail with ENOENT, a device held by another opener with EBUSY, a non-terminal with ENOTTY.
// The line is left raw (no line discipline), its rate, frame and hardware flow control as the driver had them.
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, void* lpSecurityAttributes,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);

// This thread's error code of its last failed call (an errno value).
DWORD GetLastError();

// Line settings from termios; DTR/RTS as the modem lines stand (DISABLE when the device has none).
BOOL GetCommState(HANDLE hFile, DCB* lpDCB);
// Applies the settings and leaves the line raw. FALSE (nothing applied) for a zero rate or an invalid frame;
// FALSE after applying the rest when the driver does not take the rate. DTR/RTS requests the device refuses are ignored.
BOOL SetCommState(HANDLE hFile, DCB* lpDCB);

// The time-outs that SetCommTimeouts stored; all zero after the open.
BOOL GetCommTimeouts(HANDLE hFile, COMMTIMEOUTS* lpCommTimeouts);
BOOL SetCommTimeouts(HANDLE hFile, COMMTIMEOUTS* lpCommTimeouts);

// Discards the received bytes (PURGE_RXCLEAR/PURGE_RXABORT) and/or those not yet sent (PURGE_TXCLEAR/PURGE_TXABORT).
BOOL PurgeComm(HANDLE hFile, DWORD dwFlags);

// Fills the queue counts and sets *lpErrors to 0; FALSE, with both records untouched, when the device has gone.
BOOL ClearCommError(HANDLE hFile, DWORD* lpErrors, COMSTAT* lpStat);

// Reads up to the count under the stored read time-outs; never takes more than asked from the device.
// A device that hangs up ends the read with what has come; FALSE when nothing came.
BOOL ReadFile(HANDLE hFile, void* lpBuffer, DWORD nNumberOfBytesToRead, DWORD* lpNumberOfBytesRead,
              void* lpOverlapped);

// Writes every byte, blocking while the device holds them back.
BOOL WriteFile(HANDLE hFile, const void* lpBuffer, DWORD nNumberOfBytesToWrite, DWORD* lpNumberOfBytesWritten,
               void* lpOverlapped);

// Closes the device (its lock goes with it) and frees the handle.
BOOL CloseHandle(HANDLE hObject);
