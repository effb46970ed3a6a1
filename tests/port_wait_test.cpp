/*
 * Checks WaitForPortInput, which waits on a port handle and a TWakeEvent together and reports
 * Input, Woken or TimedOut. The PortOnPty fixture provides Port and a Peer on the far side of a
 * pseudo-terminal. Tests write through Peer, or signal the event from another thread, and time
 * each wait against Long and Soon. Repeated Signal calls coalesce into one pending wake, which
 * either a wait or Consume takes.
 */
#include "platform/SerialPort.h"
#include "platform/WakeEvent.h"
#include "tests/support/PortOnPty.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
// Times are in milliseconds. A wait of up to 20 s that ends within Soon (5 s) was ended by the
// port or the event, not by its own time-out.
constexpr DWORD Long = 20000; // a wait that a correct result ends long before
constexpr auto Soon = milliseconds(5000);
} // namespace

using PortWait = PortOnPty;

TEST_F(PortWait, BytesArrivingEndTheWait)
{
    TWakeEvent wake;
    std::thread station([&] { Peer.Write("x"); });
    const auto start = Clock::now();
    EXPECT_EQ(WaitForPortInput(Port, wake, Long), TPortWait::Input);
    EXPECT_LT(Clock::now() - start, Soon);
    station.join();
}

TEST_F(PortWait, BytesAlreadyQueuedEndTheWaitAtOnce)
{
    TWakeEvent wake;
    ASSERT_TRUE(Peer.Write("x"));
    // Waits until the byte is queued at the port, so the zero time-out wait below finds it instead
    // of racing the peer's write.
    ASSERT_EQ(WaitForQueued(1), 1u);
    EXPECT_EQ(WaitForPortInput(Port, wake, 0), TPortWait::Input);
    EXPECT_EQ(WaitForPortInput(Port, wake, Long), TPortWait::Input) << "input stays until it is read";
}

TEST_F(PortWait, SignalFromAnotherThreadWakesOnceAndIsConsumed)
{
    TWakeEvent wake;
    std::thread poster([&] {
        wake.Signal();
        wake.Signal(); // coalesces with the first
    });
    const auto start = Clock::now();
    EXPECT_EQ(WaitForPortInput(Port, wake, Long), TPortWait::Woken);
    EXPECT_LT(Clock::now() - start, Soon);
    poster.join();
    // Either both signals were taken by that wait, or the second one wakes this one; never more.
    const TPortWait next = WaitForPortInput(Port, wake, 0);
    EXPECT_TRUE(next == TPortWait::Woken || next == TPortWait::TimedOut);
    EXPECT_EQ(WaitForPortInput(Port, wake, 0), TPortWait::TimedOut);
    EXPECT_FALSE(wake.Consume());
}

TEST_F(PortWait, NothingHappeningTimesOut)
{
    TWakeEvent wake;
    const auto start = Clock::now();
    EXPECT_EQ(WaitForPortInput(Port, wake, 100), TPortWait::TimedOut);
    // The check uses 95 rather than 100 ms, which leaves room for a timer that ends slightly
    // early.
    EXPECT_GE(Clock::now() - start, milliseconds(95));
}

TEST(WakeEvent, SignalsCoalesceUntilConsumed)
{
    TWakeEvent wake;
    EXPECT_FALSE(wake.Consume());
    for (int i = 0; i < 1000; ++i)
        wake.Signal();
    EXPECT_TRUE(wake.Consume());
    EXPECT_FALSE(wake.Consume());
}

TEST(WakeEvent, WithoutAPortOnlyTheSignalOrTheTimeEndTheWait)
{
    // A null handle and INVALID_HANDLE_VALUE both mean no port, so only the event or the time can
    // end the wait.
    for (HANDLE none : {HANDLE(nullptr), INVALID_HANDLE_VALUE}) {
        TWakeEvent wake;
        const auto start = Clock::now();
        EXPECT_EQ(WaitForPortInput(none, wake, 50), TPortWait::TimedOut);
        EXPECT_GE(Clock::now() - start, milliseconds(45));
        std::thread poster([&] { wake.Signal(); });
        EXPECT_EQ(WaitForPortInput(none, wake, INFINITE), TPortWait::Woken);
        poster.join();
    }
}
