#include <gtest/gtest.h>
#include "tests/probe/ChildTerminal.h"
#include "tests/support/StationSim.h"
#include "tests/support/WaitFor.h"

// The program started again against a station that never let go of its device, as an operator
// does after Exit: the port must open again for a normal user too, not only for root.
using namespace std::chrono_literals;

TEST(ProgramRerun, SecondRunOpensThePortTheStationStillHoldsAndLogsOnAgain)
{
    TChildTerminal terminal(TChildTerminal::Station);
    terminal.WriteSettings("[Config]\nCom Port=1\nBaud Rate=9600\n");
    TStationSim station(terminal.Peer(), '{', {{0ms, "01x\r"}});   // station 1, the window's start value
    const std::string logOn = "{END\r";

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        std::unique_ptr<TChildProgram> program = terminal.Start(ScriptedProgram());
        ASSERT_TRUE(program->WaitForReport("shown"));
        ASSERT_TRUE(terminal.WaitForPortOpen(*program)) << "the port did not open";
        program->Send("click-logon");
        std::string expected;
        for (int i = 0; i < run; ++i)
            expected += logOn;
        EXPECT_TRUE(PollUntil([&] { return station.Received() == expected; }, 10s))
            << "the station received: " << station.Received();
        program->Send("click-exit");
        ASSERT_TRUE(program->WaitForEnd(15s));
        EXPECT_EQ(program->ExitCode(), 0);
    }
}
