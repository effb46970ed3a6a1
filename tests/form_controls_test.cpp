/*
 * Tests the platform's form controls with a fixture that builds a form holding a combo box of
 * ports, a labelled edit tied to an up-down, a three-column radio group and a cancel button, each
 * wired to its own counter. Each test acts on the controls through their own setters or through
 * the Qt widgets underneath them, using QTest key and mouse clicks. It then reads the counters and
 * the controls' state. Tests that depend on focus, key routing or layout call ShowForm first. The
 * others run while the form is still hidden.
 */
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <memory>
#include "platform/Exception.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "tests/support/QtPrinters.h"

namespace {

// A form with the controls of the terminal's window, counting the events they raise.
class FormWithControls : public testing::Test {
protected:
    // Builds a fresh form for every test, so counters and control state never carry over between
    // tests. The controls get the form as their owner, and the fixture never deletes them itself.
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetClientWidth(600);
        Form->SetClientHeight(391);

        Ports = new TComboBox(Form.get());
        Ports->SetBounds(480, 128, 65, 21);
        // The text is set before any item exists, so it selects nothing, and ItemIndex stays -1
        // even after "Com 1" becomes item 0.
        Ports->SetText("Com 1");
        // Items 1 to 8 get a blank before the number and 9 to 20 get none, so index 7 is "Com 8"
        // and index 8 is "Com9".
        for (int i = 1; i <= 20; ++i)
            Ports->Items()->Add(i <= 8 ? QString("Com %1").arg(i) : QString("Com%1").arg(i));
        // The tests compare this count to tell edits made by the operator from writes made by the
        // program.
        Ports->OnChange = [this](TObject*) { ++PortChanges; };

        Station = new TLabeledEdit(Form.get());
        Station->SetBounds(488, 64, 25, 24);
        Station->SetText("1");
        Station->EditLabel()->SetCaption("Station ");
        Station->SetLabelPosition(lpLeft);
        Station->OnChange = [this](TObject*) { ++StationChanges; };

        Stepper = new TUpDown(Form.get());
        Stepper->SetMin(1);
        Stepper->SetMax(32);
        Stepper->SetPosition(1);
        // Associating the up-down places it against the edit's right edge and makes it write its
        // position into the edit's text.
        Stepper->SetAssociate(Station);

        Baud = new TRadioGroup(Form.get());
        Baud->SetBounds(408, 184, 185, 57);
        Baud->SetCaption("Baud Rate");
        Baud->SetColumns(3);
        for (const char* rate : {"1200", "2400", "9600"})
            Baud->Items()->Add(rate);
        // Index 1 is "2400". It is written before OnClick is assigned, so this write is never
        // counted.
        Baud->SetItemIndex(1);
        Baud->OnClick = [this](TObject*) { ++BaudClicks; };

        Exit = new TButton(Form.get());
        Exit->SetCaption("Exit");
        // Makes Exit the form's cancel button, which the Escape tests expect to be clicked.
        Exit->SetCancel(true);
        Exit->OnClick = [this](TObject*) { ++ExitClicks; };
    }

    // Focus and key delivery need an active window, so the helper fails the test unless the window
    // becomes active.
    void ShowForm()
    {
        Form->SetVisible(true);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    }

    // These accessors reach the Qt widgets behind the controls so QTest can send them real input.
    // Each cast assumes the control's widget has that Qt type.
    QComboBox* PortsWidget() const { return static_cast<QComboBox*>(Ports->Widget()); }
    QLineEdit* StationWidget() const { return static_cast<QLineEdit*>(Station->Widget()); }
    // The tests treat entry i of this list as radio item i.
    QList<QRadioButton*> BaudButtons() const { return Baud->Widget()->findChildren<QRadioButton*>(); }

    std::unique_ptr<TForm> Form;
    TComboBox* Ports = nullptr;
    TLabeledEdit* Station = nullptr;
    TUpDown* Stepper = nullptr;
    TRadioGroup* Baud = nullptr;
    TButton* Exit = nullptr;
    // Each counter starts at zero and rises by one for each event of its control.
    int PortChanges = 0;
    int StationChanges = 0;
    int BaudClicks = 0;
    int ExitClicks = 0;
};

} // namespace

