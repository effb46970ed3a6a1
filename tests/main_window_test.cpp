/*
 * Checks the terminal's main window as its description builds it. The first test checks each
 * control's name, place, size, tab order and font in creation order, then the window's caption,
 * size, centring and each control's starting values. Other tests load the description into a bare
 * form to see the defaults it alone selects, and drive each event of a started terminal to see the
 * mark its handler leaves. A last test resizes the window to check that controls keep their
 * places.
 */
#include <gtest/gtest.h>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include "tests/support/QtPrinters.h"
#include "tests/support/Terminal.h"

namespace {

struct ControlRow {
    const char* name;
    // Font heights are the negative values the controls report.
    int left, top, width, height;   // width/height -1: the control sizes itself (labels)
    int tabOrder;                   // -1: no tab order (labels)
    int fontHeight;
    bool bold;
};

// The window's description, row by row, in the order the controls are created.
const ControlRow Rows[] = {
    {"Label1", 24, 8, -1, -1, -1, -13, false},
    {"Label2", 408, 16, -1, -1, -1, -13, true},
    {"Label4", 488, 112, -1, -1, -1, -11, false},
    {"SerialList", 480, 128, 65, 21, 0, -11, false},
    {"StaTxt", 488, 64, 25, 24, 1, -13, false},
    {"StaUD", 513, 64, 15, 24, 2, -11, false},
    {"BaudRadio", 408, 184, 185, 57, 3, -11, false},
    {"ExitBtn", 512, 344, 57, 25, 4, -11, false},
    {"ClearBtn", 416, 344, 75, 25, 5, -11, false},
    {"LogBtn", 456, 288, 89, 25, 6, -11, false},
    {"Display", 8, 32, 385, 353, 7, -11, false},
};

// Copies an item list into a vector so a whole list compares in one expectation and prints on
// failure.
std::vector<UnicodeString> ItemsOf(TItemList* items)
{
    std::vector<UnicodeString> all;
    for (int i = 0; i < items->Count(); ++i)
        all.push_back(items->Get(i));
    return all;
}

} // namespace

TEST(MainWindow, ControlsStandAsDescribed)
{
    TTerminal t;
    t.Start();
    TMainForm& f = t.Form();
    // The form has exactly one component per row, so the index loop covers every component.
    ASSERT_EQ(f.ComponentCount(), int(std::size(Rows)));
    for (int i = 0; i < int(std::size(Rows)); ++i) {
        const ControlRow& row = Rows[i];
        SCOPED_TRACE(row.name);
        auto* control = dynamic_cast<TControl*>(f.Components(i));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Name(), row.name);
        EXPECT_EQ(control->Left(), row.left);
        EXPECT_EQ(control->Top(), row.top);
        // Labels size themselves to their caption, so their width and height are not checked.
        if (row.width >= 0) {
            EXPECT_EQ(control->Width(), row.width);
            EXPECT_EQ(control->Height(), row.height);
        }
        // Only windowed controls have a tab order, so labels skip this check.
        if (auto* win = dynamic_cast<TWinControl*>(control)) {
            EXPECT_EQ(win->TabOrder(), row.tabOrder);
        }
        EXPECT_EQ(control->Font()->Height(), row.fontHeight);
        EXPECT_EQ(control->Font()->Bold(), row.bold);
    }
    // Each field holds the control of its name: the rows' order is the fields' order.
    const TComponent* const fields[] = {f.Label1, f.Label2, f.Label4, f.SerialList, f.StaTxt, f.StaUD,
                                        f.BaudRadio, f.ExitBtn, f.ClearBtn, f.LogBtn, f.Display};
    // Compilation fails if a row is added without its field, or a field without its row.
    static_assert(std::size(fields) == std::size(Rows));
    for (int i = 0; i < int(std::size(Rows)); ++i)
        EXPECT_EQ(f.Components(i), fields[i]) << Rows[i].name;

    EXPECT_EQ(f.Caption(), "Halverine Pelisko Version 3.02");
    EXPECT_EQ(f.ClientWidth(), 600);
    EXPECT_EQ(f.ClientHeight(), 391);
    EXPECT_EQ(f.Position(), poDesktopCenter);
    EXPECT_FALSE(f.Widget()->windowIcon().isNull());
    // The window may become visible only after Start returns, so the test waits for it before
    // measuring.
    ASSERT_TRUE(WaitUntil([&] { return f.Visible(); }));
    // Centring is checked against the screen's available area, within two pixels on each axis.
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint centre = f.Widget()->frameGeometry().center();
    EXPECT_LE(std::abs(centre.x() - desktop.center().x()), 2);
    EXPECT_LE(std::abs(centre.y() - desktop.center().y()), 2);

    EXPECT_FALSE(f.Label1->Visible());
    EXPECT_EQ(f.Label1->Caption(), "Label1");
    EXPECT_EQ(f.Label4->Caption(), "Serial Port");
    EXPECT_EQ(f.StaTxt->Text(), "1");
    EXPECT_EQ(f.StaTxt->EditLabel()->Caption(), "Station ");
    EXPECT_EQ(f.StaTxt->LabelPosition(), lpLeft);
    EXPECT_EQ(f.StaUD->Associate(), f.StaTxt);
    EXPECT_EQ(f.StaUD->Min(), 1);
    EXPECT_EQ(f.StaUD->Max(), 32);
    EXPECT_EQ(f.StaUD->Position(), 1);
    EXPECT_EQ(f.BaudRadio->Caption(), "Baud Rate");
    EXPECT_EQ(f.BaudRadio->Columns(), 3);
    EXPECT_EQ(ItemsOf(f.BaudRadio->Items()), (std::vector<UnicodeString>{"1200", "2400", "9600"}));
    EXPECT_EQ(ItemsOf(f.SerialList->Items()),
              (std::vector<UnicodeString>{"Com 1", "Com 2", "Com 3", "Com 4", "Com 5", "Com 6", "Com 7",
                                          "Com 8", "Com9", "Com10", "Com11", "Com12", "Com13", "Com14",
                                          "Com15", "Com16", "Com17", "Com18", "Com19", "Com20"}));
    EXPECT_EQ(qobject_cast<QComboBox*>(f.SerialList->Widget())->maxVisibleItems(), 8);
    EXPECT_EQ(f.ExitBtn->Caption(), "Exit");
    EXPECT_TRUE(f.ExitBtn->Cancel());
    EXPECT_FALSE(f.ClearBtn->Cancel());
    EXPECT_EQ(f.ClearBtn->Caption(), "Clear Window");
    EXPECT_EQ(f.LogBtn->Caption(), "Log on to Station");
    auto* display = qobject_cast<QAbstractScrollArea*>(f.Display->Widget());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(display->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(f.Display->Lines()->Count(), 0);
}

