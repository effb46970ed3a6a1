#include <gtest/gtest.h>
#include <atomic>
#include <csignal>
#include <optional>
#include <thread>
#include "tests/probe/ChildTerminal.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitFor.h"

// The program run as a child process, as the operator runs it: how it ends after "Exit"
// and after its window is closed, with a port, without one, and during a log-on; and that
// however it ends, it lets go of its port for the next start by a normal user.
using namespace std::chrono_literals;

namespace {

const char* const Com1Settings = "[Config]\nCom Port=1\nBaud Rate=9600\n";

std::chrono::milliseconds Between(long long fromNs, long long toNs)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(toNs - fromNs));
}

// Starts the program and waits until the operator could act: the window is up and
// either the port is open or the open-failure box has been closed.
std::unique_ptr<TChildProgram> StartReady(TChildTerminal& terminal, TChildTerminal::TCom1 com1)
{
    terminal.WriteSettings(Com1Settings);
    std::unique_ptr<TChildProgram> program = terminal.Start(ScriptedProgram());
    EXPECT_TRUE(program->Started());
    EXPECT_TRUE(program->WaitForReport("shown"));
    if (com1 == TChildTerminal::Station) {
        EXPECT_TRUE(terminal.WaitForPortOpen(*program));
    } else {
        // The box is modal: until it is closed the window takes no click.
        EXPECT_EQ(program->WaitForReport("box"), "Cannot open serial port: Error 2 No such file or directory");
        program->Send("close-box");
        EXPECT_TRUE(program->WaitForReport("box-closed"));
    }
    return program;
}

// Has the operator act and returns when the program ended after the action, in ms,
// or a negative figure when it did not end within the time.
std::chrono::milliseconds ActAndTimeTheEnd(TChildProgram& program, const QString& command,
                                           std::chrono::milliseconds within = 15s)
{
    program.Send(command);
    const std::optional<QString> request = program.WaitForReport("request " + command);
    if (!request)
        return -1ms;
    const long long requestedAt = request->toLongLong();
    if (!program.WaitForEnd(within))
        return -1ms;
    return Between(requestedAt, program.EndedAt());
}

struct EndCase {
    const char* name;
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
    TChildTerminal::TCom1 com1;
    const char* command;
};

class ProgramEnd : public testing::TestWithParam<EndCase> {};

