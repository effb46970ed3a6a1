/*
 * Checks that the serial port layer turns DCB settings into termios flags and a line rate, and
 * reports them back unchanged. The fixture's Port is one end of a pseudo-terminal, and Peer
 * observes the slave terminal from the other end. Tests set a DCB with SetCommState, then compare
 * Peer's view of the terminal with a fresh GetCommState. Frames pairs each
 * data-bits/parity/stop-bits triple with its termios bits; it serves both the pure
 * FrameFlags/FrameFromFlags round trip and the live test. The last test sends all 256 byte values
 * each way to prove that no line discipline remains.
 */
#include "platform/FrameBits.h"
#include "platform/SerialPort.h"
#include "tests/support/LineRateProbe.h"
#include "tests/support/PortOnPty.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr auto Patience = std::chrono::milliseconds(5000);

// Builds the 256 byte values 0x00 through 0xFF in order, so any byte that is dropped, translated
// or added shows up as a mismatch at its own position.
std::string AllByteValues()
{
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes += char(value);
    return bytes;
}

// No line discipline left between the port and the wire.
void ExpectRaw(const termios& line)
{
    // Canonical mode, echo and signal characters would hold back, repeat or swallow bytes, so each
    // of them must be off.
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
    // Translation of CR and NL, stripping of the eighth bit, software flow control and parity
    // marking would each alter received bytes.
    EXPECT_EQ(line.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | PARMRK), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    // CREAD must be on for any byte to be received, and CLOCAL so that the line ignores modem
    // control lines.
    EXPECT_EQ(line.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
}

} // namespace

using LineSettings = PortOnPty;

