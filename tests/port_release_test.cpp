#include <gtest/gtest.h>
#include <memory>
#include <sys/ioctl.h>
#include <vector>
#include "platform/PortRelease.h"
#include "platform/SerialPort.h"
#include "tests/support/PtyPeer.h"

// The end-time release of the exclusive flag that our opens set, with more ports open than its
// table holds: every open still works, the table never overflows, and a close frees its place.
namespace {

HANDLE Open(unsigned n)
{
    return CreateFileW(PortName(n).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

} // namespace

TEST(PortRelease, ClearsTheFlagsOfTheTablesPortsAndCloseStillClearsThoseBeyondIt)
{
    constexpr unsigned Ports = ExclusivePortSlots + 4;
    TDeviceDirectory devices;
    std::vector<std::unique_ptr<TPtyPeer>> peers;
    for (unsigned n = 1; n <= Ports; ++n)
        peers.push_back(std::make_unique<TPtyPeer>(devices, n));

    // The second round finds the places that the first round's closes gave back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<HANDLE> ports;
        for (unsigned n = 1; n <= Ports; ++n) {
            ports.push_back(Open(n));
            ASSERT_NE(ports.back(), INVALID_HANDLE_VALUE) << "COM" << n << ", error " << GetLastError();
            EXPECT_EQ(peers[n - 1]->SlaveExclusiveFlag(), 1);
        }

        ReleaseExclusivePorts();
        for (unsigned i = 0; i < Ports; ++i)
            EXPECT_EQ(peers[i]->SlaveExclusiveFlag(), i < ExclusivePortSlots ? 0 : 1) << "COM" << i + 1;
        ReleaseExclusivePorts();   // nothing left in the table: the flags beyond it stay as they are
        EXPECT_EQ(peers[Ports - 1]->SlaveExclusiveFlag(), 1);

        // A released port goes on carrying bytes; its close still succeeds.
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(ports[0], "x", 1, &written, nullptr));
        EXPECT_EQ(peers[0]->ReadExactly(1, std::chrono::seconds(5)), "x");
        for (unsigned i = 0; i < Ports; ++i) {
            EXPECT_TRUE(CloseHandle(ports[i]));
            EXPECT_EQ(peers[i]->SlaveExclusiveFlag(), 0) << "COM" << i + 1;
        }
    }
}

// A port whose flag someone else set is not ours to release.
TEST(PortRelease, LeavesAFlagThatAnotherHolderSet)
{
    TDeviceDirectory devices;
    TPtyPeer peer(devices, 1);
    ASSERT_EQ(ioctl(peer.SlaveFd(), TIOCEXCL), 0);
    HANDLE port = Open(1);
    if (port == INVALID_HANDLE_VALUE) {
        EXPECT_EQ(GetLastError(), DWORD(EBUSY)) << "a normal user is refused";
        return;
    }
    ReleaseExclusivePorts();   // root is let through: the open found the flag set and did not take it
    EXPECT_EQ(peer.SlaveExclusiveFlag(), 1);
    CloseHandle(port);
    EXPECT_EQ(peer.SlaveExclusiveFlag(), 1);
}
