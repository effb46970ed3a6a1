/*
 * Tests how a COM port name becomes a device, and how opening, locking and errors behave.
 * TDeviceDirectory provides a directory of comN links that is consulted before the /dev/ttyS
 * fallback. TPtyPeer places a pseudo-terminal there under a given number, so each test builds its
 * own devices. Failing calls are checked by the errno value left as the last error, which is kept
 * per thread. The exclusive flag set on open and cleared on close is what makes a second open
 * busy.
 */
#include "platform/DeviceDirectory.h"
#include "platform/SerialPort.h"
#include "platform/SysErrorMessage.h"
#include "tests/support/PtyPeer.h"
#include "tests/support/QtPrinters.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/ioctl.h>
#include <thread>

namespace {

HANDLE Open(const std::u16string& name)
{
    // Opens for reading and writing, with no sharing and only an existing device, the way every
    // test here opens a port.
    return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Sends one byte from the port and expects the peer to receive it.
void ExpectCarries(HANDLE port, TPtyPeer& peer)
{
    DCB dcb;
    ASSERT_TRUE(GetCommState(port, &dcb));
    // The current state is written straight back, so the settings read from the device must be
    // accepted again before the byte is sent.
    ASSERT_TRUE(SetCommState(port, &dcb));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(port, "k", 1, &written, nullptr));
    EXPECT_EQ(peer.ReadExactly(1, std::chrono::milliseconds(5000)), "k");
}

} // namespace

TEST(PortOpen, ComNameInAnyLetterCaseOpensTheLinkedDevice)
{
    TDeviceDirectory devices;
    TPtyPeer peer(devices, 7);
    // Only the letter case of COM varies, and each spelling must reach the same pseudo-terminal
    // and carry a byte.
    for (const std::u16string name : {u"\\\\.\\COM7", u"\\\\.\\com7", u"\\\\.\\cOm7"}) {
        HANDLE port = Open(name);
        ASSERT_NE(port, INVALID_HANDLE_VALUE) << "error " << GetLastError();
        ExpectCarries(port, peer);
        EXPECT_TRUE(CloseHandle(port)); // the lock goes with it, so the next name opens again
    }
}

TEST(PortOpen, NamesOfNoDeviceFailWithNoSuchFile)
{
    TDeviceDirectory devices;
    TPtyPeer peer(devices, 1);
    devices.Link(4, devices.Path() + "/nothing-here"); // a dangling link
    // Every name here must fail with ENOENT. They include a zero, a signed or padded number,
    // trailing text, a missing or different prefix and another device kind. COM4294967297 is 2^32
    // + 1 and does not fit in 32 bits.
    const std::u16string names[] = {
        u"\\\\.\\COM0", u"\\\\.\\COM", u"\\\\.\\COM1x", u"\\\\.\\COM-1", u"\\\\.\\COM+1", u"\\\\.\\COM01",
        u"\\\\.\\COM 1", u"COM1", u"\\\\.\\LPT1", u"\\\\?\\COM1", u"", u"\\\\.\\COM4294967297",
        u"\\\\.\\COM4",    // dangling link
        u"\\\\.\\COM4000", // no entry, and no /dev/ttyS3999
    };
    for (const std::u16string& name : names) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        EXPECT_EQ(Open(name), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD(ENOENT));
    }
    // A null name fails the same way, and SysErrorMessage turns ENOENT into the C library's text
    // for it.
    EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ENOENT));
    EXPECT_EQ(SysErrorMessage(int(GetLastError())), "No such file or directory");
}

TEST(PortOpen, SecondOpenerIsBusyWhileTheFirstKeepsWorking)
{
    TDeviceDirectory devices;
    TPtyPeer peer(devices, 2);
    devices.Link(5, peer.SlavePath()); // the same device under a second name is still the same device
    HANDLE first = Open(PortName(2));
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // While the first handle is held, both the original name and the linked name refuse a second
    // open with EBUSY.
    for (unsigned n : {2u, 5u}) {
        EXPECT_EQ(Open(PortName(n)), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD(EBUSY));
    }
    EXPECT_EQ(SysErrorMessage(EBUSY), "Device or resource busy");
    // The refused opens must not disturb the first handle, which still carries data.
    ExpectCarries(first, peer);
    CloseHandle(first);
    HANDLE again = Open(PortName(2));
    EXPECT_NE(again, INVALID_HANDLE_VALUE) << "closing must release the device";
    CloseHandle(again);
}

// The flag belongs to the terminal: left set after our close, it refuses the next open by a
// normal user for as long as the peer keeps the device open (root is let through regardless).
TEST(PortOpen, ClosingClearsOnlyTheExclusiveFlagThatTheOpenSet)
{
    TDeviceDirectory devices;
    TPtyPeer peer(devices, 3);
    // Reads the terminal's exclusive flag through the peer; a value of -1 fails the check itself.
    const auto exclusive = [&] {
        const int flag = peer.SlaveExclusiveFlag();
        EXPECT_NE(flag, -1);
        return flag != 0;
    };
    // Two rounds show that the flag set by one open is cleared by its close, so the next open is
    // not refused.
    for (int round = 0; round < 2; ++round) {
        HANDLE port = Open(PortName(3));
        ASSERT_NE(port, INVALID_HANDLE_VALUE) << "round " << round << ", error " << GetLastError();
        EXPECT_TRUE(exclusive());
        ExpectCarries(port, peer);
        EXPECT_TRUE(CloseHandle(port));
        EXPECT_FALSE(exclusive()) << "round " << round;
    }

    // Another holder's flag stays theirs, whether the open is refused (a normal user) or let through (root).
    ASSERT_EQ(ioctl(peer.SlaveFd(), TIOCEXCL), 0);
    if (HANDLE port = Open(PortName(3)); port != INVALID_HANDLE_VALUE)
        CloseHandle(port);
    else
        EXPECT_EQ(GetLastError(), DWORD(EBUSY));
    // A close by the port layer must not clear a flag that it did not set.
    EXPECT_TRUE(exclusive());
    // Clears the peer's own flag before the test ends.
    ioctl(peer.SlaveFd(), TIOCNXCL);
}

