/*
 * Tests the serial worker end to end through TTerminal, with the test playing the station on the
 * pseudo-terminal: port and rate, raw line settings, reopening, failed opens, backlog chunking,
 * ending and the command mailbox. A command is posted by setting the form's Command and waking the
 * worker, and Command back at 0 shows it was taken. Where the order of the worker's steps matters,
 * the test parks the worker and serves its synchronous calls one at a time without the event loop.
 */
#include <gtest/gtest.h>
#include <QDir>
#include "platform/MemoView.h"
#include "platform/SerialPort.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Terminal.h"

using namespace std::chrono_literals;

namespace {

// Posts and waits until the worker waits for its take, when it was idle.
void PostAndPark(TTerminal& t, int command)
{
    // Set before the wake, so the woken worker finds the command waiting.
    t.Form().Command = command;
    t.Worker().Wake();
    t.WorkerParked();
}

const char* const Com1At1200 = "[Config]\nCom Port=1\nBaud Rate=1200\n";

} // namespace

TEST(Worker, OpensThePortAndRateFromTheWindowAndLeavesTheLineRaw)
{
    TTerminal t;
    t.WriteSettings(Com1At1200);
    t.Start();
    ASSERT_TRUE(t.WaitForPortOpen());
    // The rate may be set after the open is seen, so the test waits for it.
    ASSERT_TRUE(WaitUntil([&] { return t.Peer().SlaveSpeed() == 1200; }));
    const termios line = t.Peer().SlaveTermios();
    // Raw line: no canonical input, echo or signal keys, no carriage-return translation or output
    // processing, eight data bits, no parity and one stop bit.
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(line.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB), 0u);

    // A carriage return from the station arrives as one, and one typed goes out unchanged.
    ASSERT_TRUE(t.Peer().Write("AB\rC"));
    ASSERT_TRUE(WaitUntil([&] { return t.Form().Display->Lines()->Get(2) == "C"; }));
    EXPECT_EQ(t.Form().Display->Lines()->Get(1), "AB");
    t.Type(QString::fromUtf8("x\r\u00e9"));
    // The é goes out as the single byte 0xE9.
    EXPECT_EQ(t.PeerReceives(3), "x\r\xe9");
}

TEST(Worker, BaudChangeAppliesToTheOpenPortAndWithoutAPortToTheNextOpen)
{
    TTerminal t;
    // Com 2 points at a path that does not exist, so selecting it fails to open.
    t.Devices().Link(2, "/nonexistent/tty");
    t.WriteSettings(Com1At1200);
    t.Start();
    ASSERT_TRUE(t.WaitForPortOpen());
    t.Form().BaudRadio->SetItemIndex(1);   // 2400, as the operator's click
    EXPECT_TRUE(WaitUntil([&] { return t.Peer().SlaveSpeed() == 2400; }));

    t.Form().SerialList->SetItemIndex(1);  // Com 2: no such device
    t.Form().SerialListChange(nullptr);
    ASSERT_TRUE(WaitUntil([&] { return t.Boxes().size() == 1; }));
    // Only the peer's own descriptor is left: the failed change closed the old port.
    EXPECT_EQ(t.OpenDescriptorsOnPeer(), 1);
    t.Form().BaudRadio->SetItemIndex(2);   // 9600 while no port is open
    // The command is taken without a port, and the rate is kept for the next open.
    ASSERT_TRUE(WaitUntil([&] { return t.Form().Command == 0; }));
    t.Form().SerialList->SetItemIndex(0);
    t.Form().SerialListChange(nullptr);
    ASSERT_TRUE(t.WaitForPortOpen());
    // The 9600 chosen while no port was open is applied by this open.
    EXPECT_TRUE(WaitUntil([&] { return t.Peer().SlaveSpeed() == 9600; }));
}