// The window manager's close ends the program as "Exit" does: the worker told to stop, the
// fixed 500 ms pause, the close.
TEST_P(ProgramEnd, EndsWithCodeZeroAfterExitsPause)
{
    const EndCase& c = GetParam();
    TChildTerminal terminal(c.com1);
    std::unique_ptr<TChildProgram> program = StartReady(terminal, c.com1);
    ASSERT_FALSE(HasFailure());

    const std::chrono::milliseconds took = ActAndTimeTheEnd(*program, c.command);
    ASSERT_GE(took, 0ms) << "the program did not end";
    EXPECT_TRUE(program->ExitedNormally());
    EXPECT_EQ(program->ExitCode(), 0);
    EXPECT_GE(took, 450ms);
    EXPECT_LT(took, 5s);
    RecordProperty("EndMilliseconds", int(took.count()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramEnd,
    testing::Values(EndCase{"ExitClickedWithThePortOpen", TChildTerminal::Station, "click-exit"},
                    EndCase{"EscapeOnAButtonWithThePortOpen", TChildTerminal::Station, "escape-on-button"},
                    EndCase{"WindowClosedWithThePortOpen", TChildTerminal::Station, "close"},
                    EndCase{"ExitClickedWithoutAPort", TChildTerminal::NoDevice, "click-exit"},
                    EndCase{"WindowClosedWithoutAPort", TChildTerminal::NoDevice, "close"}),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

TEST(ProgramEnd, ExitDuringALogOnEndsAfterThePauseWithoutWaitingForTheStation)
{
    TChildTerminal terminal(TChildTerminal::Station);
    std::unique_ptr<TChildProgram> program = StartReady(terminal, TChildTerminal::Station);
    ASSERT_FALSE(HasFailure());

    // The station stays silent: the exchange now waits for an answer for two read time-outs.
    program->Send("click-logon");
    ASSERT_EQ(terminal.Peer().ReadExactly(1, 5s), "{");
    const long long addressSeenAt = MonotonicNanoseconds();

    const std::chrono::milliseconds took = ActAndTimeTheEnd(*program, "click-exit");
    ASSERT_GE(took, 0ms) << "the program did not end";
    EXPECT_TRUE(program->ExitedNormally());
    EXPECT_EQ(program->ExitCode(), 0);
    EXPECT_GE(took, 450ms);
    EXPECT_LT(took, 5s);
    EXPECT_LT(Between(addressSeenAt, program->EndedAt()), 6s) << "the exchange alone lasts about 8 s";
    RecordProperty("EndMilliseconds", int(took.count()));
}

} // namespace

namespace {

// Bytes from the station as fast as the program takes them, until the object goes.
class TFlood {
public:
    explicit TFlood(TPtyPeer& peer)
        : FThread([this, &peer](std::stop_token stop) {
              const std::string line = std::string(70, 'f') + "\r";
              while (!stop.stop_requested())
                  if (peer.Write(line, 50ms))
                      FSent += line.size();
          })
    {
    }
    std::size_t Sent() const { return FSent; }

private:
    std::atomic<std::size_t> FSent = 0;
    std::jthread FThread;
};

enum class Ending { ExitInAFlood, WindowManagerClose, ExitDuringASilentLogOn, Signal };

struct PortEndCase {
    const char* name;
    friend void PrintTo(const PortEndCase& c, std::ostream* os) { *os << c.name; }
    Ending ending;
    int signal;   // for Ending::Signal
};

class PortLetGo : public testing::TestWithParam<PortEndCase> {};

// As a desktop starts it: each signal with its default action, whatever the test inherited.
void DefaultSignalActions()
{
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        std::signal(s, SIG_DFL);
}

} // namespace

// The station's program keeps the device open throughout: an exclusive flag left set would
// refuse the next start by a normal user ("Device or resource busy"); root would get through.
TEST_P(PortLetGo, TheFlagIsClearedHoweverTheProgramEndsAndTheNextStartOpensThePort)
{
    const PortEndCase& c = GetParam();
    TChildTerminal terminal(TChildTerminal::Station);
    terminal.WriteSettings(Com1Settings);
    std::unique_ptr<TChildProgram> program = terminal.Start(ScriptedProgram(), {}, DefaultSignalActions);
    ASSERT_TRUE(program->WaitForReport("shown"));
    ASSERT_TRUE(terminal.WaitForPortOpen(*program));
    ASSERT_EQ(terminal.Peer().SlaveExclusiveFlag(), 1);

    std::optional<TFlood> flood;
    switch (c.ending) {
    case Ending::ExitInAFlood:
        flood.emplace(terminal.Peer());
        // Far more than the terminal's buffers hold: the program is taking them.
        ASSERT_TRUE(PollUntil([&] { return flood->Sent() > 256 * 1024; }, 20s));
        program->Send("click-exit");
        break;
    case Ending::WindowManagerClose:
        program->Send("close");
        break;
    case Ending::ExitDuringASilentLogOn:
        program->Send("click-logon");
        ASSERT_EQ(terminal.Peer().ReadExactly(1, 5s), "{");
        program->Send("click-exit");
        break;
    case Ending::Signal:
        program->Signal(c.signal);
        break;
    }
    ASSERT_TRUE(program->WaitForEnd(15s)) << "the program did not end";
    flood.reset();
    if (c.ending == Ending::Signal) {
        EXPECT_EQ(program->EndingSignal(), c.signal) << "it ends by the signal, as without the release";
    } else {
        EXPECT_TRUE(program->ExitedNormally());
        EXPECT_EQ(program->ExitCode(), 0);
    }
    EXPECT_EQ(terminal.Peer().SlaveExclusiveFlag(), 0);

    std::unique_ptr<TChildProgram> next = terminal.Start(ScriptedProgram());
    ASSERT_TRUE(next->WaitForReport("shown"));
    EXPECT_TRUE(terminal.WaitForPortOpen(*next)) << "the next start did not open the port";
    next->Send("click-exit");
    ASSERT_TRUE(next->WaitForEnd(15s));
    EXPECT_EQ(next->ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortLetGo,
    testing::Values(PortEndCase{"ExitInAFlood", Ending::ExitInAFlood, 0},
                    PortEndCase{"WindowManagerClose", Ending::WindowManagerClose, 0},
                    PortEndCase{"ExitDuringASilentLogOn", Ending::ExitDuringASilentLogOn, 0},
                    PortEndCase{"Sigterm", Ending::Signal, SIGTERM},
                    PortEndCase{"Sigint", Ending::Signal, SIGINT},
                    PortEndCase{"Sighup", Ending::Signal, SIGHUP}),
    [](const testing::TestParamInfo<PortEndCase>& info) { return info.param.name; });

// Started under nohup, the program keeps running through a hang-up; it ends by its Exit.
TEST(PortLetGo, AnIgnoredHangUpStaysIgnored)
{
    TChildTerminal terminal(TChildTerminal::Station);
    terminal.WriteSettings(Com1Settings);
    std::unique_ptr<TChildProgram> program =
        terminal.Start(ScriptedProgram(), {}, [] { std::signal(SIGHUP, SIG_IGN); });
    ASSERT_TRUE(program->WaitForReport("shown"));
    ASSERT_TRUE(terminal.WaitForPortOpen(*program));
    program->Signal(SIGHUP);
    program->Send("click-exit");
    ASSERT_TRUE(program->WaitForEnd(15s));
    EXPECT_TRUE(program->ExitedNormally());
    EXPECT_EQ(program->ExitCode(), 0);
    EXPECT_EQ(terminal.Peer().SlaveExclusiveFlag(), 0);
}
