// A station to try Pelisko without hardware: a pseudo-terminal linked as comN in Pelisko's
// device directory. It answers a log-on for its station number, echoes every other byte
// (so typed keys show in the display) and prints what it receives. Ctrl+C ends it.
//
//   station-sim [--port N] [--station N]      (defaults: port 1, station 5)

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct Options {
    std::uint32_t Port = 1;
    std::int32_t Station = 5;
};

const char* const Usage = "usage: station-sim [--port N] [--station N]   (defaults: port 1, station 5)\n";

std::optional<long long> ParseNumber(const char* text, long long lowest, long long highest)
{
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// Exits with the usage text on anything it does not understand.
Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            std::fputs(Usage, stdout);
            std::exit(0);
        }
        const bool known = name == "--port" || name == "--station";
        if (!known || i + 1 >= argc) {
            std::fprintf(stderr, "station-sim: %s: %s\n%s", name.c_str(),
                         known ? "needs a number" : "unknown option", Usage);
            std::exit(2);
        }
        const char* value = argv[++i];
        const std::optional<long long> n = name == "--port" ? ParseNumber(value, 1, 0xFFFFFFFFLL)
                                                            : ParseNumber(value, INT32_MIN, INT32_MAX);
        if (!n) {
            std::fprintf(stderr, "station-sim: %s %s: not a %s\n%s", name.c_str(), value,
                         name == "--port" ? "port number (1 or more)" : "32-bit station number", Usage);
            std::exit(2);
        }
        if (name == "--port")
            options.Port = std::uint32_t(*n);
        else
            options.Station = std::int32_t(*n);
    }
    return options;
}

// The terminal's rule for the directory its comN links live in.
std::optional<std::filesystem::path> DeviceDirectory()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return std::filesystem::path(config) / "pelisko" / "devices";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::filesystem::path(home) / ".config" / "pelisko" / "devices";
    return std::nullopt;
}

std::uint8_t AddressByte(std::int32_t station)
{
    const std::uint32_t n = std::uint32_t(station);
    return std::uint8_t(station < 5 ? n + 0x7Au : n + 0x56u);
}

// The first two characters of the number (at least two digits), one more byte, a carriage return.
std::string LogOnAnswer(std::int32_t station)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", int(station));
    return std::string(digits, 2) + "x\r";
}

std::string Readable(const std::string& bytes)
{
    std::string text = "\"";
    for (const unsigned char c : bytes) {
        switch (c) {
        case '\r': text += "\\r"; break;
        case '\n': text += "\\n"; break;
        case '\t': text += "\\t"; break;
        case '\\': text += "\\\\"; break;
        case '"': text += "\\\""; break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                text += char(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                text += hex;
            }
        }
    }
    return text + "\"";
}

// Ctrl+C (and a polite kill) writes to this pipe, which the main loop watches.
int StopPipe[2] = {-1, -1};

void RequestStop(int)
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(StopPipe[1], &byte, 1);
}

// Writes everything, waiting while the terminal's side is full; false when asked to stop.
bool WriteAll(int fd, std::string bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.erase(0, std::size_t(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd wait[2] = {{fd, POLLOUT, 0}, {StopPipe[0], POLLIN, 0}};
        if (::poll(wait, 2, -1) > 0 && (wait[1].revents & POLLIN))
            return false;
    }
    return true;
}

// Makes path a link to target, replacing only a link found there, whose target goes into replaced.
bool LinkDevice(const std::filesystem::path& path, const std::string& target, std::string& replaced)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            std::fprintf(stderr, "station-sim: %s exists and is not a symbolic link; leaving it alone\n", path.c_str());
            return false;
        }
        std::error_code error;
        replaced = std::filesystem::read_symlink(path, error).string();
        if (::unlink(path.c_str()) != 0) {
            std::fprintf(stderr, "station-sim: cannot replace %s: %s\n", path.c_str(), std::strerror(errno));
            return false;
        }
    }
    if (::symlink(target.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "station-sim: cannot link %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// Takes the link away and puts back the one it replaced, but only while the link is still
// ours: someone may have pointed it elsewhere meanwhile.
bool UnlinkDevice(const std::filesystem::path& path, const std::string& target, const std::string& replaced)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error) || std::filesystem::read_symlink(path, error) != target
        || !std::filesystem::remove(path, error))
        return false;
    if (!replaced.empty())
        std::filesystem::create_symlink(replaced, path, error);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    const std::uint8_t address = AddressByte(options.Station);
    const std::string answer = LogOnAnswer(options.Station);

    const std::optional<std::filesystem::path> directory = DeviceDirectory();
    if (!directory) {
        std::fputs("station-sim: neither XDG_CONFIG_HOME nor HOME names a directory for the device link\n", stderr);
        return 1;
    }
    std::error_code error;
    std::filesystem::create_directories(*directory, error);
    if (error) {
        std::fprintf(stderr, "station-sim: cannot create %s: %s\n", directory->c_str(), error.message().c_str());
        return 1;
    }

    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "station-sim: cannot make a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    // Raw until Pelisko opens it (which sets the line itself). The slave stays open here so
    // that the master keeps working while Pelisko has the port closed.
    termios line{};
    if (::tcgetattr(slave, &line) == 0) {
        ::cfmakeraw(&line);
        ::tcsetattr(slave, TCSANOW, &line);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    const std::string slavePath = ::ttyname(slave);

    if (::pipe(StopPipe) != 0) {
        std::fprintf(stderr, "station-sim: %s\n", std::strerror(errno));
        return 1;
    }
    struct sigaction stop = {};
    stop.sa_handler = RequestStop;
    ::sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGHUP, &stop, nullptr);

    const std::filesystem::path link = *directory / ("com" + std::to_string(options.Port));
    std::string replaced;
    if (!LinkDevice(link, slavePath, replaced))
        return 1;
    if (!replaced.empty())
        std::printf("station-sim: %s linked to %s until now; put back on exit\n", link.c_str(), replaced.c_str());

    std::printf("station-sim: station %d, address byte 0x%02X, answers %s\n", int(options.Station), address,
                Readable(answer).c_str());
    std::printf("station-sim: Com %u is %s -> %s\n", unsigned(options.Port), link.c_str(), slavePath.c_str());
    std::printf("station-sim: Ctrl+C ends it\n");
    std::fflush(stdout);

    for (bool running = true; running;) {
        pollfd wait[2] = {{master, POLLIN, 0}, {StopPipe[0], POLLIN, 0}};
        if (::poll(wait, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (wait[1].revents & POLLIN)
            break;
        char chunk[512];
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n <= 0)
            continue;
        const std::string received(chunk, std::size_t(n));
        std::printf("received %s\n", Readable(received).c_str());

        std::string echo;
        for (const char c : received) {
            if (std::uint8_t(c) != address) {
                echo += c;
                continue;
            }
            if (running)
                running = WriteAll(master, echo) && WriteAll(master, answer);
            echo.clear();
            std::printf("log-on for station %d: answered %s\n", int(options.Station), Readable(answer).c_str());
        }
        if (running)
            running = WriteAll(master, echo);
        std::fflush(stdout);
    }

    const bool undone = UnlinkDevice(link, slavePath, replaced);
    ::close(master);
    ::close(slave);
    std::printf("station-sim: stopped; %s %s\n", link.c_str(),
                !undone ? "no longer ours, left alone" : replaced.empty() ? "removed" : "put back");
    return 0;
}