// --- combo box ---

TEST_F(FormWithControls, ComboBoxKeepsItsTextAndNoSelectionWhileItemsAreAdded)
{
    EXPECT_EQ(Ports->Items()->Count(), 20);
    EXPECT_EQ(Ports->Items()->Get(7), "Com 8");
    EXPECT_EQ(Ports->Items()->Get(8), "Com9");
    // Adding items selects none of them, not even the item that matches the text.
    EXPECT_EQ(Ports->ItemIndex(), -1);
    EXPECT_EQ(Ports->Text(), "Com 1");
    EXPECT_EQ(PortsWidget()->maxVisibleItems(), 8);
    // Index 20 is one past the last item, and reading it throws instead of returning a default.
    EXPECT_THROW(Ports->Items()->Get(20), Exception);
}

TEST_F(FormWithControls, ComboBoxWritesByTheProgramRaiseNoChange)
{
    ShowForm();
    Ports->SetItemIndex(2);
    EXPECT_EQ(Ports->ItemIndex(), 2);
    EXPECT_EQ(Ports->Text(), "Com 3");
    // Writes outside the items (one past the end, below -1, far above) clear the selection to -1
    // instead of clamping it.
    for (int outside : {20, -2, 1000}) {
        Ports->SetItemIndex(outside);
        EXPECT_EQ(Ports->ItemIndex(), -1) << outside;
    }
    Ports->SetText("Com 7");
    // No program write, whether of the selection or of the text, is counted as a change.
    EXPECT_EQ(PortChanges, 0);
}

TEST_F(FormWithControls, ComboBoxOperatorPickRaisesChange)
{
    ShowForm();
    Ports->SetItemIndex(0);
    Ports->SetFocus();
    // Down on the closed, focused combo moves from item 0 to item 1, and this counts as one
    // operator change.
    QTest::keyClick(PortsWidget(), Qt::Key_Down);
    EXPECT_EQ(PortChanges, 1);
    EXPECT_EQ(Ports->ItemIndex(), 1);

    // From the dropped-down list, as the operator picks with the keyboard.
    PortsWidget()->showPopup();
    // The popup opens through the event loop, so the test waits up to ten seconds for its view
    // before sending keys to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return PortsWidget()->view()->isVisible(); }, 10000));
    QTest::keyClick(PortsWidget()->view(), Qt::Key_Down);
    // Down moves the highlight from item 1 to item 2 and Return commits it, which gives the second
    // change and the text "Com 3".
    QTest::keyClick(PortsWidget()->view(), Qt::Key_Return);
    EXPECT_EQ(PortChanges, 2);
    EXPECT_EQ(Ports->ItemIndex(), 2);
    EXPECT_EQ(Ports->Text(), "Com 3");
}

TEST_F(FormWithControls, ComboBoxTypingRaisesChangeForEveryEditAndAddsNoItem)
{
    ShowForm();
    Ports->SetFocus();
    // The typed letter is appended to the current text "Com 1", so the result is "Com 1C".
    QTest::keyClicks(PortsWidget(), "C");
    EXPECT_EQ(PortChanges, 1);
    EXPECT_EQ(Ports->Text(), "Com 1C") << "typed text is not completed from the items";
    // Return counts no change, and the item counts below show that it does not insert the text as
    // a new item.
    QTest::keyClick(PortsWidget(), Qt::Key_Return);
    EXPECT_EQ(PortChanges, 1);
    // Backspace removes the typed "C". That is another edit, so the count reaches two.
    QTest::keyClick(PortsWidget(), Qt::Key_Backspace);
    EXPECT_EQ(PortChanges, 2);
    EXPECT_EQ(Ports->Items()->Count(), 20);
    EXPECT_EQ(PortsWidget()->count(), 20);
}

