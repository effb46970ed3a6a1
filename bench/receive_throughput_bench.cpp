// Prints what received text costs on its way from a pseudo-terminal through the worker into
// the window's display: time, CPU and resident memory. The peer writes from a thread of its
// own and waits whenever the pseudo-terminal's buffer (a few KiB) is full, so the port
// delivers as fast as the worker takes it; the time runs from the first write until the
// display holds every byte.
//
// Cases:
// - empty lines: 200,000 bare carriage returns; resident growth per line.
// - 80-column lines (79 printable bytes and a carriage return), 4 MiB: MB/s, CPU seconds
//   of the whole process per MiB, resident growth per received byte; also into a hidden
//   window, where the difference is what painting the display costs.
// - 80-column lines, 1 MiB, alone and with a busy loop on every core this process may run on
//   (child processes at the same nice value, one pinned to each core): the handoff between
//   the worker and the window must stay fair when the cores are busy, within 4 times the
//   time alone.
// - one line without any break, 256 KiB, 512 KiB and 1 MiB: its time must grow linearly.
// After the empty lines and the 80-column lines the operator clicks Clear Window: the
// resident size before the data, with it and after the click shows whether the display
// hands its memory back. The bench itself never trims the heap: it measures what the
// program does.
//
// Only the window's public surface is used (the display's line list, the Clear Window
// button), so the figures stay comparable whatever the display keeps inside.
//
// Every case runs in a fresh child process, so that each has its own memory.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include "bench/BusyLoops.h"
#include "bench/ChildCases.h"
#include "tests/support/Terminal.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int LineLength = 80;   // the carriage return included
constexpr int EmptyLineCount = 200000;
constexpr std::size_t LinedTotal = 4u << 20;
constexpr std::size_t SharedLinedTotal = 1u << 20;   // alone and among busy loops
constexpr std::size_t UnbrokenLengths[] = {256u << 10, 512u << 10, 1u << 20};
constexpr auto CaseDeadline = 600s;
// Long enough for the coalesced repaint and the layout of the rows on screen.
constexpr auto SettleSpan = 500ms;

constexpr double EmptyLineTarget = 64;        // bytes per line, at most
constexpr double LinedMemoryTarget = 3;       // bytes per received byte, at most
constexpr double LinedRateTarget = 3;         // MB/s, at least
constexpr double LinedCpuTarget = 0.5;        // CPU seconds per MiB, at most
constexpr double UnbrokenSecondsTarget = 0.3; // for 1 MiB, at most
constexpr double BusySlowdownTarget = 4;      // among busy loops against alone, at most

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

// The process's resident size now, in bytes; -1 when it cannot be read.
long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, residentPages = -1;
    if (!(statm >> size >> residentPages))
        return -1;
    return residentPages * sysconf(_SC_PAGESIZE);
}

// The process's peak resident size in bytes, from /proc/self/status; -1 when unknown.
long PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10) * 1024;
    }
    return -1;
}

double MiB(double bytes)
{
    return bytes / 1048576.0;
}

// User and system time of the whole process, every thread included.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Serves the main event loop, as the program does, until done() holds or the deadline.
bool RunEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline)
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

void Settle()
{
    RunEventLoopUntil([] { return false; }, SettleSpan);
}

// What one stream cost on its way into the display.
struct TReceived {
    double Seconds = 0;      // first write until the display held it all
    double CpuSeconds = 0;   // the process's, from the first write until the display settled
    long ResidentBefore = 0;
    long ResidentWith = 0;   // once the display held it all and settled
    long PeakResident = 0;
};

// The terminal, started with its port on the peer and its window shown or hidden.
class TReceivingTerminal {
public:
    explicit TReceivingTerminal(bool hidden)
    {
        FTerminal.WriteSettings("[Config]\nCom Port=1\n");
        FTerminal.Start();
        FStarted = FTerminal.WaitForPortOpen();
        if (FStarted && hidden)
            Form().SetVisible(false);
    }

    bool Started() const { return FStarted; }
    TMainForm& Form() const { return FTerminal.Form(); }