TEST(Worker, PortChangeReopensAndDiscardsWhatWasNotRead)
{
    TTerminal t;
    t.WriteSettings(Com1At1200);
    t.Start();
    ASSERT_TRUE(t.WaitForPortOpen());
    ASSERT_TRUE(t.Peer().Write("first\r"));
    ASSERT_TRUE(WaitUntil([&] { return t.Form().LineNo == 2; }));

    t.Form().SerialList->SetItemIndex(0);
    PostAndPark(t, 4);                     // the worker now waits for its take
    ASSERT_TRUE(t.Peer().Write("lost"));
    // Four unread bytes wait because the parked worker is not reading.
    ASSERT_TRUE(PollUntil([&] { return t.QueuedOnPort() == 4; }, 5s));
    while (t.Form().Command != 0)
        ASSERT_TRUE(TTerminal::ServeOneCall());       // up to the take: close, reopen, purge
    // "lost" is gone from the queue and, as the final text shows, never reached the display.
    ASSERT_TRUE(WaitUntil([&] { return t.QueuedOnPort() == 0; }));
    ASSERT_TRUE(t.Peer().Write("kept\r"));
    ASSERT_TRUE(WaitUntil([&] { return t.Form().Display->Lines()->Get(2) == "kept"; }));
    EXPECT_EQ(t.DisplayText(), "|first|kept|");
}

// One failed start: the settings file, whether the test opens COM1 first, and the text its box
// must show.
struct FailedOpenCase {
    const char* name;
    friend void PrintTo(const FailedOpenCase& c, std::ostream* os) { *os << c.name; }
    const char* settings;
    bool holdPort;
    const char* message;
};

class WorkerFailedOpen : public testing::TestWithParam<FailedOpenCase> {};

