/*
 * Drives the operator window of a terminal whose port has a peer at its other end, and checks what
 * each control does: the station edit and its up-down, keys typed into the display, the log-on and
 * baud controls, the port list and Escape. Each test acts through the form's wrappers or QTest. It
 * then reads the form's fields, the bytes the peer receives, the worker's state and which control
 * holds the focus. Focus moves are polled with WaitUntil rather than checked once.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include "tests/support/QtPrinters.h"
#include "tests/support/Terminal.h"

using namespace std::chrono_literals;

namespace {

// The terminal on com1, shown, with the focus in the station edit.
class OperatorCommands : public testing::Test {
protected:
    void SetUp() override
    {
        // Port 1 at 9600 baud is written before Start, so the terminal opens that port, and the
        // baud test relies on 9600 as the rate that is kept.
        t.WriteSettings("[Config]\nCom Port=1\nBaud Rate=9600\n");
        t.Start();
        ASSERT_TRUE(t.WaitForPortOpen());
        ASSERT_TRUE(WaitUntil([&] { return t.Form().Visible(); }));
    }
    bool DisplayHasFocus() const { return t.Form().Display->Focused(); }
    void FocusStation()
    {
        t.Form().StaTxt->SetFocus();
        ASSERT_TRUE(WaitUntil([&] { return t.Form().StaTxt->Focused(); }));
    }
    // A key typed into the display, with the text the keyboard gives it.
    void TypeIntoDisplay(const QString& text)
    {
        // Key_unknown together with the text leaves the character to the text alone, as a keyboard
        // layout does when it gives a character that has no Qt key.
        QTest::sendKeyEvent(QTest::Click, t.Form().Display->Widget(), Qt::Key_unknown, text, Qt::NoModifier);
    }
    TTerminal t;
};

struct StationCase {
    const char* name;
    const char* text;
    int station;
    const char* labelEnd;    // what follows "Character for Station is  ", UTF-8
    bool focusMoves;
    friend void PrintTo(const StationCase& c, std::ostream* os) { *os << c.name; }
};

class StationEdit : public OperatorCommands, public testing::WithParamInterface<StationCase> {};

} // namespace

TEST_P(StationEdit, SetsStationAddressCharacterLabelAndFocus)
{
    const StationCase& c = GetParam();
    FocusStation();
    t.Form().StaTxt->SetText(QString::fromUtf8(c.text));
    EXPECT_EQ(t.Form().StaNum, c.station);
    // The expected address byte is the station plus 0x7A below 5 and plus 0x56 otherwise, low byte
    // only: 37 gives 0x7B, and 170 gives 0x100, masked to 0x00, which the table pairs with an
    // empty label.
    EXPECT_EQ(t.Form().StaChar & 0xFF, (c.station < 5 ? c.station + 0x7A : c.station + 0x56) & 0xFF);
    EXPECT_EQ(t.Form().Label2->Caption(), "Character for Station is  " + QString::fromUtf8(c.labelEnd));
    EXPECT_EQ(t.Form().Command, 0);   // a station change posts nothing
    if (c.focusMoves)
        EXPECT_TRUE(WaitUntil([&] { return DisplayHasFocus(); }));
    else
        EXPECT_TRUE(t.Form().StaTxt->Focused());
}

// Empty, blank and trailing-blank text and a letter all expect station 1, and only empty and blank
// text keep the focus in the edit; a leading blank is skipped and "$20" reads as hexadecimal 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, StationEdit,
    testing::Values(StationCase{"Zero", "0", 0, "z", true}, StationCase{"ThirtySeven", "37", 37, "{", true},
                    StationCase{"MinusOne", "-1", -1, "y", true},
                    StationCase{"OneSeventy", "170", 170, "", true},     // address byte 0x00: no character
                    StationCase{"Empty", "", 1, "{", false}, StationCase{"Blanks", "   ", 1, "{", false},
                    StationCase{"LeadingBlank", " 7", 7, "]", true},
                    StationCase{"TrailingBlank", "7 ", 1, "{", true}, StationCase{"Letter", "q", 1, "{", true},
                    StationCase{"Twelve", "12", 12, "b", true},
                    StationCase{"HighByte", "50", 50, "\xcb\x86", true},   // 0x88 through Windows-1252: U+02C6
                    StationCase{"Hex", "$20", 32, "v", true}),
    [](const testing::TestParamInfo<StationCase>& info) { return info.param.name; });

TEST_F(OperatorCommands, UpDownStepWritesTheEditAndMovesTheFocus)
{
    FocusStation();
    // One step up writes 2 into the edit, sets StaNum and moves the focus, just as typing does.
    t.Form().StaUD->Step(+1);
    EXPECT_EQ(t.Form().StaTxt->Text(), "2");
    EXPECT_EQ(t.Form().StaNum, 2);
    // 2 is below 5, so the address byte is 2 + 0x7A = 0x7C.
    EXPECT_EQ(t.Form().Label2->Caption(), "Character for Station is  |");
    EXPECT_TRUE(WaitUntil([&] { return DisplayHasFocus(); }));
}

TEST_F(OperatorCommands, TypedKeysGoOutAsTheirCodePageByteAndAreNeverShown)
{
    t.Type("hi");
    EXPECT_EQ(t.PeerReceives(2), "hi");
    TypeIntoDisplay(QString(QChar(0x20AC)));   // the euro sign: 0x80 in Windows-1252
    EXPECT_EQ(t.Form().KeyChar, 0x80);
    EXPECT_EQ(t.PeerReceives(1), "\x80");
    TypeIntoDisplay(QString(QChar(0x0100)));   // no byte there
    EXPECT_EQ(t.PeerReceives(1), "?");
    // The display holds no lines: typed keys are sent but not echoed.
    EXPECT_EQ(t.Form().Display->Lines()->Count(), 0);
}

TEST_F(OperatorCommands, LogOnHidesTheStatusAtOnceAndTakesTheFocus)
{
    // Made visible first so that the click's hiding of it can be seen.
    t.Form().Label1->SetVisible(true);
    FocusStation();
    t.Form().LogBtn->Click();
    EXPECT_FALSE(t.Form().Label1->Visible());
    EXPECT_EQ(t.Form().Command, 2);
    EXPECT_TRUE(WaitUntil([&] { return DisplayHasFocus(); }));
}

TEST_F(OperatorCommands, BaudClickWithNoButtonSelectedPostsAndKeepsTheRate)
{
    // Index -1 selects no button: the form still posts command 3 but keeps the 9600 rate from the
    // settings.
    t.Form().BaudRadio->SetItemIndex(-1);
    EXPECT_EQ(t.Form().Command, 3);
    EXPECT_EQ(t.Form().Baud, 9600);
    t.Form().BaudRadio->SetItemIndex(0);
    EXPECT_EQ(t.Form().Baud, 1200);
    // The peer's speed is polled until it reads 1200.
    EXPECT_TRUE(WaitUntil([&] { return t.Peer().SlaveSpeed() == 1200; }));
}

TEST_F(OperatorCommands, TypingIntoThePortListPostsAPortChangeAndMovesTheFocus)
{
    // The port list has to be a QComboBox with a line edit for the key to be typed into it.
    auto* combo = qobject_cast<QComboBox*>(t.Form().SerialList->Widget());
    ASSERT_NE(combo, nullptr);
    t.Form().SerialList->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return t.Form().SerialList->Focused(); }));
    QTest::keyClick(combo->lineEdit(), Qt::Key_X);
    EXPECT_EQ(t.Form().Command, 4);
    EXPECT_TRUE(WaitUntil([&] { return DisplayHasFocus(); }));
}

TEST_F(OperatorCommands, EscapeInTheDisplayIsACharacterForTheStation)
{
    t.Form().Display->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return DisplayHasFocus(); }));
    // Escape in the display goes to the peer as byte 0x1B; it neither stops the worker nor hides
    // the window.
    QTest::keyClick(t.Form().Display->Widget(), Qt::Key_Escape);
    EXPECT_EQ(t.PeerReceives(1), "\x1B");
    EXPECT_FALSE(t.Worker().Terminated());
    EXPECT_TRUE(t.Form().Visible());
}

TEST_F(OperatorCommands, EscapeOnAButtonClicksExit)
{
    t.Form().LogBtn->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return t.Form().LogBtn->Focused(); }));
    // Exit's pause and close: afterwards the worker has been told to stop and the window is gone.
    QTest::keyClick(t.Form().LogBtn->Widget(), Qt::Key_Escape);
    EXPECT_TRUE(t.Worker().Terminated());
    EXPECT_FALSE(t.Form().Visible());
    EXPECT_EQ(t.Form().Command, 0) << "the button did not take the key as a click of its own";
}