TEST_F(LineSettings, OpenAloneLeavesNoLineDiscipline)
{
    // A fresh terminal echoes and has XON/XOFF on; a port must not, or 0x11/0x13 from the station would vanish.
    TPtyPeer fresh(Devices, 8);
    // Checking the untouched terminal first proves that it starts with IXON set, so the later
    // ExpectRaw result can only come from the open.
    ASSERT_NE(fresh.SlaveTermios().c_iflag & IXON, 0u);
    HANDLE port = CreateFileW(PortName(8).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    // The open alone, with no SetCommState call, must clear the discipline, and GetCommState must
    // agree by reporting no software flow control.
    ExpectRaw(fresh.SlaveTermios());
    DCB dcb;
    ASSERT_TRUE(GetCommState(port, &dcb));
    EXPECT_EQ(dcb.fOutX, 0u);
    EXPECT_EQ(dcb.fInX, 0u);
    CloseHandle(port);
}

TEST_F(LineSettings, StandardRatesLeaveTheLineRawAtThatRate)
{
    // Each rate must reach the line as the same number and read back from GetCommState, for the
    // classic rates and for 115200.
    for (DWORD rate : {1200u, 2400u, 4800u, 9600u, 115200u}) {
        SCOPED_TRACE(rate);
        DCB dcb;
        ASSERT_TRUE(GetCommState(Port, &dcb));
        dcb.BaudRate = rate;
        dcb.fDtrControl = DTR_CONTROL_ENABLE; // a pseudo-terminal has no modem lines: refused without a failure
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        EXPECT_TRUE(SetCommState(Port, &dcb));
        const termios line = Peer.SlaveTermios();
        ExpectRaw(line);
        // Only the rate changes in the DCB, so the frame on the line stays at eight data bits.
        EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(Peer.SlaveSpeed(), rate);
        DCB back;
        ASSERT_TRUE(GetCommState(Port, &back));
        EXPECT_EQ(back.BaudRate, rate);
        // GetCommState fills in DCBlength and fBinary itself on the way back.
        EXPECT_EQ(back.DCBlength, sizeof(DCB));
        EXPECT_EQ(back.fBinary, 1u);
    }
}

TEST_F(LineSettings, UnusualRateGoesThroughTermios2)
{
    // A rate with no B constant may be refused by a pseudo-terminal, so the kernel is probed first
    // and the expected result of SetCommState follows from that probe.
    const bool kernelTakesIt = PseudoTerminalKeepsRate(31250);
    DCB dcb;
    ASSERT_TRUE(GetCommState(Port, &dcb));
    dcb.BaudRate = 31250;
    EXPECT_EQ(SetCommState(Port, &dcb), kernelTakesIt ? TRUE : FALSE);
    DCB back;
    ASSERT_TRUE(GetCommState(Port, &back));
    if (kernelTakesIt) {
        EXPECT_EQ(Peer.SlaveSpeed(), 31250u);
    } else {
        // A refused rate fails with the errno value EINVAL as the last error.
        EXPECT_EQ(GetLastError(), DWORD(EINVAL));
    }
    EXPECT_EQ(back.BaudRate, Peer.SlaveSpeed()) << "the settings report the rate the line really runs at";
    ExpectRaw(Peer.SlaveTermios());

    dcb.BaudRate = 4800; // back to a B constant from a custom rate
    EXPECT_TRUE(SetCommState(Port, &dcb));
    // Reading 4800 from the line shows that the switch back dropped the custom rate.
    EXPECT_EQ(Peer.SlaveSpeed(), 4800u);
    ASSERT_TRUE(GetCommState(Port, &back));
    EXPECT_EQ(back.BaudRate, 4800u);
}

TEST(DcbLayout, ModemLineControlsSitWhereTheWindowsRecordHasThem)
{
    DCB dcb{};
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    DWORD flags = 0;
    // The DWORD after BaudRate holds the packed bit fields: fDtrControl takes bits 4 and 5 and
    // fRtsControl bits 12 and 13, so both set to ENABLE (1) give 0x10 + 0x1000 = 0x1010.
    std::memcpy(&flags, reinterpret_cast<const char*>(&dcb) + offsetof(DCB, BaudRate) + sizeof(DWORD), sizeof flags);
    EXPECT_EQ(flags, 0x1010u);
    // DCBlength, BaudRate and the flags word take 12 bytes, then wReserved, XonLim and XoffLim
    // take two each, which puts ByteSize at 18; Parity and StopBits follow, so XonChar sits at 21.
    EXPECT_EQ(offsetof(DCB, ByteSize), 18u);
    EXPECT_EQ(offsetof(DCB, XonChar), 21u);
}

namespace {
// Each row pairs a DCB frame with the termios bits that express it. Mark and space parity both
// need CMSPAR, and PARODD tells mark from space. The 5-bit row encodes ONE5STOPBITS as CSTOPB.
const struct {
    BYTE byteSize, parity, stopBits;
    tcflag_t bits;
} Frames[] = {
    {8, NOPARITY, ONESTOPBIT, CS8},
    {8, NOPARITY, TWOSTOPBITS, CS8 | CSTOPB},
    {7, EVENPARITY, ONESTOPBIT, CS7 | PARENB},
    {8, ODDPARITY, TWOSTOPBITS, CS8 | PARENB | PARODD | CSTOPB},
    {7, MARKPARITY, ONESTOPBIT, CS7 | PARENB | PARODD | CMSPAR},
    {6, SPACEPARITY, TWOSTOPBITS, CS6 | PARENB | CMSPAR | CSTOPB},
    {5, NOPARITY, ONE5STOPBITS, CS5 | CSTOPB},
};
} // namespace

TEST(FrameBits, EachFrameHasItsOwnFlagsBothWays)
{
    for (const auto& f : Frames) {
        SCOPED_TRACE(testing::Message() << int(f.byteSize) << "/" << int(f.parity) << "/" << int(f.stopBits));
        EXPECT_EQ(FrameFlags(f.byteSize, f.parity, f.stopBits), f.bits);
        // The outputs start at values that no row expects in that position, so a field that
        // FrameFromFlags leaves unset fails the check.
        BYTE byteSize = 0, parity = 0xFF, stopBits = 0xFF;
        // CREAD, CLOCAL and a rate are added to show that bits outside the frame do not change the
        // decoded frame.
        FrameFromFlags(f.bits | CREAD | CLOCAL | B9600, &byteSize, &parity, &stopBits);
        EXPECT_EQ(byteSize, f.byteSize);
        EXPECT_EQ(parity, f.parity);
        EXPECT_EQ(stopBits, f.stopBits);
    }
}

// A pseudo-terminal takes only some frames (recent kernels quietly keep it at 8 data bits without parity);
// whatever it does, the call's result, the line and the settings read back must agree.
TEST_F(LineSettings, FrameIsAppliedOrRefusedButNeverMisreported)
{
    for (const auto& f : Frames) {
        SCOPED_TRACE(testing::Message() << int(f.byteSize) << "/" << int(f.parity) << "/" << int(f.stopBits));
        DCB dcb;
        ASSERT_TRUE(GetCommState(Port, &dcb));
        dcb.ByteSize = f.byteSize;
        dcb.Parity = f.parity;
        dcb.StopBits = f.stopBits;
        const BOOL taken = SetCommState(Port, &dcb);
        // Masking with FrameMask limits the comparison to the frame bits of the line.
        const tcflag_t onLine = Peer.SlaveTermios().c_cflag & FrameMask;
        if (taken)
            EXPECT_EQ(onLine, f.bits);
        else
            EXPECT_EQ(GetLastError(), DWORD(EINVAL));
        DCB back;
        ASSERT_TRUE(GetCommState(Port, &back));
        BYTE byteSize = 0, parity = 0, stopBits = 0; // stray PARODD/CMSPAR without PARENB mean no parity
        // Whether the call was taken or refused, the frame reported back must be what the line
        // actually holds, decoded the same way.
        FrameFromFlags(onLine, &byteSize, &parity, &stopBits);
        EXPECT_EQ(back.ByteSize, byteSize);
        EXPECT_EQ(back.Parity, parity);
        EXPECT_EQ(back.StopBits, stopBits);
        // A frame change, whether taken or refused, must leave the rate at 9600.
        EXPECT_EQ(Peer.SlaveSpeed(), 9600u);
        ExpectRaw(Peer.SlaveTermios());
    }
}

TEST_F(LineSettings, FlowControlFlagsReachTheLine)
{
    DCB dcb;
    ASSERT_TRUE(GetCommState(Port, &dcb));
    dcb.fOutxCtsFlow = 1;
    dcb.fOutX = 1;
    dcb.fInX = 1;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    ASSERT_TRUE(SetCommState(Port, &dcb));
    const termios line = Peer.SlaveTermios();
    // CTS output flow maps to CRTSCTS, and fOutX and fInX map to IXON and IXOFF.
    EXPECT_NE(line.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    DCB back;
    ASSERT_TRUE(GetCommState(Port, &back));
    EXPECT_EQ(back.fOutxCtsFlow, 1u);
    EXPECT_EQ(back.fOutX, 1u);
    EXPECT_EQ(back.fInX, 1u);

    // Turning the three off again must restore a fully raw line, hardware flow control included.
    dcb.fOutxCtsFlow = dcb.fOutX = dcb.fInX = 0;
    ASSERT_TRUE(SetCommState(Port, &dcb));
    ExpectRaw(Peer.SlaveTermios());
    EXPECT_EQ(Peer.SlaveTermios().c_cflag & CRTSCTS, 0u);
}

TEST_F(LineSettings, InvalidSettingsChangeNothing)
{
    DCB good;
    ASSERT_TRUE(GetCommState(Port, &good));
    const termios before = Peer.SlaveTermios();
    // Copies the valid DCB and applies one change, so each bad entry differs from a working state
    // in a single field.
    const auto with = [&](auto change) {
        DCB dcb = good;
        change(dcb);
        return dcb;
    };
    // Rate zero, sizes outside five to eight bits, and parity and stop-bit codes past SPACEPARITY
    // and TWOSTOPBITS are each invalid on their own.
    DCB bad[] = {
        with([](DCB& d) { d.BaudRate = 0; }),  with([](DCB& d) { d.ByteSize = 4; }),
        with([](DCB& d) { d.ByteSize = 9; }),  with([](DCB& d) { d.Parity = 5; }),
        with([](DCB& d) { d.StopBits = 3; }),
    };
    for (DCB& dcb : bad) {
        EXPECT_FALSE(SetCommState(Port, &dcb));
        EXPECT_EQ(GetLastError(), DWORD(EINVAL));
        const termios after = Peer.SlaveTermios();
        // A refused call must leave no partial change, so the control flags and rate are compared
        // with the state from before any attempt.
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        EXPECT_EQ(Peer.SlaveSpeed(), 9600u);
    }
    // A null DCB must make both calls return FALSE.
    EXPECT_FALSE(SetCommState(Port, nullptr));
    EXPECT_FALSE(GetCommState(Port, nullptr));
}

TEST_F(LineSettings, EveryByteValueCrossesUnchangedBothWays)
{
    const std::string all = AllByteValues();
    // An interval of 1000 ms and a 5000 ms total bound the 256-byte read, so a lost byte fails the
    // test instead of hanging it.
    SetReadTimeouts(1000, 0, 5000);

    ASSERT_TRUE(Peer.Write(all));
    EXPECT_EQ(Read(256), all) << "carriage returns, XON/XOFF and control characters must arrive as sent";

    // With XON/XOFF left on, the 0x13 just received would stop the port's output and the write below would hang.
    ASSERT_EQ(Peer.SlaveTermios().c_iflag & (IXON | IXOFF), 0u);
    // The reverse direction checks output processing and echo on the port's side.
    ASSERT_TRUE(Write(all));
    EXPECT_EQ(Peer.ReadExactly(256, Patience), all) << "no output processing (e.g. LF to CR LF)";
    // After the 256 bytes, 100 ms of silence shows that the terminal did not echo what the port
    // received.
    EXPECT_EQ(Peer.ReadAvailable(std::chrono::milliseconds(100)), "") << "no echo of what the port received";
}