TEST_F(FormWithControls, ComboBoxLosingTheFocusRaisesNoChange)
{
    ShowForm();
    ASSERT_EQ(Ports->ItemIndex(), -1);   // its text "Com 1" matches an item that is not selected
    Ports->SetFocus();
    // Focus moves through the event loop, so each move is waited for before the next one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ports->Focused(); }, 10000));
    Station->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Station->Focused(); }, 10000));
    // Leaving the combo neither selects the matching item nor raises a change.
    EXPECT_EQ(PortChanges, 0);
    EXPECT_EQ(Ports->ItemIndex(), -1);
}

// --- radio group ---

TEST_F(FormWithControls, RadioGroupRaisesClickOnlyWhenTheSelectionChanges)
{
    ShowForm();
    struct Case {
        const char* Step;
        std::function<void()> Act;
        int Clicks;
        int Index;
    };
    // Each step starts from the state the previous step left, so the rows must run in this order.
    // Writing the index raises OnClick just as a click does, but only when the index changes.
    // Writing 3, past the last of three items, leaves -1 and raises nothing.
    const std::vector<Case> cases = {
        {"same index written", [&] { Baud->SetItemIndex(1); }, 0, 1},
        {"selected button clicked", [&] { QTest::mouseClick(BaudButtons()[1], Qt::LeftButton); }, 0, 1},
        {"other button clicked", [&] { QTest::mouseClick(BaudButtons()[2], Qt::LeftButton); }, 1, 2},
        {"other index written", [&] { Baud->SetItemIndex(0); }, 1, 0},
        {"none written", [&] { Baud->SetItemIndex(-1); }, 1, -1},
        {"none again", [&] { Baud->SetItemIndex(-1); }, 0, -1},
        {"outside the items", [&] { Baud->SetItemIndex(3); }, 0, -1},
        {"button clicked from none", [&] { QTest::mouseClick(BaudButtons()[0], Qt::LeftButton); }, 1, 0},
    };
    for (const Case& c : cases) {
        const int before = BaudClicks;
        c.Act();
        EXPECT_EQ(BaudClicks - before, c.Clicks) << c.Step;
        EXPECT_EQ(Baud->ItemIndex(), c.Index) << c.Step;
        // Exactly the button at the expected index is checked, and none is checked when the index
        // is -1.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(BaudButtons()[i]->isChecked(), i == c.Index) << c.Step << ", button " << i;
    }
}

TEST_F(FormWithControls, RadioGroupArrowKeysMoveTheSelection)
{
    ShowForm();
    BaudButtons()[1]->setFocus();
    // Right arrow from the selected middle button selects and focuses the next button, and this
    // counts as one click.
    QTest::keyClick(BaudButtons()[1], Qt::Key_Right);
    EXPECT_EQ(Baud->ItemIndex(), 2);
    EXPECT_EQ(BaudClicks, 1);
    EXPECT_TRUE(BaudButtons()[2]->hasFocus());
}

TEST_F(FormWithControls, RadioGroupShowsItsColumnsSideBySide)
{
    ShowForm();
    const auto buttons = BaudButtons();
    ASSERT_EQ(buttons.size(), 3);
    // With three columns and three items, all buttons share one row and run left to right in item
    // order.
    EXPECT_EQ(buttons[0]->y(), buttons[1]->y());
    EXPECT_EQ(buttons[1]->y(), buttons[2]->y());
    EXPECT_LT(buttons[0]->x(), buttons[1]->x());
    EXPECT_LT(buttons[1]->x(), buttons[2]->x());
    EXPECT_EQ(Baud->Caption(), "Baud Rate");
}

// --- labelled edit and up-down ---

TEST_F(FormWithControls, LabeledEditRaisesNoChangeBeforeTheWindowIsShown)
{
    // Before the window is shown, neither the program write nor the up-down step counts as a
    // change. The step still goes from 5 to 6 because it starts from the edit's text.
    Station->SetText("5");
    Stepper->Step(1);
    EXPECT_EQ(Station->Text(), "6");
    EXPECT_EQ(StationChanges, 0);
}

