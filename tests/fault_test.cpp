// The terminal under faults: a port whose device goes away, a second opener, a station that
// stops reading, and settings files that cannot be read or are absurd. It keeps running,
// loses nothing and never crashes.
#include <gtest/gtest.h>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include "platform/SerialPort.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Terminal.h"

using namespace std::chrono_literals;

namespace {

// Posts a key as the operator's typing does; true once the worker has taken it.
bool PostKey(TTerminal& t, char key, std::chrono::milliseconds within = 10s)
{
    WideChar wide = WideChar(static_cast<unsigned char>(key));
    t.Form().DisplayKeyPress(nullptr, wide);
    return WaitUntil([&] { return t.Form().Command == 0; }, within);
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the main thread's event loop (so the worker's calls are served) for the given time.
void IdleInEventLoop(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

const char* const Com1At9600 = "[Config]\nCom Port=1\nBaud Rate=9600\n";

} // namespace

TEST(Fault, PeerGoneKeepsTheTerminalIdleAndTakingCommandsUntilAnotherPortOpens)
{
    TTerminal t;
    t.WriteSettings(Com1At9600);
    t.Start();
    ASSERT_TRUE(t.WaitForPortOpen());
    ASSERT_TRUE(t.Peer().Write("before\rhalf"));
    ASSERT_TRUE(WaitUntil([&] { return t.Form().Display->Lines()->Get(2) == "half"; }));
    const UnicodeString shown = t.DisplayText();

    t.Peer().CloseMaster();
    IdleInEventLoop(300ms);   // the worker meets the hang-up

    // A worker that spun on the dead device would burn a whole core here; idle, the process takes a few
    // hundredths of one, more under a sanitizer: half a core lies far from both.
    const double cpuBefore = ProcessCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    IdleInEventLoop(1000ms);
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    EXPECT_LT(cpu / wall, 0.5) << cpu << " s of CPU in " << wall << " s";

    EXPECT_TRUE(PostKey(t, 'k'));
    t.Form().LogBtn->Click();
    EXPECT_TRUE(WaitUntil([&] { return t.Form().Command == 0; }));
    EXPECT_EQ(t.DisplayText(), shown);   // nothing shown that no read delivered
    EXPECT_TRUE(t.Boxes().empty());

    TPtyPeer second(t.Devices(), 2);   // holds one descriptor of its own
    t.Form().SerialList->SetItemIndex(1);
    t.Form().SerialListChange(nullptr);
    ASSERT_TRUE(WaitUntil([&] { return TTerminal::DescriptorsOn(second.SlavePath()) >= 2 && t.Form().Command == 0; }));
    EXPECT_TRUE(PostKey(t, 'n'));
    std::string received;
    WaitUntil([&] {
        received += second.ReadAvailable(0ms);
        return !received.empty();
    });
    EXPECT_EQ(received, "n");
    ASSERT_TRUE(second.Write("new\r"));
    ASSERT_TRUE(WaitUntil([&] { return t.DisplayText() == shown + "new|"; }));
}

TEST(Fault, SecondOpenerIsRefusedAsBusyAndTheHolderKeepsWorking)
{
    TTerminal t;
    t.WriteSettings(Com1At9600);
    t.Start();
    ASSERT_TRUE(t.WaitForPortOpen());

    const HANDLE second = CreateFileW(u"\\\\.\\COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                      nullptr);
    EXPECT_EQ(second, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(EBUSY));
    if (second != INVALID_HANDLE_VALUE)
        CloseHandle(second);

    t.Type("q");
    EXPECT_EQ(t.PeerReceives(1), "q");
    ASSERT_TRUE(t.Peer().Write("still\r"));
    EXPECT_TRUE(WaitUntil([&] { return t.Form().Display->Lines()->Get(1) == "still"; }));
}

TEST(Fault, StationThatStopsReadingHoldsTheWorkerButNotTheWindowAndLosesNothing)
{
    TTerminal t;
    // A descriptor of our own on the line, opened before the port takes it exclusively, fills the
    // terminal's buffer far faster than keys one by one could.
    const int filler = ::open(t.Peer().SlavePath().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(filler, 0);
    t.WriteSettings(Com1At9600);
    t.Start();
    // The peer's descriptor, ours, and the port's; the port's open purges the line, so only then fill it.
    ASSERT_TRUE(WaitUntil([&] { return TTerminal::DescriptorsOn(t.Peer().SlavePath()) >= 3; }));

    std::string expected;
    const std::string block(4096, 'f');
    for (;;) {
        const ssize_t n = ::write(filler, block.data(), block.size());
        if (n <= 0)
            break;
        expected.append(block.data(), size_t(n));
    }
    ASSERT_EQ(errno, EAGAIN);
    ::close(filler);

    // Keys until one is not taken: the worker is then held inside the write of the key before.
    bool held = false;
    for (int i = 0; i < 100000 && !held; ++i) {
        const char key = char('a' + i % 26);
        expected += key;
        held = !PostKey(t, key, 1s);
    }
    ASSERT_TRUE(held);

    // The window answers meanwhile: a timer fires and a handler changes the station.
    bool fired = false;
    QTimer::singleShot(10ms, [&] { fired = true; });
    EXPECT_TRUE(WaitUntil([&] { return fired; }));
    t.Form().StaTxt->SetText("7");
    EXPECT_EQ(t.Form().StaNum, 7);
    t.Form().ClearBtn->Click();
    EXPECT_EQ(t.Form().LineNo, 0);

    // Once the station reads again, every byte comes out, in order, and the held key with them.
    const std::string received = t.PeerReceives(expected.size(), 60s);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "the bytes came out changed or out of order";
    EXPECT_TRUE(WaitUntil([&] { return t.Form().Command == 0; }));
    EXPECT_TRUE(PostKey(t, 'z'));
    EXPECT_EQ(t.PeerReceives(1), "z");
}

struct BadSettingsCase {
    const char* name;
    friend void PrintTo(const BadSettingsCase& c, std::ostream* os) { *os << c.name; }
    std::function<void(const QString& path)> make;
    unsigned long rate;   // the line rate the terminal starts with
    int baudIndex;        // the baud button then selected
};

class FaultSettings : public testing::TestWithParam<BadSettingsCase> {};

TEST_P(FaultSettings, TerminalStartsWithTheDefaultsOrTheValues)
{
    const BadSettingsCase& c = GetParam();
    TTerminal t;
    c.make(QDir::current().filePath("Halverine.ini"));
    t.Start();
    ASSERT_TRUE(t.WaitForPortOpen());
    EXPECT_TRUE(WaitUntil([&] { return t.Peer().SlaveSpeed() == c.rate; })) << t.Peer().SlaveSpeed();
    EXPECT_EQ(t.Form().SerialList->ItemIndex(), 0);
    EXPECT_EQ(t.Form().BaudRadio->ItemIndex(), c.baudIndex);
    EXPECT_TRUE(t.Boxes().empty());
    t.Type("s");
    EXPECT_EQ(t.PeerReceives(1), "s");
}

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray BinaryBytes()
{
    QByteArray bytes;
    std::uint32_t state = 0x2545F491u;
    for (int i = 0; i < 64 * 1024; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes.append(char(state & 0xFF));
    }
    return bytes;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, FaultSettings,
    testing::Values(
        BadSettingsCase{"DirectoryInItsPlace", [](const QString& p) { QDir().mkpath(p); }, 9600, 2},
        BadSettingsCase{"DanglingLink",
                        [](const QString& p) { QFile::link("/nonexistent/Halverine.ini", p); }, 9600, 2},
        BadSettingsCase{"LinkToItself", [](const QString& p) { QFile::link(p, p); }, 9600, 2},
        BadSettingsCase{"WithoutReadPermission",
                        [](const QString& p) {
                            WriteFile(p, "[Config]\nCom Port=1\nBaud Rate=1200\n");
                            ::chmod(QFile::encodeName(p).constData(), 0);
                            // Root reads it anyway, and then gets the values.
                        },
                        geteuid() == 0 ? 1200ul : 9600ul, geteuid() == 0 ? 0 : 2},
        BadSettingsCase{"TenMegabytesBeforeTheValues",
                        [](const QString& p) {
                            QByteArray bytes;
                            const QByteArray line = "; " + QByteArray(98, 'x') + "\n";
                            while (bytes.size() < 10 * 1024 * 1024)
                                bytes += line;
                            WriteFile(p, bytes + "[Config]\nCom Port=1\nBaud Rate=1200\n");
                        },
                        1200, 0},
        BadSettingsCase{"OneMegabyteValueThenTheRate",
                        [](const QString& p) {
                            WriteFile(p, "[Config]\nCom Port=" + QByteArray(1024 * 1024, '9') + "\nBaud Rate=1200\n");
                        },
                        1200, 0},
        BadSettingsCase{"BinaryBytes", [](const QString& p) { WriteFile(p, BinaryBytes()); }, 9600, 2},
        BadSettingsCase{"BinaryAroundTheSection",
                        [](const QString& p) {
                            WriteFile(p, BinaryBytes() + "\n[Config]\nBaud Rate=2400\n" + QByteArray("\0\xFF", 2) + BinaryBytes());
                        },
                        2400, 1}),
    [](const testing::TestParamInfo<BadSettingsCase>& info) { return info.param.name; });
