#include "platform/SerialPort.h"
#include "tests/support/PortOnPty.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

// Time bounds here are loose on purpose: a lower bound only where it proves that a time-out was waited for,
// and upper bounds far above the time-out that should have ended the read.
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds Since(Clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

} // namespace

using ReadTimeouts = PortOnPty;

TEST_F(ReadTimeouts, ReturnsAsSoonAsTheCountIsReached)
{
    SetReadTimeouts(50, 0, 8000);
    ASSERT_TRUE(Peer.Write("ABCD"));
    const auto start = Clock::now();
    EXPECT_EQ(Read(4), "ABCD");
    EXPECT_TRUE(LastReadResult);
    EXPECT_LT(Since(start), milliseconds(4000));
}

TEST_F(ReadTimeouts, GapAfterTheFirstByteEndsTheRead)
{
    SetReadTimeouts(50, 0, 8000);
    ASSERT_TRUE(Peer.Write("AB"));
    const auto start = Clock::now();
    EXPECT_EQ(Read(10), "AB");
    EXPECT_TRUE(LastReadResult);
    EXPECT_LT(Since(start), milliseconds(4000)) << "the interval, not the total, must have ended the read";
}

TEST_F(ReadTimeouts, IntervalDoesNotRunBeforeTheFirstByte)
{
    SetReadTimeouts(50, 0, 8000);
    std::thread late([&] {
        // Once the read has surely outlasted several intervals with nothing queued, the byte comes.
        std::this_thread::sleep_for(milliseconds(300));
        Peer.Write("Z");
    });
    EXPECT_EQ(Read(1), "Z");
    late.join();
}

TEST_F(ReadTimeouts, TotalTimeoutEndsTheReadWithWhatCame)
{
    const struct {
        DWORD interval, multiplier, constant, count;
        const char* queued;
        milliseconds total;
    } cases[] = {
        {5000, 0, 300, 10, "AB", milliseconds(300)},  // some bytes; the total comes before a long interval
        {0, 0, 300, 10, "", milliseconds(300)},       // nothing at all
        {0, 30, 0, 10, "", milliseconds(300)},        // multiplier x count
        {5000, 20, 100, 10, "AB", milliseconds(300)}, // multiplier x count and the constant
        {5000, 0, 0, 10, "AB", milliseconds(0)},      // no total time-out: what is queued, at once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << "/" << c.multiplier << "/" << c.constant << " '" << c.queued
                                        << "'");
        SetReadTimeouts(c.interval, c.multiplier, c.constant);
        ASSERT_TRUE(Peer.Write(c.queued));
        ASSERT_EQ(WaitForQueued(DWORD(std::strlen(c.queued))), std::strlen(c.queued));
        const auto start = Clock::now();
        EXPECT_EQ(Read(c.count), c.queued);
        const milliseconds took = Since(start);
        EXPECT_TRUE(LastReadResult) << "a time-out is no failure";
        EXPECT_GE(took, c.total - milliseconds(5));
        EXPECT_LT(took, c.total + milliseconds(4000));
    }
}

TEST_F(ReadTimeouts, ZeroCountReturnsAtOnceWhateverTheTimeouts)
{
    SetReadTimeouts(5000, 0, 60000);
    const auto start = Clock::now();
    DWORD got = 99;
    EXPECT_TRUE(ReadFile(Port, nullptr, 0, &got, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_LT(Since(start), milliseconds(4000));
}

TEST_F(ReadTimeouts, NeverTakesMoreThanAsked)
{
    SetReadTimeouts(50, 0, 2000);
    ASSERT_TRUE(Peer.Write("ABCDEF"));
    ASSERT_EQ(WaitForQueued(6), 6u);
    EXPECT_EQ(Read(2), "AB");
    COMSTAT stat{};
    DWORD errors = 0;
    ASSERT_TRUE(ClearCommError(Port, &errors, &stat));
    EXPECT_EQ(stat.cbInQue, 4u);
    EXPECT_EQ(Read(4), "CDEF");
}

TEST_F(ReadTimeouts, HangUpEndsTheReadBeforeItsTimeouts)
{
    SetReadTimeouts(30000, 0, 60000); // only the count could end this read in time
    ASSERT_TRUE(Peer.Write("AB"));
    ASSERT_EQ(WaitForQueued(2), 2u);
    std::thread unplug([&] {
        // Wait until the read has taken both bytes, so the hang-up cannot discard them.
        COMSTAT stat{1, 1, 1};
        DWORD errors = 0;
        const auto deadline = Clock::now() + milliseconds(5000);
        while (ClearCommError(Port, &errors, &stat) && stat.cbInQue > 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(1));
        Peer.CloseMaster();
    });
    const auto start = Clock::now();
    EXPECT_EQ(Read(10), "AB");
    EXPECT_TRUE(LastReadResult);
    EXPECT_LT(Since(start), milliseconds(15000)) << "the hang-up, not the interval, must have ended the read";
    unplug.join();

    EXPECT_EQ(Read(10), "");
    EXPECT_FALSE(LastReadResult) << "a read on a device that has gone fails when it gets nothing";
}