TEST_F(FormWithControls, LabeledEditRaisesChangeForEveryChangeOnceShown)
{
    ShowForm();
    Station->SetFocus();
    // End puts the cursor after "1", so the typed digit gives "12".
    QTest::keyClick(StationWidget(), Qt::Key_End);
    QTest::keyClicks(StationWidget(), "2");
    EXPECT_EQ(StationChanges, 1) << "typed";
    EXPECT_EQ(Station->Text(), "12");
    QTest::keyClick(StationWidget(), Qt::Key_Backspace);
    EXPECT_EQ(StationChanges, 2) << "deleted";
    // After the Backspace the text is "1" with the cursor at its end, so pasting "7" gives "17".
    QGuiApplication::clipboard()->setText("7");
    QTest::keySequence(StationWidget(), QKeySequence::Paste);
    EXPECT_EQ(StationChanges, 3) << "pasted";
    EXPECT_EQ(Station->Text(), "17");
    // Once the window is shown, program writes to this edit count as changes, unlike program
    // writes to the combo box.
    Station->SetText("3");
    EXPECT_EQ(StationChanges, 4) << "written by the program";
    // Up in the edit is taken by the associated up-down, which steps from the text "3" to 4 and
    // writes it.
    QTest::keyClick(StationWidget(), Qt::Key_Up);
    EXPECT_EQ(StationChanges, 5) << "written by the up-down";
    EXPECT_EQ(Station->Text(), "4");
}

TEST_F(FormWithControls, LabeledEditLabelStandsAtItsLeft)
{
    ShowForm();
    QWidget* label = Station->EditLabel()->Widget();
    EXPECT_EQ(Station->EditLabel()->Caption(), "Station ");
    // The label ends three pixels left of the edit and is centred on it vertically to within a
    // pixel.
    EXPECT_EQ(label->x() + label->width() + 3, Station->Left());
    EXPECT_NEAR(label->geometry().center().y(), Station->Widget()->geometry().center().y(), 1);
    // A bigger font makes the label wider; it still ends 3 pixels before the edit.
    Station->EditLabel()->Font()->SetHeight(-20);
    EXPECT_EQ(label->x() + label->width() + 3, Station->Left());
}

TEST_F(FormWithControls, UpDownStandsAtTheEditsRightAndWritesItsPosition)
{
    // With the edit at 488 and 25 wide, the up-down starts at 513, with the same top and height as
    // the edit.
    EXPECT_EQ(Stepper->Left(), Station->Left() + Station->Width());
    EXPECT_EQ(Stepper->Top(), Station->Top());
    EXPECT_EQ(Stepper->Height(), Station->Height());
    Stepper->SetPosition(7);
    EXPECT_EQ(Station->Text(), "7");
    // A position above Max clamps to 32, and the clamped value is what reaches the edit.
    Stepper->SetPosition(99);
    EXPECT_EQ(Stepper->Position(), 32);
    EXPECT_EQ(Station->Text(), "32");
}

TEST_F(FormWithControls, UpDownStopsAtOneAndThirtyTwoWithoutWrapping)
{
    ShowForm();
    Station->SetFocus();
    // Down at the minimum takes no step, so no text is written.
    QTest::keyClick(StationWidget(), Qt::Key_Down);
    EXPECT_EQ(Station->Text(), "1");
    EXPECT_EQ(StationChanges, 0) << "no step below 1, so nothing written";
    // Forty presses of Up from 1 stop at 32. That is 31 real steps, each writing the text once,
    // hence 31 changes.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(StationWidget(), Qt::Key_Up);
    EXPECT_EQ(Station->Text(), "32");
    EXPECT_EQ(Stepper->Position(), 32);
    EXPECT_EQ(StationChanges, 31);
    // There is no wrap at the top either: Down takes 32 to 31.
    QTest::keyClick(StationWidget(), Qt::Key_Down);
    EXPECT_EQ(Station->Text(), "31");
}

