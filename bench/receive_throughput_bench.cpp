// Prints how fast received text goes from a pseudo-terminal through the worker into the
// window's display, and the process's peak resident memory meanwhile. The peer writes from
// a thread of its own and waits whenever the pseudo-terminal's buffer (a few KiB) is full,
// so the port delivers as fast as the worker takes it; the time runs from the first write
// until the display holds every byte.
//
// Cases: 4 MiB of 80-column lines (79 printable bytes and a carriage return), and one line
// without any break, 1 MiB long; then the unbroken line at 256 KiB and 512 KiB, to show how
// its time grows with its length (each received chunk rewrites the whole line). The lines
// are also fed to a hidden window: the difference is what painting the display costs, since
// a shown window is painted again after every chunk that the worker hands on.
//
// Every case runs in a fresh child process, so that each peak is its own.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include "bench/ChildCases.h"
#include "tests/support/Terminal.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int LineLength = 80;   // the carriage return included
constexpr std::size_t LinedTotal = 4u << 20;
constexpr std::size_t UnbrokenLengths[] = {256u << 10, 512u << 10, 1u << 20};
constexpr auto CaseDeadline = 600s;

char Printable(std::size_t n)
{
    return char(' ' + 1 + n % 94);   // '!' to '~'
}

std::string LinedStream(std::size_t total, int& lines)
{
    std::string stream;
    lines = int(total / LineLength);
    stream.reserve(std::size_t(lines) * LineLength);
    for (int line = 0; line < lines; ++line) {
        for (int column = 0; column < LineLength - 1; ++column)
            stream += Printable(std::size_t(line) * 7 + std::size_t(column));
        stream += '\r';
    }
    return stream;
}

std::string UnbrokenStream(std::size_t length)
{
    std::string stream(length, ' ');
    for (std::size_t i = 0; i < length; ++i)
        stream[i] = Printable(i);
    return stream;
}

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS"); -1 when it cannot be read.
long StatusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

double MiB(long kib)
{
    return double(kib) / 1024.0;
}

// Serves the main event loop, as the program does, until done() holds or the deadline.
bool RunEventLoopUntil(const std::function<bool()>& done, std::chrono::seconds deadline)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Feeds the stream to the port and measures until the display holds it. Prints one line
// about the case and the tagged seconds line for the parent.
int Measure(const char* what, const std::string& stream, const std::function<bool(TMainForm&)>& displayHoldsAll,
            const std::function<bool(TMainForm&)>& displayIsRight, bool hideWindow = false)
{
    TTerminal t;
    t.WriteSettings("[Config]\nCom Port=1\n");
    t.Start();
    if (!t.WaitForPortOpen()) {
        std::printf("  %s: the worker did not open the pseudo-terminal\n", what);
        return 1;
    }
    if (hideWindow)
        t.Form().SetVisible(false);
    const long residentBefore = StatusKiB("VmRSS");

    std::atomic<bool> writeFailed = false;
    const Clock::time_point start = Clock::now();
    std::thread writer([&] {
        if (!t.Peer().Write(stream, std::chrono::duration_cast<std::chrono::milliseconds>(CaseDeadline)))
            writeFailed = true;
    });
    const bool complete = RunEventLoopUntil([&] { return displayHoldsAll(t.Form()) || writeFailed; }, CaseDeadline);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    writer.join();

    const long peak = StatusKiB("VmHWM");
    if (!complete || writeFailed) {
        std::printf("  %s: the display did not receive it all within %.0f s%s\n", what, seconds,
                    writeFailed ? " (the peer could not write it all)" : "");
        return 1;
    }
    std::printf("  %-24s %8zu bytes in %7.3f s: %6.3f MB/s; peak resident %.1f MiB (%.1f MiB before the data)%s\n",
                what, stream.size(), seconds, double(stream.size()) / 1e6 / seconds, MiB(peak), MiB(residentBefore),
                displayIsRight(t.Form()) ? "" : "; DISPLAY TEXT WRONG");
    std::printf("%s%.6f\n", SecondsTag, seconds);
    return 0;
}

int RunCase(int argc, char** argv)
{
    const std::string name = argv[1];
    if (name == "lined") {
        const bool hidden = argc > 2 && std::string(argv[2]) == "hidden";
        int lines = 0;
        const std::string stream = LinedStream(LinedTotal, lines);
        // Text begins on display line 1; each carriage return raises LineNo by one.
        return Measure(
            hidden ? "80-column lines, hidden:" : "80-column lines:", stream,
            [lines](TMainForm& f) { return f.LineNo == lines + 1; },
            [&stream, lines](TMainForm& f) {
                TStrings* display = f.Display->Lines();
                return display->Count() == lines + 1 &&
                       display->Get(1) == QString::fromLatin1(stream.data(), LineLength - 1) &&
                       display->Get(lines) ==
                           QString::fromLatin1(stream.data() + stream.size() - LineLength, LineLength - 1);
            },
            hidden);
    }
    if (name == "unbroken" && argc > 2) {
        const std::size_t length = std::strtoul(argv[2], nullptr, 10);
        const std::string stream = UnbrokenStream(length);
        const std::string what = "unbroken line, " + std::to_string(length >> 10) + " KiB:";
        return Measure(
            what.c_str(), stream,
            [length](TMainForm& f) { return std::size_t(f.Display->Lines()->Get(1).size()) >= length; },
            [&stream](TMainForm& f) { return f.Display->Lines()->Get(1) == QString::fromLatin1(stream); });
    }
    std::printf("unknown case: %s\n", name.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmark(argc, argv, RunCase, [](const std::string& self) {
        std::printf("Received text through the worker into the display (MB = 10^6 bytes; target for lines: at least 1 MB/s):\n");
        RunInChild(self, "lined");
        RunInChild(self, "lined hidden");
        double seconds[std::size(UnbrokenLengths)] = {};
        for (std::size_t i = std::size(UnbrokenLengths); i-- > 0;)
            seconds[i] = RunInChild(self, "unbroken " + std::to_string(UnbrokenLengths[i]));
        if (seconds[0] > 0 && seconds[2] > 0)
            std::printf("Unbroken line, 1 MiB / 256 KiB: %.2f (linear: 4)\n", seconds[2] / seconds[0]);
        return 0;
    });
}
