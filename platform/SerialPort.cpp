#include "platform/SerialPort.h"

#include "platform/DeviceDirectory.h"
#include "platform/PortHandle.h"
#include "platform/PortRelease.h"
#include "platform/RawLine.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

thread_local DWORD LastError = 0;

// The exclusive flag belongs to the terminal, not to our descriptor: left set, it outlives
// our close while anyone else keeps the device open, and refuses every later open but root's.
// Only the flag that we set is cleared; one that another holder set stays theirs.
// The port stays in the end-time registry while its flag is set (a signal in between finds it),
// and leaves it before the descriptor closes (nothing clears a flag through a closed descriptor).
int CloseReleasingExclusive(int fd, bool setExclusive)
{
    if (setExclusive) {
        ioctl(fd, TIOCNXCL);
        UnregisterExclusivePort(fd);
    }
    return ::close(fd);
}

// Closes fd without disturbing the errno that explains why it is being closed.
HANDLE CloseAndFail(int fd, int code, bool setExclusive = false)
{
    CloseReleasingExclusive(fd, setExclusive);
    Fail(code);
    return INVALID_HANDLE_VALUE;
}

// Sets the terminal's exclusive flag; true in setExclusive when it was not set before. Only then is
// the port registered for clearing the flag however the process ends (while the registry has room):
// before the flag is set, so that a signal in between leaves no flag behind.
bool MakeExclusive(int fd, bool& setExclusive)
{
    int already = 0;
    if (ioctl(fd, TIOCGEXCL, &already) != 0)
        already = 0;
    setExclusive = already == 0;
    if (setExclusive)
        RegisterExclusivePort(fd);
    if (ioctl(fd, TIOCEXCL) != 0) {
        if (setExclusive)
            UnregisterExclusivePort(fd);
        return false;
    }
    return true;
}

} // namespace

BOOL Fail(int code)
{
    LastError = DWORD(code);
    return FALSE;
}

TPortHandle* UsablePort(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        Fail(EBADF);
        return nullptr;
    }
    return handle;
}

TPortHandle* UsablePortWith(HANDLE handle, const void* record)
{
    TPortHandle* port = UsablePort(handle);
    if (port != nullptr && record == nullptr) {
        Fail(EFAULT);
        return nullptr;
    }
    return port;
}

DWORD GetLastError()
{
    return LastError;
}

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD, DWORD, void*, DWORD, DWORD, HANDLE)
{
    const std::optional<std::string> path = DevicePathForPortName(lpFileName);
    if (!path) {
        Fail(ENOENT);
        return INVALID_HANDLE_VALUE;
    }
    // Not blocking, on carrier while opening nor later: a read takes what is queued and waits
    // for more with poll only when nothing is (one system call a read while data flows), and a
    // write waits for room with poll.
    const int fd = ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail(errno);
        return INVALID_HANDLE_VALUE;
    }
    termios line;
    if (tcgetattr(fd, &line) != 0)
        return CloseAndFail(fd, errno); // ENOTTY for anything that is not a terminal
    // TIOCEXCL does not stop root; the lock does, for every opener that goes through here.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return CloseAndFail(fd, errno == EWOULDBLOCK ? EBUSY : errno);
    bool setExclusive = false;
    if (!MakeExclusive(fd, setExclusive))
        return CloseAndFail(fd, errno);
    MakeRaw(line);
    if (tcsetattr(fd, TCSANOW, &line) != 0)
        return CloseAndFail(fd, errno, setExclusive);
    return new TPortHandle{fd, COMMTIMEOUTS{}, setExclusive};
}

BOOL CloseHandle(HANDLE hObject)
{
    TPortHandle* port = UsablePort(hObject);
    if (port == nullptr)
        return FALSE;
    const int result = CloseReleasingExclusive(port->Fd, port->SetExclusive);
    const int code = errno;
    delete port;
    // The descriptor is released even when close reports an error (EINTR/EIO): never close it twice.
    return result == 0 ? TRUE : Fail(code);
}

BOOL WriteFile(HANDLE hFile, const void* lpBuffer, DWORD nNumberOfBytesToWrite, DWORD* lpNumberOfBytesWritten, void*)
{
    if (lpNumberOfBytesWritten != nullptr)
        *lpNumberOfBytesWritten = 0;
    TPortHandle* port = UsablePort(hFile);
    if (port == nullptr)
        return FALSE;
    if (lpBuffer == nullptr && nNumberOfBytesToWrite > 0)
        return Fail(EFAULT);
    const auto* bytes = static_cast<const unsigned char*>(lpBuffer);
    port->OutputSeenEmpty = false;
    DWORD written = 0;
    while (written < nNumberOfBytesToWrite) {
        const ssize_t n = ::write(port->Fd, bytes + written, nNumberOfBytesToWrite - written);
        if (n > 0) {
            written += DWORD(n);
            if (lpNumberOfBytesWritten != nullptr)
                *lpNumberOfBytesWritten = written;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) { // the device holds the bytes back: wait for room
            pollfd room{port->Fd, POLLOUT, 0};
            ::poll(&room, 1, -1);
        } else {
            return Fail(n < 0 ? errno : EIO);
        }
    }
    return TRUE;
}

BOOL PurgeComm(HANDLE hFile, DWORD dwFlags)
{
    TPortHandle* port = UsablePort(hFile);
    if (port == nullptr)
        return FALSE;
    const bool input = (dwFlags & (PURGE_RXCLEAR | PURGE_RXABORT)) != 0;
    const bool output = (dwFlags & (PURGE_TXCLEAR | PURGE_TXABORT)) != 0;
    if (!input && !output)
        return TRUE;
    const int queues = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
    return tcflush(port->Fd, queues) == 0 ? TRUE : Fail(errno);
}

BOOL ClearCommError(HANDLE hFile, DWORD* lpErrors, COMSTAT* lpStat)
{
    TPortHandle* port = UsablePort(hFile);
    if (port == nullptr)
        return FALSE;
    int queuedIn = 0;
    int queuedOut = 0;
    if (ioctl(port->Fd, FIONREAD, &queuedIn) != 0)
        return Fail(errno);
    // The queue counts of a hung-up terminal read as zero, and only poll says that the device
    // has gone: asked only when nothing is queued, so a pass that reads costs no extra call.
    if (queuedIn == 0) {
        pollfd state{port->Fd, POLLIN, 0};
        if (::poll(&state, 1, 0) < 0)
            return Fail(errno);
        if (state.revents & (POLLHUP | POLLERR | POLLNVAL))
            return Fail(state.revents & POLLNVAL ? EBADF : EIO);
    }
    if (!port->OutputSeenEmpty) {
        if (ioctl(port->Fd, TIOCOUTQ, &queuedOut) != 0)
            return Fail(errno);
        port->OutputSeenEmpty = queuedOut == 0;
    }
    if (lpErrors != nullptr)
        *lpErrors = 0;
    if (lpStat != nullptr)
        *lpStat = COMSTAT{0, DWORD(queuedIn), DWORD(queuedOut)};
    return TRUE;
}