TEST(MainWindow, DescriptionAloneSelects2400AndNoPort)
{
    // No terminal is started here, so only construction and the description set the controls.
    auto* form = new TMainForm(nullptr);
    LoadFormResource(*form);
    EXPECT_EQ(form->BaudRadio->ItemIndex(), 1);
    EXPECT_EQ(form->SerialList->ItemIndex(), -1);
    EXPECT_EQ(form->SerialList->Text(), "Com 1");
    // No field of the form's own is set by its construction or its description.
    EXPECT_EQ(form->Serial, nullptr);
    EXPECT_EQ(form->StaNum, 0);
    EXPECT_EQ(form->Baud, 0);
    delete form;
}

// Each event runs its own handler, seen by a mark that no other handler leaves. OnCreate's marks are the
// start-up settings' (tests/startup_settings_test.cpp).
TEST(MainWindow, EachEventRunsItsOwnHandler)
{
    TTerminal t;
    t.Start();
    TMainForm& f = t.Form();
    ASSERT_TRUE(WaitUntil([&] { return f.Visible(); }));
    // Nothing here lets the main thread serve the worker, so each post stays in the mailbox to be seen.
    const std::uint8_t line[] = {'a', 'b', '\r'};
    f.DisplayRx(line, int(sizeof line));
    ASSERT_GT(f.LineNo, 0);
    f.ClearBtn->Click();
    EXPECT_EQ(f.Display->Lines()->Count(), 0);
    EXPECT_EQ(f.LineNo, 0);

    f.StaTxt->SetText("7");
    EXPECT_EQ(f.StaNum, 7);
    EXPECT_EQ(f.Command, 0);
    // Each event writes its own number to Command: log on 2, baud 3, port 4, key 1. Writing the
    // station text only sets StaNum and leaves Command at 0.
    f.LogBtn->Click();
    EXPECT_EQ(f.Command, 2);
    f.BaudRadio->SetItemIndex(0);
    EXPECT_EQ(f.Command, 3);
    EXPECT_EQ(f.Baud, 1200);
    // The port list's handler is called directly, so no selection is needed to reach command 4.
    f.SerialList->OnChange(f.SerialList);
    EXPECT_EQ(f.Command, 4);
    WideChar key = u'k';
    f.Display->OnKeyPress(f.Display, key);
    EXPECT_EQ(f.Command, 1);
    EXPECT_EQ(f.KeyChar, 'k');

    // Exit stops the worker and hides the window.
    f.ExitBtn->Click();
    EXPECT_TRUE(t.Worker().Terminated());
    EXPECT_FALSE(f.Visible());
}

TEST(MainWindow, ResizingMovesNoControl)
{
    TTerminal t;
    t.Start();
    TMainForm& f = t.Form();
    ASSERT_TRUE(WaitUntil([&] { return f.Visible(); }));
    // Growing the window leaves the display's width and the Exit button's place as designed.
    f.Widget()->resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Display->Width(), 385);
    EXPECT_EQ(f.ExitBtn->Left(), 512);
    EXPECT_EQ(f.ExitBtn->Top(), 344);
}