    // Feeds the stream to the port and serves the loop until the display holds it; then lets
    // the loop settle. Prints why when it fails.
    std::optional<TReceived> Receive(const char* what, const std::string& stream,
                                     const std::function<bool(TMainForm&)>& displayHoldsAll)
    {
        Settle();   // the shown window's first paint belongs to the start
        TReceived r;
        r.ResidentBefore = ResidentBytes();
        const double cpuBefore = ProcessCpuSeconds();
        std::atomic<bool> writeFailed = false;
        const Clock::time_point start = Clock::now();
        std::thread writer([&] {
            if (!FTerminal.Peer().Write(stream, std::chrono::duration_cast<std::chrono::milliseconds>(CaseDeadline)))
                writeFailed = true;
        });
        const bool complete =
            RunEventLoopUntil([&] { return displayHoldsAll(Form()) || writeFailed; }, CaseDeadline);
        r.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
        writer.join();
        if (!complete || writeFailed) {
            std::printf("  %s the display did not receive it all within %.0f s%s\n", what, r.Seconds,
                        writeFailed ? " (the peer could not write it all)" : "");
            return std::nullopt;
        }
        Settle();
        r.CpuSeconds = ProcessCpuSeconds() - cpuBefore;
        r.ResidentWith = ResidentBytes();
        r.PeakResident = PeakResidentBytes();
        return r;
    }

    // Clicks Clear Window as the operator does, lets the loop settle and prints the resident
    // size before the data, with it and after the click.
    void PrintClearWindow(const TReceived& r)
    {
        Form().ClearBtn->Click();
        Settle();
        const long after = ResidentBytes();
        std::printf("    Clear Window: resident %.1f MiB before the data, %.1f MiB with it, %.1f MiB after "
                    "Clear Window (%.0f %% of the growth handed back)%s\n",
                    MiB(r.ResidentBefore), MiB(r.ResidentWith), MiB(after),
                    100.0 * double(r.ResidentWith - after) / double(r.ResidentWith - r.ResidentBefore),
                    Form().Display->Lines()->Count() == 0 ? "" : "; DISPLAY NOT EMPTY");
    }

private:
    TTerminal FTerminal;
    bool FStarted = false;
};

const char* Wrong(bool displayIsRight)
{
    return displayIsRight ? "" : "; DISPLAY TEXT WRONG";
}

int RunEmptyLines()
{
    const char* what = "empty lines:";
    const std::string stream(EmptyLineCount, '\r');
    TReceivingTerminal t(false);
    if (!t.Started()) {
        std::printf("  %s the worker did not open the pseudo-terminal\n", what);
        return 1;
    }
    // Text begins on display line 1; each carriage return raises LineNo by one.
    const auto r = t.Receive(what, stream, [](TMainForm& f) { return f.LineNo == EmptyLineCount + 1; });
    if (!r)
        return 1;
    TStrings* display = t.Form().Display->Lines();
    const bool right = display->Count() == EmptyLineCount + 1 && display->Get(1).isEmpty() &&
                       display->Get(EmptyLineCount).isEmpty();
    std::printf("  %-24s %8d lines in %7.3f s; resident +%.1f MiB: %.1f bytes per line (target: at most %.0f)%s\n",
                what, EmptyLineCount, r->Seconds, MiB(double(r->ResidentWith - r->ResidentBefore)),
                double(r->ResidentWith - r->ResidentBefore) / EmptyLineCount, EmptyLineTarget, Wrong(right));
    t.PrintClearWindow(*r);
    return 0;
}

int RunLined(bool hidden, std::size_t total, const char* what)
{
    int lines = 0;
    const std::string stream = LinedStream(total, lines);
    TReceivingTerminal t(hidden);
    if (!t.Started()) {
        std::printf("  %s the worker did not open the pseudo-terminal\n", what);
        return 1;
    }
    const auto r = t.Receive(what, stream, [lines](TMainForm& f) { return f.LineNo == lines + 1; });
    if (!r)
        return 1;
    TStrings* display = t.Form().Display->Lines();
    const bool right =
        display->Count() == lines + 1 && display->Get(1) == QString::fromLatin1(stream.data(), LineLength - 1) &&
        display->Get(lines) == QString::fromLatin1(stream.data() + stream.size() - LineLength, LineLength - 1);
    const double bytes = double(stream.size());
    std::printf("  %-24s %8zu bytes in %7.3f s: %6.3f MB/s (target: at least %.0f); CPU %.3f s per MiB (target: at "
                "most %.1f); resident +%.1f MiB: %.2f bytes per byte (target: at most %.0f); peak %.1f MiB%s\n",
                what, stream.size(), r->Seconds, bytes / 1e6 / r->Seconds, LinedRateTarget,
                r->CpuSeconds / MiB(bytes), LinedCpuTarget, MiB(double(r->ResidentWith - r->ResidentBefore)),
                double(r->ResidentWith - r->ResidentBefore) / bytes, LinedMemoryTarget, MiB(double(r->PeakResident)),
                Wrong(right));
    if (!hidden && total == LinedTotal)
        t.PrintClearWindow(*r);
    std::printf("%s%.6f\n", SecondsTag, r->Seconds);
    return 0;
}

