#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <termios.h>

// The far end of a serial port for tests and benchmarks: a pseudo-terminal whose slave the system opens
// through the device directory while the test plays the station on the master.
// Bytes are carried in std::string, every value 0-255 included.

// A temporary device directory: XDG_CONFIG_HOME points at it while the object lives.
class TDeviceDirectory {
public:
    TDeviceDirectory();  // makes <tmp>/pelisko/devices and sets XDG_CONFIG_HOME=<tmp>
    ~TDeviceDirectory(); // restores XDG_CONFIG_HOME (or its absence) and removes <tmp>
    TDeviceDirectory(const TDeviceDirectory&) = delete;
    TDeviceDirectory& operator=(const TDeviceDirectory&) = delete;

    const std::string& Path() const;                          // the devices directory itself
    void Link(unsigned n, const std::string& target) const;  // comN -> target, replacing an earlier entry

private:
    std::string FRoot;
    std::string FDevices;
    std::optional<std::string> FSavedConfigHome;
};

// The name the system opens for port n: \\.\COMn
std::u16string PortName(unsigned n);

// One pseudo-terminal. The peer reads only inside the Read calls: between them the port's output accumulates,
// and once the terminal's buffer is full a write on the port blocks.
class TPtyPeer {
public:
    using Duration = std::chrono::milliseconds;

    TPtyPeer(const TDeviceDirectory& devices, unsigned n); // new pseudo-terminal, its slave linked as comN
    ~TPtyPeer();
    TPtyPeer(const TPtyPeer&) = delete;
    TPtyPeer& operator=(const TPtyPeer&) = delete;

    const std::string& SlavePath() const; // /dev/pts/N
    int MasterFd() const;                 // -1 after CloseMaster
    // The peer's own descriptor of the port's device (-1 after CloseMaster), for looking at the
    // device without opening it again: a normal user cannot while the port holds it exclusively.
    int SlaveFd() const { return FSlave; }

    bool Write(std::string_view bytes, Duration within = Duration(5000)); // all bytes, or false when time ran out
    std::string ReadExactly(std::size_t count, Duration within);         // stops at count or when time runs out
    std::string ReadAvailable(Duration within); // waits up to within for a first byte, then takes what is queued
    std::string ReadUntil(const std::function<bool(const std::string&)>& done, Duration within); // all that came, until done or time ran out

    termios SlaveTermios() const;    // the line settings as the port left them
    int SlaveExclusiveFlag() const;  // the terminal's exclusive flag (TIOCGEXCL): 0 or 1, -1 when it cannot be read
    unsigned long SlaveSpeed() const; // the output rate in bits per second, non-standard rates included

    void CloseMaster(); // the device goes away: the port sees a hang-up

private:
    // Waits until deadline for input and appends at most limit bytes; false when nothing came.
    bool ReadSome(std::string& into, std::size_t limit, std::chrono::steady_clock::time_point deadline);

    int FMaster = -1;
    int FSlave = -1; // kept open so the master never reads EIO while the port is closed
    std::string FSlavePath;
};