TEST_F(FormWithControls, UpDownStartsFromTheEditsTextWhenItIsANumberInRange)
{
    ShowForm();
    // Text that is a number in range, blanks around it allowed, is where the step starts, so "20"
    // gives 21 and " 9 " gives 10. Text that is out of range, not a number or empty falls back to
    // the position 5 and gives 6. "32" is already Max and stays 32.
    struct Case {
        const char* Text;
        int Expected;
    };
    // The up-down stands at 5 before each step.
    for (const Case& c : {Case{"20", 21}, Case{" 9 ", 10}, Case{"40", 6}, Case{"abc", 6}, Case{"", 6},
                          Case{"32", 32}}) {
        Stepper->SetPosition(5);
        Station->SetText(c.Text);
        Stepper->Step(1);
        EXPECT_EQ(Stepper->Position(), c.Expected) << '"' << c.Text << '"';
    }
}

TEST_F(FormWithControls, UpDownButtonsStep)
{
    ShowForm();
    // The up-down widget has exactly two arrow buttons. The test takes the first as up and the
    // second as down.
    const auto arrows = Stepper->Widget()->findChildren<QAbstractButton*>();
    ASSERT_EQ(arrows.size(), 2);
    QTest::mouseClick(arrows[0], Qt::LeftButton);
    QTest::mouseClick(arrows[0], Qt::LeftButton);
    EXPECT_EQ(Station->Text(), "3");
    QTest::mouseClick(arrows[1], Qt::LeftButton);
    EXPECT_EQ(Station->Text(), "2");
    // Two ups and one down from 1 give 3 and then 2, which is three writes and three changes.
    EXPECT_EQ(StationChanges, 3);
}

// --- the form ---

TEST_F(FormWithControls, EscapeClicksTheCancelButtonUnlessTheFocusedControlTakesIt)
{
    ShowForm();
    Station->SetFocus();
    // Escape in the edit is not used by the edit, so the form clicks its cancel button.
    QTest::keyClick(StationWidget(), Qt::Key_Escape);
    EXPECT_EQ(ExitClicks, 1) << "from the edit";

    Ports->SetFocus();
    QTest::keyClick(PortsWidget(), Qt::Key_Escape);
    EXPECT_EQ(ExitClicks, 2) << "from the closed combo box";

    PortsWidget()->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return PortsWidget()->view()->isVisible(); }, 10000));
    // With a null widget QTest picks the receiver itself, which while the list is open is the
    // popup. The list takes Escape and closes without the form seeing the key.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !PortsWidget()->view()->isVisible(); }, 10000));
    EXPECT_EQ(ExitClicks, 2) << "the open list takes the key";

    // Escape with Shift does not count as the cancel key.
    QTest::keyClick(StationWidget(), Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(ExitClicks, 2) << "Shift+Escape is another key";
}

TEST_F(FormWithControls, EscapeDoesNothingWithoutAVisibleCancelButton)
{
    ShowForm();
    // A hidden cancel button is not clicked. Clearing Cancel afterwards leaves the form with no
    // cancel button at all.
    Exit->SetVisible(false);
    QTest::keyClick(StationWidget(), Qt::Key_Escape);
    Exit->SetVisible(true);
    Exit->SetCancel(false);
    QTest::keyClick(StationWidget(), Qt::Key_Escape);
    EXPECT_EQ(ExitClicks, 0);
    EXPECT_EQ(Form->CancelButton(), nullptr);
}

TEST_F(FormWithControls, TabFollowsTabOrderAndSkipsWhatIsNoTabStop)
{
    // This button is created last but given tab order 0, so it holds the focus when the window
    // opens.
    auto* clear = new TButton(Form.get());
    // Made in one order, tabbed in another.
    clear->SetTabOrder(0);
    Exit->SetTabOrder(1);
    Baud->SetTabOrder(2);
    Stepper->SetTabOrder(3);
    Station->SetTabOrder(4);
    Ports->SetTabOrder(5);
    ShowForm();
    EXPECT_TRUE(clear->Focused()) << "the window opens on the first control in tab order";
    // Tab goes from Exit to the radio group's checked button (index 1), skips the up-down, moves
    // through the edit and the combo, and wraps back to the first button.
    const std::vector<QWidget*> expected = {Exit->Widget(), BaudButtons()[1], StationWidget(), PortsWidget(),
                                            clear->Widget()};
    for (size_t i = 0; i < expected.size(); ++i) {
        // When the focused widget names a focus proxy, the proxy is compared instead of the
        // widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->focusProxy() ? QApplication::focusWidget()->focusProxy()
                                                            : QApplication::focusWidget(),
                  expected[i])
            << "tab " << i + 1;
    }
}