TEST(PortOpen, PathThatIsNoTerminalFails)
{
    TDeviceDirectory devices;
    const std::string file = devices.Path() + "/plain-file";
    std::ofstream(file) << "not a terminal";
    devices.Link(1, file);
    devices.Link(2, devices.Path()); // a directory
    devices.Link(3, "/dev/null");

    const struct {
        unsigned n;
        int error;
    } cases[] = {{1, ENOTTY}, {2, EISDIR}, {3, ENOTTY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(Open(PortName(c.n)), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD(c.error));
    }
}

TEST(PortOpen, DevicePathComesFromTheDirectoryElseTheSerialDevice)
{
    TDeviceDirectory devices;
    devices.Link(3, "/dev/ttyUSB0");
    // A link in the directory wins, and the result is the lowercase comN path, not the link's
    // target.
    EXPECT_EQ(DevicePathForPortName(u"\\\\.\\COM3"), devices.Path() + "/com3");
    // Without a link, COMn maps to /dev/ttyS(n-1): COM20 gives ttyS19, COM4294967295 gives
    // ttyS4294967294, and COM0 has no path.
    EXPECT_EQ(DevicePathForPortName(u"\\\\.\\COM1"), "/dev/ttyS0");
    EXPECT_EQ(DevicePathForPortName(u"\\\\.\\COM20"), "/dev/ttyS19");
    EXPECT_EQ(DevicePathForPortName(u"\\\\.\\COM4294967295"), "/dev/ttyS4294967294");
    EXPECT_EQ(DevicePathForPortName(u"\\\\.\\COM0"), std::nullopt);
}

TEST(PortOpen, DeviceDirectoryDefaultsToHomeConfig)
{
    TDeviceDirectory devices; // restores XDG_CONFIG_HOME afterwards
    // HOME is saved here and restored at the end, because the test points it at the temporary
    // directory.
    const std::optional<std::string> oldHome = getenv("HOME") ? std::optional<std::string>(getenv("HOME")) : std::nullopt;
    setenv("HOME", devices.Path().c_str(), 1);
    std::filesystem::create_directories(devices.Path() + "/.config/pelisko/devices");
    std::filesystem::create_symlink("/dev/ttyACM0", devices.Path() + "/.config/pelisko/devices/com2");
    for (const char* config : {"", "relative/dir"}) { // neither is a usable base directory
        setenv("XDG_CONFIG_HOME", config, 1);
        EXPECT_EQ(DevicePathForPortName(u"\\\\.\\COM2"), devices.Path() + "/.config/pelisko/devices/com2");
    }
    // With XDG_CONFIG_HOME unset, the same fallback under HOME/.config applies.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(DevicePathForPortName(u"\\\\.\\COM2"), devices.Path() + "/.config/pelisko/devices/com2");
    if (oldHome)
        setenv("HOME", oldHome->c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(PortOpen, LastErrorBelongsToTheCallingThread)
{
    TDeviceDirectory devices;
    // Leaves ENOENT on this thread before another thread fails.
    EXPECT_EQ(Open(u"\\\\.\\COM0"), INVALID_HANDLE_VALUE);
    DWORD otherThreadsError = 0;
    std::thread([&] {
        EXPECT_FALSE(PurgeComm(nullptr, PURGE_RXCLEAR));
        otherThreadsError = GetLastError();
    }).join();
    // The other thread sees EBADF from its own failing call, while this thread's ENOENT stays
    // untouched.
    EXPECT_EQ(otherThreadsError, DWORD(EBADF));
    EXPECT_EQ(GetLastError(), DWORD(ENOENT));
}

TEST(PortOpen, EveryCallRefusesAMissingHandle)
{
    DCB dcb{};
    COMMTIMEOUTS timeouts{};
    COMSTAT stat{};
    DWORD count = 0;
    char buffer[4] = {};
    // Every port call that takes a handle, closing included, is tried with a null handle and with
    // INVALID_HANDLE_VALUE, which makes eighteen checks in all.
    const std::function<BOOL(HANDLE)> calls[] = {
        [&](HANDLE h) { return GetCommState(h, &dcb); },
        [&](HANDLE h) { return SetCommState(h, &dcb); },
        [&](HANDLE h) { return GetCommTimeouts(h, &timeouts); },
        [&](HANDLE h) { return SetCommTimeouts(h, &timeouts); },
        [&](HANDLE h) { return PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR); },
        [&](HANDLE h) { return ClearCommError(h, &count, &stat); },
        [&](HANDLE h) { return ReadFile(h, buffer, sizeof buffer, &count, nullptr); },
        [&](HANDLE h) { return WriteFile(h, buffer, sizeof buffer, &count, nullptr); },
        [&](HANDLE h) { return CloseHandle(h); },
    };
    for (HANDLE none : {HANDLE(nullptr), INVALID_HANDLE_VALUE}) {
        for (std::size_t i = 0; i < std::size(calls); ++i) {
            SCOPED_TRACE(i);
            Open(u"\\\\.\\COM0"); // leaves ENOENT, so each call must set its own code
            EXPECT_EQ(calls[i](none), FALSE);
            EXPECT_EQ(GetLastError(), DWORD(EBADF));
        }
    }
}
