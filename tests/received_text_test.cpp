/*
 * Tests how TMainForm shows text received from the port. DisplayRx ends a line at each carriage
 * return, drops zero bytes, converts other bytes from the ANSI code page, and keeps LineNo on the
 * line being filled. Window builds the form from its resource and feeds bytes directly, while one
 * test runs a full TTerminal over a pseudo-terminal. Other tests cover operator edits and clears
 * in between, the caret's place, and scrolling after a burst.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <random>
#include <thread>
#include "platform/AnsiCodePage.h"
#include "platform/MemoView.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Terminal.h"

namespace {

// The window from its description alone: no settings file, no worker.
struct Window {
    Window() : Form(new TMainForm(nullptr)) { LoadFormResource(*Form); }
    ~Window() { delete Form; }
    void Receive(const std::string& bytes)
    {
        Form->DisplayRx(reinterpret_cast<const std::uint8_t*>(bytes.data()), int(bytes.size()));
    }
    std::vector<UnicodeString> Lines() const
    {
        std::vector<UnicodeString> all;
        // Lines reads up to LastIndex, so an empty last line is included in the result.
        for (int i = 0; i <= Form->Display->Lines()->LastIndex(); ++i)
            all.push_back(Form->Display->Lines()->Get(i));
        return all;
    }
    MemoView* View() const { return qobject_cast<MemoView*>(Form->Display->Widget()); }
    TMainForm* Form;
};

using namespace std::string_literals;

struct DisplayCase {
    const char* name;
    std::vector<std::string> reads;
    std::vector<UnicodeString> lines;   // every line, the empty last one included
    // LineNo after the reads, which is the index of the line still being filled.
    int lineNo;
    // Lines()->Count() is one less than lines.size() exactly when the last line is empty; e.g.
    // "AB\r" gives three lines but a count of 2.
    int count;
    friend void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }
};

class ReceivedText : public testing::TestWithParam<DisplayCase> {};

} // namespace

TEST_P(ReceivedText, ShowsEachReadLineByLine)
{
    const DisplayCase& c = GetParam();
    Window w;
    for (const std::string& read : c.reads)
        w.Receive(read);
    EXPECT_EQ(w.Lines(), c.lines);
    EXPECT_EQ(w.Form->LineNo, c.lineNo);
    EXPECT_EQ(w.Form->Display->Lines()->Count(), c.count);
    EXPECT_EQ(w.Form->LineBuf[0], 0);
}

// Longest is 127 bytes, the largest single read these cases feed; the burst test uses it as its
// chunk size too.
const std::string Longest(127, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ReceivedText,
    testing::Values(
        DisplayCase{"LineAfterStart", {"AB\r"}, {"", "AB", ""}, 2, 2},
        DisplayCase{"LineOverTwoReads", {"AB", "CD\r"}, {"", "ABCD", ""}, 2, 2},
        DisplayCase{"CarriageReturnLineFeed", {"AB\r\nCD"}, {"", "AB", "\nCD"}, 2, 3},
        DisplayCase{"TwoCarriageReturns", {"\r\r"}, {"", "", "", ""}, 3, 3},
        DisplayCase{"OnlyAZeroByte", {"\0"s}, {"", ""}, 1, 1},
        DisplayCase{"ZeroByteFirst", {"\0AB"s}, {"", "AB"}, 1, 2},
        DisplayCase{"ZeroByteInTheMiddle", {"A\0B\r"s, "C\0"s}, {"", "AB", "C"}, 2, 3},
        DisplayCase{"LargestReadWithoutCarriageReturn", {Longest}, {"", QString::fromStdString(Longest)}, 1, 2},
        DisplayCase{"CodePage", {"\x80\x81\x9F\xE9"}, {"", QString::fromUtf8("\u20AC\u0081\u0178\u00E9")}, 1, 2},
        DisplayCase{"OtherControlsStayInTheLine", {"a\tb\bc\x1b"}, {"", "a\tb\bc\x1b"}, 1, 2}),
    [](const testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

TEST(ReceivedText, DisplayEmptiedByTheOperatorShowsTextAtTheEndInsteadOfLosingIt)
{
    Window w;
    w.Receive("1\r2\r3\r4\r");
    ASSERT_EQ(w.Form->LineNo, 5);
    w.View()->SelectAll();
    w.View()->DeleteSelection();   // as the operator's select-all and Delete
    w.Receive("XY\r");
    // Emptying the display leaves LineNo 5 past its end. The form writes at the end instead, so XY
    // appears as if received from the start, and LineNo becomes 2.
    EXPECT_EQ(w.Lines(), (std::vector<UnicodeString>{"", "XY", ""}));
    EXPECT_EQ(w.Form->LineNo, 2);
}

TEST(ReceivedText, LinesRemovedAtTheEndMoveTheTextToTheLastLine)
{
    Window w;
    w.Receive("a\rb\rc");
    w.View()->Select(w.View()->Text().End(), {1, 1});
    w.View()->DeleteSelection();   // "c" and the line before it are gone
    w.Receive("d\r");
    EXPECT_EQ(w.Lines(), (std::vector<UnicodeString>{"", "ad", ""}));
}

TEST(ReceivedText, TextPastedAfterClearWindowIsContinued)
{
    Window w;
    w.Receive("old\r");
    w.Form->ClearBtnClick(nullptr);
    QApplication::clipboard()->setText("pasted");
    w.View()->Paste();
    w.Receive("AB\r");
    EXPECT_EQ(w.Lines(), (std::vector<UnicodeString>{"pastedAB", ""}));
    EXPECT_EQ(w.Form->LineNo, 1);
}

TEST(ReceivedText, ClearWindowEmptiesResetsAndFocusesTheDisplay)
{
    Window w;
    w.Receive("one\rtwo");
    w.Form->StaTxt->SetFocus();
    w.Form->ClearBtnClick(nullptr);
    EXPECT_EQ(w.Form->Display->Lines()->Count(), 0);
    EXPECT_EQ(w.Form->LineNo, 0);
    EXPECT_EQ(w.Form->LineBuf[0], 0);
    // Focus is awaited rather than checked at once, since it may only arrive after events are
    // processed.
    EXPECT_TRUE(WaitUntil([&] { return w.Form->Display->Focused(); }));
    w.Receive("A\r");
    EXPECT_EQ(w.Lines(), (std::vector<UnicodeString>{"", "A", ""}));
}

TEST(ReceivedText, CaretStandsAfterTheNewestText)
{
    Window w;
    w.Receive("AB\r");
    EXPECT_EQ(w.View()->Caret(), (MemoPosition{2, 0}));
    w.Receive("CD");
    EXPECT_EQ(w.View()->Caret(), (MemoPosition{2, 2}));
    EXPECT_FALSE(w.View()->HasSelection());
}

TEST(ReceivedText, AMegabyteFromThePortArrivesExactly)
{
    // Mixed line lengths, zero bytes, CR LF pairs and bytes above 0x7F.
    std::mt19937 random(12345);
    std::string stream;
    // The generator is seeded, so every run sends the same megabyte: about 2% zero bytes and 2%
    // bytes above 0x7F, each line ending in CR or CR LF.
    while (stream.size() < (1u << 20)) {
        const int length = int(random() % 200);
        for (int i = 0; i < length; ++i) {
            const unsigned pick = random() % 100;
            stream += pick < 2 ? '\0' : pick < 4 ? char(0x80 + random() % 128) : char(0x20 + random() % 95);
        }
        stream += random() % 3 == 0 ? "\r\n" : "\r";
    }
    stream += "tail";

    std::vector<UnicodeString> expected{""};
    std::string line;
    for (const char byte : stream) {
        if (byte == '\0')
            continue;
        if (byte == '\r') {
            expected.push_back(AnsiToUnicode(line.data(), int(line.size())));
            line.clear();
        } else {
            line += byte;
        }
    }
    expected.push_back(AnsiToUnicode(line.data(), int(line.size())));

    TTerminal t;
    t.Start();
    ASSERT_TRUE(t.WaitForPortOpen());
    std::thread writer([&] { t.Peer().Write(stream, std::chrono::seconds(60)); });
    const bool complete = WaitUntil(
        [&] {
            // Completion means LineNo has reached the last expected line and that line holds the
            // tail; every earlier line is compared after the wait.
            return t.Form().LineNo == int(expected.size()) - 1
                   && t.Form().Display->Lines()->Get(t.Form().LineNo) == expected.back();
        },
        std::chrono::seconds(60));
    writer.join();
    ASSERT_TRUE(complete);
    TStrings* lines = t.Form().Display->Lines();
    ASSERT_EQ(lines->LastIndex(), int(expected.size()) - 1);
    for (int i = 0; i < int(expected.size()); ++i)
        ASSERT_EQ(lines->Get(i), expected[size_t(i)]) << "line " << i;
}

TEST(ReceivedText, ViewFollowsTheNewestTextAfterABurst)
{
    Window w;
    std::string burst;
    for (int i = 0; i < 300; ++i)
        burst += "line " + std::to_string(i) + "\r";
    for (std::size_t at = 0; at < burst.size(); at += 127)
        w.Receive(burst.substr(at, 127));
    MemoView* view = w.View();
    EXPECT_EQ(view->FirstVisibleLine(), 0) << "no scrolling per write";
    // Scrolling lags a burst by a moment, never for good.
    EXPECT_TRUE(WaitUntil([&] { return view->viewport()->rect().contains(view->CaretRect()); }));
    EXPECT_GT(view->FirstVisibleLine(), 0);
    EXPECT_EQ(view->Caret(), view->Text().End());
}
