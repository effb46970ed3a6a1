// Prints what the worker costs while nothing happens, and how soon a typed key reaches the
// line. The window and its worker run in this process as the program makes them, with the
// port on a pseudo-terminal.
//
// Idle: the CPU time of the whole process over 5 s of the main event loop, in percent of
// one core, with the port open and, for comparison, without a port. The test terminal
// (tests/support/Terminal.h) is not used here: its box closer polls every 5 ms on the main
// thread, which costs more than the whole program idling. Its parts are: the device
// directory, the pseudo-terminal peer, and the box closer only while the open failure's
// box is up.
//
// Key latency: from the post of a key (DisplayKeyPress, as the operator's key press) to its
// byte arriving at the peer. A thread of its own blocks on the peer's side of the
// pseudo-terminal and stamps each byte as it comes, so the measuring adds no wait. Two
// series: each key posted as soon as the previous one arrived, and each posted 2 ms later,
// when the worker is back in its idle wait.
//
// Start-up: from starting a fresh process of this program until its window is shown and
// the worker has the port open, median over a few runs. The parent passes the time of the
// start (the steady clock is the same for every process here); the child builds the
// window with the test terminal, as the program's entry does, and reports when both hold.
//
// Every case runs in a fresh child process: one window and one worker per process.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "platform/Application.h"
#include "serial/TSerial.h"
#include "bench/ChildCases.h"
#include "tests/support/ModalBoxCloser.h"
#include "tests/support/PtyPeer.h"
#include "tests/support/Terminal.h"
#include "tests/support/WaitFor.h"
#include "window/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto IdleSpan = 5s;
constexpr int KeyCount = 2000;
constexpr int StartUpRuns = 5;
const char* const PortSettings = "[Config]\nCom Port=1\n";
const char* const NoPortSettings = "[Config]\nCom Port=0\n";

// The program's window and worker, started in a fresh working directory whose settings
// file names com1, the pseudo-terminal peer.
class TProgramOnPty {
public:
    explicit TProgramOnPty(const char* settings) : FPeer(FDevices, 1)
    {
        QDir::setCurrent(FWorkDir.path());
        QFile file(FWorkDir.filePath("Halverine.ini"));
        if (file.open(QIODevice::WriteOnly))
            file.write(settings);
    }
    ~TProgramOnPty()
    {
        if (MainForm && MainForm->Serial) {
            TSerial* worker = MainForm->Serial;
            worker->Terminate();
            WaitUntil([worker] { return worker->Finished(); }, 20s);
        }
    }

    void Start() { Application->CreateForm(MainForm); }
    TMainForm& Form() const { return *MainForm; }
    TPtyPeer& Peer() { return FPeer; }

    // Posts a key and waits for it at the peer: the worker takes its first command once
    // its port is open.
    bool WaitForPortOpen()
    {
        WideChar key = u'o';
        Form().DisplayKeyPress(nullptr, key);
        std::string received;
        return WaitUntil([&] {
            received += FPeer.ReadAvailable(0ms);
            return received == "o";
        });
    }

private:
    TDeviceDirectory FDevices;
    TPtyPeer FPeer;
    QTemporaryDir FWorkDir;
};

double Seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Runs the main event loop for the span, as the program idles in its message loop.
void RunEventLoop(std::chrono::milliseconds span)
{
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

void PrintIdleCost(const char* what)
{
    RunEventLoop(500ms);   // lets start-up settle
    rusage processBefore{}, mainBefore{}, processAfter{}, mainAfter{};
    getrusage(RUSAGE_SELF, &processBefore);
    getrusage(RUSAGE_THREAD, &mainBefore);
    const Clock::time_point start = Clock::now();
    RunEventLoop(IdleSpan);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    getrusage(RUSAGE_SELF, &processAfter);
    getrusage(RUSAGE_THREAD, &mainAfter);

    const auto cpu = [](const rusage& r) { return Seconds(r.ru_utime) + Seconds(r.ru_stime); };
    const double process = cpu(processAfter) - cpu(processBefore);
    const double mainThread = cpu(mainAfter) - cpu(mainBefore);
    const long switches = (processAfter.ru_nvcsw - processBefore.ru_nvcsw) + (processAfter.ru_nivcsw - processBefore.ru_nivcsw);
    std::printf("  %-34s %6.3f %% of one core (main thread %.3f %%, other threads %.3f %%), %.0f context switches/s\n",
                what, 100.0 * process / wall, 100.0 * mainThread / wall, 100.0 * (process - mainThread) / wall,
                double(switches) / wall);
}

// Stamps every byte that arrives on the peer's side, on a thread of its own, and then has
// the main thread run onArrival, as long as context lives.
class TArrivalClock {
public:
    TArrivalClock(int masterFd, QObject* context, std::function<void()> onArrival)
        : FFd(masterFd), FContext(context), FOnArrival(std::move(onArrival)), FThread([this] { Run(); })
    {
    }
    ~TArrivalClock() { Stop(); }

    void Expect(char byte) { FExpected = byte; }   // before the key is posted
    void Stop()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }
    // After Stop.
    const std::vector<Clock::time_point>& Arrivals() const { return FArrivals; }
    int WrongBytes() const { return FWrong; }

private:
    void Run()
    {
        while (!FStop) {
            pollfd input{FFd, POLLIN, 0};
            if (::poll(&input, 1, 100) <= 0)
                continue;
            char bytes[64];
            const ssize_t n = ::read(FFd, bytes, sizeof bytes);
            const Clock::time_point now = Clock::now();
            if (n <= 0)
                continue;
            for (ssize_t i = 0; i < n; ++i) {
                if (bytes[i] != FExpected)
                    ++FWrong;
                FArrivals.push_back(now);
            }
            QMetaObject::invokeMethod(FContext, FOnArrival, Qt::QueuedConnection);
        }
    }

    const int FFd;
    QObject* const FContext;
    const std::function<void()> FOnArrival;
    std::atomic<bool> FStop = false;
    std::atomic<char> FExpected = 0;
    std::vector<Clock::time_point> FArrivals;
    int FWrong = 0;
    std::thread FThread;   // last: starts once the members above exist
};

double Microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

void PrintKeyLatency(TProgramOnPty& t, const char* what, std::chrono::milliseconds gap)
{
    std::vector<Clock::time_point> posts;
    posts.reserve(KeyCount);
    std::vector<Clock::time_point> arrivals;
    int wrong = 0;
    {
        QEventLoop loop;
        std::function<void()> postNext;
        const auto arrived = [&] {
            if (int(posts.size()) == KeyCount)
                loop.quit();
            else if (gap.count() == 0)
                postNext();
            else
                QTimer::singleShot(gap, &loop, postNext);
        };
        TArrivalClock clock(t.Peer().MasterFd(), &loop, arrived);
        postNext = [&] {
            const char byte = char('a' + posts.size() % 26);
            clock.Expect(byte);
            WideChar key = WideChar(byte);
            posts.push_back(Clock::now());
            t.Form().DisplayKeyPress(nullptr, key);
        };
        QTimer::singleShot(0, &loop, postNext);
        QTimer::singleShot(60s, &loop, &QEventLoop::quit);   // a lost key ends the series
        loop.exec();
        clock.Stop();
        arrivals = clock.Arrivals();
        wrong = clock.WrongBytes();
    }
    if (arrivals.size() != posts.size() || wrong != 0) {
        std::printf("  %s: %zu keys posted, %zu bytes arrived, %d of them not the key posted\n", what, posts.size(),
                    arrivals.size(), wrong);
        if (arrivals.size() < posts.size())
            return;
    }
    std::vector<double> latency;
    for (std::size_t i = 0; i < posts.size(); ++i)
        latency.push_back(Microseconds(arrivals[i] - posts[i]));
    std::sort(latency.begin(), latency.end());
    const auto at = [&](double fraction) {
        const std::size_t rank = std::size_t(fraction * double(latency.size()) + 0.999999);
        return latency[std::clamp<std::size_t>(rank, 1, latency.size()) - 1];
    };
    std::printf("  %-34s median %7.1f us, 99th percentile %7.1f us, min %6.1f us, max %7.1f us (%zu keys)\n", what,
                at(0.5), at(0.99), latency.front(), latency.back(), latency.size());
}

// Reports the time since launch, in steady-clock nanoseconds, once the window is shown and
// the worker has its port open.
int RunStartUp(long long launch)
{
    TTerminal t;
    t.WriteSettings(PortSettings);
    t.Start();
    if (!WaitUntil([&] { return t.Form().Visible() && t.OpenDescriptorsOnPeer() >= 2; }, 20s)) {
        std::printf("  start-up: the window was not shown with the port open within 20 s\n");
        return 1;
    }
    const Clock::duration since = Clock::now().time_since_epoch() - std::chrono::nanoseconds(launch);
    std::printf("%s%.6f\n", SecondsTag, std::chrono::duration<double>(since).count());
    return 0;
}

void PrintStartUp(const std::string& self)
{
    std::vector<double> seconds;
    for (int run = 0; run < StartUpRuns; ++run) {
        const auto launch = std::chrono::nanoseconds(Clock::now().time_since_epoch()).count();
        const double s = RunInChild(self, "startup " + std::to_string(launch));
        if (s > 0)
            seconds.push_back(s);
    }
    if (seconds.empty())
        return;
    std::sort(seconds.begin(), seconds.end());
    std::printf("  start to window shown with the port open: median %.1f ms, min %.1f ms, max %.1f ms (%zu runs)\n",
                1e3 * seconds[seconds.size() / 2], 1e3 * seconds.front(), 1e3 * seconds.back(), seconds.size());
}

int RunCase(int argc, char** argv)
{
    const std::string name = argv[1];
    if (name == "startup" && argc > 2)
        return RunStartUp(std::atoll(argv[2]));
    if (name == "noport") {
        TProgramOnPty program(NoPortSettings);
        {
            ModalBoxCloser closer;
            program.Start();
            if (!WaitUntil([&] { return closer.Boxes().size() == 1; })) {
                std::printf("  no port: the open failure's box never came\n");
                return 1;
            }
        }
        PrintIdleCost("no port (Com Port=0), box closed:");
        return 0;
    }
    TProgramOnPty program(PortSettings);
    program.Start();
    if (!program.WaitForPortOpen()) {
        std::printf("  the worker did not open the pseudo-terminal\n");
        return 1;
    }
    PrintIdleCost("port open on a pseudo-terminal:");
    std::printf("Key latency, post to byte at the peer (target: median at most 1 ms):\n");
    PrintKeyLatency(program, "next key at once on arrival:", 0ms);
    PrintKeyLatency(program, "next key 2 ms after arrival:", 2ms);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmark(
        argc, argv, RunCase,
        [](const std::string& self) {
            std::printf("CPU time while idle for %lld s (target with a port: at most 0.5 %%):\n",
                        static_cast<long long>(IdleSpan.count()));
            RunInChild(self, "noport");
            RunInChild(self, "port");
            std::printf("Start-up, a fresh process until its window is shown and the worker has the port open:\n");
            PrintStartUp(self);
            return 0;
        });
}