// 1 MiB of 80-column lines into the shown window, with a busy loop on each of this
// process's cores when busy.
int RunShared(bool busy)
{
    std::optional<TBusyLoops> loops;
    if (busy)
        loops.emplace();
    const std::string what = busy ? "1 MiB, " + std::to_string(loops->Count()) + " busy loops:" : "1 MiB, alone:";
    return RunLined(false, SharedLinedTotal, what.c_str());
}

int RunUnbroken(std::size_t length)
{
    const std::string what = "unbroken line, " + std::to_string(length >> 10) + " KiB:";
    const std::string stream = UnbrokenStream(length);
    TReceivingTerminal t(false);
    if (!t.Started()) {
        std::printf("  %s the worker did not open the pseudo-terminal\n", what.c_str());
        return 1;
    }
    const auto r = t.Receive(what.c_str(), stream, [length](TMainForm& f) {
        return std::size_t(f.Display->Lines()->Get(1).size()) >= length;
    });
    if (!r)
        return 1;
    const bool right = t.Form().Display->Lines()->Get(1) == QString::fromLatin1(stream);
    std::printf("  %-24s %8zu bytes in %7.3f s: %6.3f MB/s; CPU %.3f s%s\n", what.c_str(), stream.size(), r->Seconds,
                double(stream.size()) / 1e6 / r->Seconds, r->CpuSeconds, Wrong(right));
    std::printf("%s%.6f\n", SecondsTag, r->Seconds);
    return 0;
}

int RunCase(int argc, char** argv)
{
    const std::string name = argv[1];
    if (name == "empty")
        return RunEmptyLines();
    if (name == "lined") {
        const bool hidden = argc > 2 && std::string(argv[2]) == "hidden";
        return RunLined(hidden, LinedTotal, hidden ? "80-column lines, hidden:" : "80-column lines:");
    }
    if (name == "shared")
        return RunShared(argc > 2 && std::string(argv[2]) == "busy");
    if (name == "unbroken" && argc > 2)
        return RunUnbroken(std::strtoul(argv[2], nullptr, 10));
    std::printf("unknown case: %s\n", name.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmark(argc, argv, RunCase, [](const std::string& self) {
        std::printf("Received text through the worker into the display on cores %s (MB = 10^6 bytes; resident "
                    "growth measured once the display holds it all and the loop has settled):\n",
                    AllowedCoresText().c_str());
        RunInChild(self, "empty");
        RunInChild(self, "lined");
        RunInChild(self, "lined hidden");
        const double alone = RunInChild(self, "shared");
        const double amongBusy = RunInChild(self, "shared busy");
        if (alone > 0 && amongBusy > 0)
            std::printf("1 MiB of lines among busy loops / alone, cores %s: %.2f (target: at most %.0f)\n",
                        AllowedCoresText().c_str(), amongBusy / alone, BusySlowdownTarget);
        double seconds[std::size(UnbrokenLengths)] = {};
        for (std::size_t i = std::size(UnbrokenLengths); i-- > 0;)
            seconds[i] = RunInChild(self, "unbroken " + std::to_string(UnbrokenLengths[i]));
        if (seconds[2] > 0)
            std::printf("Unbroken line, 1 MiB: %.3f s (target: at most %.1f s)\n", seconds[2], UnbrokenSecondsTarget);
        if (seconds[0] > 0 && seconds[2] > 0)
            std::printf("Unbroken line, 1 MiB / 256 KiB: %.2f (linear: about 4)\n", seconds[2] / seconds[0]);
        return 0;
    });
}