TEST_P(WorkerFailedOpen, ShowsOneBoxAndRunsWithoutAPortUntilTheNextPortChange)
{
    const FailedOpenCase& c = GetParam();
    TTerminal t;
    t.Devices().Link(2, "/nonexistent/tty");
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (c.holdPort) {
        // Share mode 0 asks for COM1 for this handle alone, so the worker's own open finds the
        // device busy.
        holder = CreateFileW(u"\\\\.\\COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    }
    t.WriteSettings(c.settings);
    t.Start();
    ASSERT_TRUE(WaitUntil([&] { return t.Boxes().size() == 1; }));
    EXPECT_EQ(t.Boxes()[0].Text, QString::fromUtf8(c.message));
    EXPECT_EQ(t.Boxes()[0].Icon, QMessageBox::NoIcon);
    EXPECT_EQ(t.Boxes()[0].Buttons, std::vector<QMessageBox::StandardButton>{QMessageBox::Ok});

    // Without a port a key and a log-on are taken and send nothing.
    t.Type("k");
    ASSERT_TRUE(WaitUntil([&] { return t.Form().Command == 0; }));
    t.Form().LogBtn->Click();
    ASSERT_TRUE(WaitUntil([&] { return t.Form().Command == 0; }));
    if (holder != INVALID_HANDLE_VALUE) {
        COMSTAT stat{};
        DWORD errors = 0;
        EXPECT_TRUE(ClearCommError(holder, &errors, &stat)); // the holder keeps working
        CloseHandle(holder);
    }
    EXPECT_EQ(t.PeerReceives(1, 300ms), "");
    // The log-on without a port leaves Label1 hidden.
    EXPECT_FALSE(t.Form().Label1->Visible());

    // A port change that fails again shows its own box; the next one opens.
    t.Form().SerialList->SetItemIndex(1);
    t.Form().SerialListChange(nullptr);
    ASSERT_TRUE(WaitUntil([&] { return t.Boxes().size() == 2; }));
    EXPECT_EQ(t.Boxes()[1].Text, "Cannot open serial port: Error 2 No such file or directory");
    t.Form().SerialList->SetItemIndex(0);
    t.Form().SerialListChange(nullptr);
    ASSERT_TRUE(t.WaitForPortOpen());
    t.Type("k");
    // After the reopen, a typed key reaches the peer again.
    EXPECT_EQ(t.PeerReceives(1), "k");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerFailedOpen,
    testing::Values(
        FailedOpenCase{"Com0", "[Config]\nCom Port=0\n", false,
                       "Cannot open serial port: Error 2 No such file or directory"},
        FailedOpenCase{"MissingDevice", "[Config]\nCom Port=2\n", false,
                       "Cannot open serial port: Error 2 No such file or directory"},
        FailedOpenCase{"HeldByAnother", "[Config]\nCom Port=1\n", true,
                       "Cannot open serial port: Error 16 Device or resource busy"}),
    [](const testing::TestParamInfo<FailedOpenCase>& info) { return info.param.name; });

TEST(Worker, HandsOnAQueuedBacklogInChunksOfTheBufferLessOne)
{
    TTerminal t;
    t.WriteSettings(Com1At1200);
    t.Start();
    ASSERT_TRUE(t.WaitForPortOpen());
    ASSERT_TRUE(WaitUntil([&] { return t.Peer().SlaveSpeed() == 1200; }));

    // 300 bytes make more than two chunks: 127 + 127 + 46.
    std::string backlog;
    for (int i = 0; i < 300; ++i)
        backlog += char('a' + i % 26);
    // Command 0 only wakes the worker, which parks before reading, so the whole backlog can be
    // queued before any read.
    PostAndPark(t, 0);
    ASSERT_TRUE(t.Peer().Write(backlog));
    // The backlog is all queued before the first serve.
    ASSERT_TRUE(PollUntil([&] { return t.QueuedOnPort() == 300; }, 5s));

    // One call at a time: every ShowRx adds its chunk to display line 1.
    std::vector<int> chunks;
    int shown = 0;
    while (shown < 300 && TTerminal::ServeOneCall()) {
        const int now = int(t.Form().Display->Lines()->Get(1).size());
        if (now != shown)
            chunks.push_back(now - shown);
        shown = now;
    }
    EXPECT_EQ(chunks, (std::vector<int>{127, 127, 46}));
    EXPECT_EQ(t.Form().Display->Lines()->Get(1), QString::fromStdString(backlog));
}

TEST(Worker, TerminateDuringAPassFinishesItThenClosesThePort)
{
    TTerminal t;
    t.WriteSettings(Com1At1200);
    t.Start();
    ASSERT_TRUE(t.WaitForPortOpen());
    // Terminate from inside the pass's ShowRx: the display changes while the worker waits in it.
    QObject::connect(qobject_cast<MemoView*>(t.Form().Display->Widget()), &MemoView::textChanged,
                     [&t] { t.Worker().Terminate(); });
    ASSERT_TRUE(t.Peer().Write("bye"));
    ASSERT_TRUE(WaitUntil([&] { return t.Worker().Finished(); }));
    EXPECT_EQ(t.Form().Display->Lines()->Get(1), "bye");   // the pass ran to its end
    EXPECT_EQ(t.OpenDescriptorsOnPeer(), 1);                 // and the port was closed
}

TEST(Worker, TerminateDuringTheFirstOpenRunsNoPass)
{
    TTerminal t;
    t.WriteSettings(Com1At1200);
    t.Start();
    WideChar key = 'z';
    t.Form().DisplayKeyPress(nullptr, key);    // posted before the worker's first take
    t.Worker().Terminate();                    // before GetParams has even been served
    ASSERT_TRUE(WaitUntil([&] { return t.Worker().Finished(); }));
    EXPECT_EQ(t.Form().Command, 1);            // never taken
    // Only the peer's own descriptor is left: the worker holds no port open when it ends.
    EXPECT_EQ(t.OpenDescriptorsOnPeer(), 1);
    EXPECT_EQ(t.PeerReceives(1, 200ms), "");
}

TEST(Worker, MailboxCarriesTwoKeysTypedBeforeATakeAndRunsEveryCommandOnce)
{
    TTerminal t;
    t.WriteSettings(Com1At1200);
    t.Start();
    ASSERT_TRUE(t.WaitForPortOpen());
    WideChar first = 'a', second = 'b';
    t.Form().DisplayKeyPress(nullptr, first);
    t.Form().DisplayKeyPress(nullptr, second);  // goes after the first, which is still pending
    // DisplayKeyPress sets the passed key to 0 once it has posted it.
    EXPECT_EQ(first, 0);
    // Both keys arrive, the second after the first.
    EXPECT_EQ(t.PeerReceives(2), "ab");
    EXPECT_EQ(t.PeerReceives(1, 300ms), "");  // taken once, never again
}