TEST_F(FormWithControls, WindowComesUpCentredOnTheDesktopWithItsClientSize)
{
    Form->SetLeft(188);
    Form->SetTop(105);
    // poDesktopCenter overrides the Left and Top written just before it.
    Form->SetPosition(poDesktopCenter);
    ShowForm();
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(Form->ClientWidth(), 600);
    EXPECT_EQ(Form->ClientHeight(), 391);
    // The whole frame is centred on the primary screen, while the client area keeps 600 by 391.
    EXPECT_EQ(Form->Widget()->frameGeometry().center(), desktop.center());
}

TEST_F(FormWithControls, DesignedPositionIsKeptWithPoDesigned)
{
    // With the position left at its default, the designed Left and Top become the window's
    // position.
    Form->SetLeft(188);
    Form->SetTop(105);
    ShowForm();
    EXPECT_EQ(Form->Widget()->pos(), QPoint(188, 105));
}

TEST_F(FormWithControls, ControlsTakeTheFormsFontUnlessTheyHaveTheirOwn)
{
    auto* status = new TLabel(Form.get());
    status->SetCaption("Label2");
    status->Font()->SetHeight(-13);
    status->Font()->SetStyle({fsBold});
    auto* plain = new TLabel(Form.get());
    plain->SetCaption("Serial Port");
    // A label with no font of its own, like the button, shows the form's 11-pixel, non-bold font.
    // Only the label given -13 and bold differs.
    EXPECT_EQ(plain->Widget()->font().pixelSize(), 11);
    EXPECT_FALSE(plain->Widget()->font().bold());
    EXPECT_EQ(status->Widget()->font().pixelSize(), 13);
    EXPECT_TRUE(status->Widget()->font().bold());
    EXPECT_EQ(Exit->Widget()->font().pixelSize(), 11);
}

TEST_F(FormWithControls, LabelSizesItselfToItsCaptionAndKeepsItsPlace)
{
    auto* label = new TLabel(Form.get());
    label->SetBounds(408, 16, 48, 16);
    // Setting a caption resizes the label to fit the text, overriding the width of 48 from
    // SetBounds, while its top-left corner stays at 408, 16.
    label->SetCaption("Character for Station is  {");
    const int longWidth = label->Width();
    label->SetCaption("x");
    EXPECT_LT(label->Width(), longWidth);
    EXPECT_EQ(label->Left(), 408);
    EXPECT_EQ(label->Top(), 16);
    // Captions are shown as plain text, so tags in them are never rendered.
    label->SetCaption("<b>not markup</b>");
    EXPECT_EQ(static_cast<QLabel*>(label->Widget())->textFormat(), Qt::PlainText);
}

TEST_F(FormWithControls, HiddenLabelStaysHiddenWhenTheWindowIsShown)
{
    auto* status = new TLabel(Form.get());
    // A label hidden before the window is shown stays hidden, because showing the form does not
    // show children that were hidden.
    status->SetVisible(false);
    ShowForm();
    EXPECT_FALSE(status->Widget()->isVisible());
    status->SetVisible(true);
    EXPECT_TRUE(status->Widget()->isVisible());
}

TEST_F(FormWithControls, ControlAddedToAShownWindowAppears)
{
    ShowForm();
    // A control created on a window that is already visible appears at once.
    auto* late = new TButton(Form.get());
    EXPECT_TRUE(late->Widget()->isVisible());
}
