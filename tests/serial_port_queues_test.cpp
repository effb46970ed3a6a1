/*
 * Tests the port's input and output queues on a pseudo-terminal. It covers the counts from
 * ClearCommError, PurgeComm, behaviour after the peer hangs up, and a write larger than the
 * terminal holds. WaitForQueued from the PortOnPty fixture returns the input count the port
 * reports. Counts are compared only once the peer's bytes are known to be queued.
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
} // namespace

using PortQueues = PortOnPty;

TEST_F(PortQueues, ClearCommErrorCountsWhatIsQueued)
{
    // The records start filled with 7s, so a call that did not write them would fail the zero
    // checks; the fields are Flags, cbInQue and cbOutQue, in that order.
    COMSTAT stat{7, 7, 7};
    DWORD errors = 7;
    ASSERT_TRUE(ClearCommError(Port, &errors, &stat));
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(stat.Flags, 0u);
    EXPECT_EQ(stat.cbInQue, 0u);

    ASSERT_TRUE(Peer.Write("0123456789"));
    EXPECT_EQ(WaitForQueued(10), 10u);
    SetReadTimeouts(0, 0, 2000);
    EXPECT_EQ(Read(4), "0123");
    ASSERT_TRUE(ClearCommError(Port, &errors, &stat));
    // Reading 4 of the 10 queued bytes leaves 6 counted.
    EXPECT_EQ(stat.cbInQue, 6u);
    EXPECT_TRUE(ClearCommError(Port, nullptr, nullptr)) << "both records are optional";
}

TEST_F(PortQueues, DeviceThatHasGoneFailsAndLeavesTheRecordAlone)
{
    ASSERT_TRUE(Peer.Write("abc"));
    ASSERT_EQ(WaitForQueued(3), 3u);
    Peer.CloseMaster();

    // A distinct value in each field shows that a failed call leaves every field as it was.
    COMSTAT stat{11, 22, 33};
    DWORD errors = 44;
    EXPECT_FALSE(ClearCommError(Port, &errors, &stat));
    EXPECT_EQ(stat.Flags, 11u);
    EXPECT_EQ(stat.cbInQue, 22u);
    EXPECT_EQ(stat.cbOutQue, 33u);
    EXPECT_EQ(errors, 44u);

    TWakeEvent wake;
    const auto start = Clock::now();
    // A hung-up peer must end the wait at once, inside the 5000 ms checked below, and not after
    // its 20000 ms or infinite time-out.
    EXPECT_EQ(WaitForPortInput(Port, wake, 20000), TPortWait::HungUp);
    EXPECT_EQ(WaitForPortInput(Port, wake, INFINITE), TPortWait::HungUp) << "and again, at once, every time";
    EXPECT_LT(Clock::now() - start, milliseconds(5000));

    DWORD written = 5;
    EXPECT_FALSE(WriteFile(Port, "x", 1, &written, nullptr));
    // A failed write reports no bytes written, overwriting the 5 passed in.
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(CloseHandle(Port));
    // The handle is closed here, so the member is marked as holding none.
    Port = INVALID_HANDLE_VALUE;
}

TEST_F(PortQueues, PurgeDiscardsUnreadInput)
{
    ASSERT_TRUE(Peer.Write("stale bytes"));
    ASSERT_EQ(WaitForQueued(11), 11u);
    EXPECT_TRUE(PurgeComm(Port, PURGE_TXCLEAR | PURGE_RXCLEAR));
    COMSTAT stat{};
    DWORD errors = 0;
    ASSERT_TRUE(ClearCommError(Port, &errors, &stat));
    EXPECT_EQ(stat.cbInQue, 0u);

    // Bytes sent after the purge still arrive whole, so the purge leaves the port usable.
    ASSERT_TRUE(Peer.Write("fresh"));
    SetReadTimeouts(50, 0, 2000);
    EXPECT_EQ(Read(20), "fresh");
}

TEST_F(PortQueues, PurgeOfOutputAloneKeepsInput)
{
    ASSERT_TRUE(Peer.Write("keep"));
    ASSERT_EQ(WaitForQueued(4), 4u);
    // Clearing and aborting output alone must leave the 4 queued input bytes in place.
    EXPECT_TRUE(PurgeComm(Port, PURGE_TXCLEAR | PURGE_TXABORT));
    EXPECT_EQ(WaitForQueued(4), 4u);
}

TEST_F(PortQueues, LargeWriteArrivesWholeAndInOrderWhileThePeerCatchesUp)
{
    // Far more than a pseudo-terminal buffers: the write must block and go on as the peer reads.
    std::string payload;
    for (int i = 0; i < 256 * 1024; ++i)
        payload += char((i * 7 + i / 256) & 0xFF);
    BOOL ok = FALSE;
    std::thread writer([&] { ok = Write(payload); });
    const std::string received = Peer.ReadExactly(payload.size(), milliseconds(30000));
    writer.join();
    EXPECT_TRUE(ok);
    ASSERT_EQ(received.size(), payload.size());
    // Compared as one bool, so that a failure does not print both 256 KiB strings.
    EXPECT_TRUE(received == payload);
}
