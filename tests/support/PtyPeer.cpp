/*
 * Gives tests a pseudo-terminal that stands in for a serial device. TDeviceDirectory makes a
 * temporary directory, points XDG_CONFIG_HOME at it for its lifetime and holds comN links there.
 * TPtyPeer opens a pseudo-terminal and links its slave into that directory. The master is
 * non-blocking, and every read and write waits with poll against a deadline, so no call blocks
 * past its time. The peer keeps its own slave descriptor so it can read the line settings through
 * the kernel.
 */
#include "tests/support/PtyPeer.h"
#include "tests/support/LineRateProbe.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Reads errno as it stands, so it must follow the failing call with nothing in between that could
// change errno.
[[noreturn]] void Raise(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

int MillisecondsLeft(Clock::time_point deadline)
{
    // Rounded up, so a deadline 0.3 ms away still waits 1 ms. A deadline already passed gives 0,
    // which makes poll return at once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

} // namespace

TDeviceDirectory::TDeviceDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pelisko-devices-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the buffer must be writable, and the directory name is
    // taken from pattern afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        Raise("mkdtemp");
    FRoot = pattern;
    FDevices = FRoot + "/pelisko/devices";
    std::filesystem::create_directories(FDevices);
    // The earlier value, or its absence, is saved for the destructor to put back.
    if (const char* old = std::getenv("XDG_CONFIG_HOME"))
        FSavedConfigHome = old;
    setenv("XDG_CONFIG_HOME", FRoot.c_str(), 1);
}

TDeviceDirectory::~TDeviceDirectory()
{
    if (FSavedConfigHome)
        setenv("XDG_CONFIG_HOME", FSavedConfigHome->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    // Removal errors are swallowed so the destructor never throws.
    std::filesystem::remove_all(FRoot, ignored);
}

const std::string& TDeviceDirectory::Path() const
{
    return FDevices;
}

void TDeviceDirectory::Link(unsigned n, const std::string& target) const
{
    const std::filesystem::path entry = FDevices + "/com" + std::to_string(n);
    // create_symlink fails on an existing entry, so an earlier link for the same number is removed
    // first; removing an absent entry is no error.
    std::filesystem::remove(entry);
    std::filesystem::create_symlink(target, entry);
}

std::u16string PortName(unsigned n)
{
    std::u16string name = u"\\\\.\\COM";
    // Each decimal digit is widened to UTF-16, so 12 gives \\.\COM12.
    for (char c : std::to_string(n))
        name += char16_t(c);
    return name;
}

TPtyPeer::TPtyPeer(const TDeviceDirectory& devices, unsigned n)
{
    if (openpty(&FMaster, &FSlave, nullptr, nullptr, nullptr) != 0)
        Raise("openpty");
    // Close-on-exec keeps the descriptors out of any child process. The non-blocking master lets
    // read and write return EAGAIN, so all waiting is done by poll under a deadline.
    fcntl(FMaster, F_SETFD, FD_CLOEXEC);
    fcntl(FSlave, F_SETFD, FD_CLOEXEC);
    fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    // The master's own line discipline is raw from creation, so the peer sees the port's bytes unchanged.
    // It cannot be set anyway: termios calls on a master act on its slave, which belongs to the port under test.
    FSlavePath = ttyname(FSlave);
    devices.Link(n, FSlavePath);
}

TPtyPeer::~TPtyPeer()
{
    CloseMaster();
}

const std::string& TPtyPeer::SlavePath() const
{
    return FSlavePath;
}

int TPtyPeer::MasterFd() const
{
    return FMaster;
}

bool TPtyPeer::Write(std::string_view bytes, Duration within)
{
    const Clock::time_point deadline = Clock::now() + within;
    // A partial write drops the bytes already sent and loops. EAGAIN or EINTR waits for room until
    // the deadline, and a timed-out poll gives false. Empty input returns true at once, and a
    // closed master ends the loop with false unless nothing was left to send.
    while (!bytes.empty() && FMaster >= 0) {
        const ssize_t n = ::write(FMaster, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(std::size_t(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd room{FMaster, POLLOUT, 0};
            if (::poll(&room, 1, MillisecondsLeft(deadline)) == 0)
                return false;
        } else {
            return false;
        }
    }
    return bytes.empty();
}

bool TPtyPeer::ReadSome(std::string& into, std::size_t limit, Clock::time_point deadline)
{
    while (FMaster >= 0) {
        pollfd input{FMaster, POLLIN, 0};
        const int ready = ::poll(&input, 1, MillisecondsLeft(deadline));
        if (ready == 0)
            return false;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        char chunk[4096];
        // Reading at most limit bytes stops ReadExactly from taking bytes beyond its count; the
        // rest stay queued in the terminal for a later read.
        const ssize_t n = ::read(FMaster, chunk, std::min(sizeof chunk, limit)); // leave the rest queued
        if (n > 0) {
            into.append(chunk, std::size_t(n));
            return true;
        }
        // Zero bytes (end of input) or a real error ends the read with false. EAGAIN after a poll
        // that reported input loops back to wait again.
        if (!(n < 0 && (errno == EAGAIN || errno == EINTR)))
            return false;
    }
    return false;
}

std::string TPtyPeer::ReadExactly(std::size_t count, Duration within)
{
    const Clock::time_point deadline = Clock::now() + within;
    std::string received;
    // The loop body is empty because ReadSome does the work. A timeout returns whatever came,
    // which may be fewer than count bytes.
    while (received.size() < count && ReadSome(received, count - received.size(), deadline)) {
    }
    return received;
}

std::string TPtyPeer::ReadUntil(const std::function<bool(const std::string&)>& done, Duration within)
{
    const Clock::time_point deadline = Clock::now() + within;
    std::string received;
    // done is tested before the first read as well, so a predicate that is true on the empty
    // string reads nothing.
    while (!done(received) && ReadSome(received, 4096, deadline)) {
    }
    return received;
}

std::string TPtyPeer::ReadAvailable(Duration within)
{
    std::string received = ReadExactly(1, within);
    if (!received.empty())
        while (ReadSome(received, 4096, Clock::now())) {
        }
    return received;
}

termios TPtyPeer::SlaveTermios() const
{
    termios line{};
    // Failure throws, including after CloseMaster.
    if (FSlave < 0 || tcgetattr(FSlave, &line) != 0)
        Raise("tcgetattr on the slave");
    return line;
}

int TPtyPeer::SlaveExclusiveFlag() const
{
    int flag = -1;
    if (FSlave < 0 || ioctl(FSlave, TIOCGEXCL, &flag) != 0)
        return -1;
    return flag;
}

unsigned long TPtyPeer::SlaveSpeed() const
{
    return FSlave < 0 ? 0 : ReadBackLineRate(FSlave);
}

void TPtyPeer::CloseMaster()
{
    if (FMaster >= 0)
        ::close(FMaster);
    if (FSlave >= 0)
        ::close(FSlave);
    // Both are set to -1 so that a second call, the destructor and the slave queries all see them
    // closed.
    FMaster = FSlave = -1;
}
