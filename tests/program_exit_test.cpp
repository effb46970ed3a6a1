#include <gtest/gtest.h>
#include "tests/probe/ChildTerminal.h"
#include "tests/support/QtPrinters.h"

// The program run as a child process, as the operator runs it: how it ends after "Exit"
// and after its window is closed, with a port, without one, and during a log-on.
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
// or a negative figure when it did not end within the time. handled: when the program
// had handled the action's events (negative when it never said).
std::chrono::milliseconds ActAndTimeTheEnd(TChildProgram& program, const QString& command,
                                           std::chrono::milliseconds within = 15s,
                                           std::chrono::milliseconds* handled = nullptr)
{
    program.Send(command);
    const std::optional<QString> request = program.WaitForReport("request " + command);
    if (!request)
        return -1ms;
    const long long requestedAt = request->toLongLong();
    if (!program.WaitForEnd(within))
        return -1ms;
    if (handled) {
        const std::optional<QString> acted = program.WaitForReport("acted " + command);
        *handled = acted ? Between(requestedAt, acted->toLongLong()) : -1ms;
    }
    return Between(requestedAt, program.EndedAt());
}

struct EndCase {
    const char* name;
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
    TChildTerminal::TCom1 com1;
    const char* command;
    bool pauses;   // "Exit" holds the window for its fixed 500 ms before it closes
};

class ProgramEnd : public testing::TestWithParam<EndCase> {};

TEST_P(ProgramEnd, EndsWithCodeZeroAfterExitsPauseOrAtOnceWhenTheWindowCloses)
{
    const EndCase& c = GetParam();
    TChildTerminal terminal(c.com1);
    std::unique_ptr<TChildProgram> program = StartReady(terminal, c.com1);
    ASSERT_FALSE(HasFailure());

    std::chrono::milliseconds handled = -1ms;
    const std::chrono::milliseconds took = ActAndTimeTheEnd(*program, c.command, 15s, &handled);
    ASSERT_GE(took, 0ms) << "the program did not end";
    EXPECT_TRUE(program->ExitedNormally());
    EXPECT_EQ(program->ExitCode(), 0);
    EXPECT_LT(took, 5s);
    if (c.pauses) {
        EXPECT_GE(took, 450ms);
    } else {
        // Handling a close takes milliseconds; one that went through Exit's pause takes 500 ms at least.
        ASSERT_GE(handled, 0ms);
        EXPECT_LT(handled, 500ms) << "closing the window has no pause";
    }
    RecordProperty("EndMilliseconds", int(took.count()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramEnd,
    testing::Values(EndCase{"ExitClickedWithThePortOpen", TChildTerminal::Station, "click-exit", true},
                    EndCase{"EscapeOnAButtonWithThePortOpen", TChildTerminal::Station, "escape-on-button", true},
                    EndCase{"WindowClosedWithThePortOpen", TChildTerminal::Station, "close", false},
                    EndCase{"ExitClickedWithoutAPort", TChildTerminal::NoDevice, "click-exit", true},
                    EndCase{"WindowClosedWithoutAPort", TChildTerminal::NoDevice, "close", false}),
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
