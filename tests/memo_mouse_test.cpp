/*
 * Drives the memo view with synthetic mouse input on a shown view and checks the selection that
 * results from single, double and triple clicks, from a drag after a double click and from a drag
 * held outside the rows. The MemoMouse fixture turns text positions into viewport points by
 * placing the caret there. It sends presses, double clicks and held-button moves straight to the
 * viewport. Each test then reads the outcome back through the view's Caret and Anchor and the
 * inherited Selected.
 */
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include "platform/Memo.h"
#include "platform/MemoView.h"
#include "tests/support/MemoViewOnScreen.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitFor.h"

namespace {

class MemoMouse : public MemoViewOnScreen {
protected:
    // A point inside the character at a position.
    QPoint PointAt(MemoPosition At)
    {
        // Placing a collapsed selection at At moves the caret there, so each call also drops any
        // selection; the tests take their points before the clicks that depend on them.
        View()->Select(At, At);
        const QRect caret = View()->CaretRect();
        // Two pixels right of the caret's left edge, at its vertical middle, lies inside the
        // character that starts at At rather than on the edge between two cells.
        return {caret.x() + 2, caret.center().y()};
    }
    QWidget* Rows() { return View()->viewport(); }
    // A move with the left button held, as the window system sends it.
    void DragTo(QPoint Point)
    {
        // The event's own button is NoButton while the held buttons say LeftButton, so the view
        // sees a move with the left button down.
        QMouseEvent move(QEvent::MouseMove, Point, Rows()->mapToGlobal(Point), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Rows(), &move);
    }
    // The second click of a double click: a press, then the double click event.
    void SecondClick(QPoint Point)
    {
        QTest::mousePress(Rows(), Qt::LeftButton, Qt::NoModifier, Point);
        QTest::mouseDClick(Rows(), Qt::LeftButton, Qt::NoModifier, Point);
    }
};

TEST_F(MemoMouse, ClickDoubleClickAndThirdClickTakeThePlaceTheWordAndTheLine)
{
    Memo.Lines()->Append("first line");
    Memo.Lines()->Append("alpha beta_2 gamma");
    Memo.Lines()->Append("third");
    const QPoint inBeta = PointAt({1, 8});

    QTest::mouseClick(Rows(), Qt::LeftButton, Qt::NoModifier, inBeta);
    EXPECT_FALSE(View()->HasSelection());
    EXPECT_EQ(View()->Caret(), (MemoPosition{1, 8}));
    SecondClick(inBeta);
    QTest::mouseRelease(Rows(), Qt::LeftButton, Qt::NoModifier, inBeta);
    // The underscore and the digit count as part of the word, so the double click takes all six
    // characters.
    EXPECT_EQ(Selected(), "beta_2");
    QTest::mouseClick(Rows(), Qt::LeftButton, Qt::NoModifier, inBeta);
    EXPECT_EQ(Selected(), "alpha beta_2 gamma\n") << "the third click takes the whole line with its break";

    // A third click elsewhere is a click of its own.
    QTest::mouseClick(Rows(), Qt::LeftButton, Qt::NoModifier, inBeta);
    SecondClick(inBeta);
    QTest::mouseRelease(Rows(), Qt::LeftButton, Qt::NoModifier, inBeta);
    QTest::mouseClick(Rows(), Qt::LeftButton, Qt::NoModifier, PointAt({0, 2}));
    EXPECT_FALSE(View()->HasSelection());
}

TEST_F(MemoMouse, TripleClickTakesAWrappedLineWhole)
{
    // Words word0, word1 and so on are added until the line reaches 300 characters, enough to wrap
    // at the view's width.
    QString words;
    for (int i = 0; words.size() < 300; ++i)
        words += "word" + QString::number(i) + ' ';
    Memo.Lines()->Append(words);
    Memo.Lines()->Append("after");
    // With more than two rows, column 120 can lie past the first row, so the triple click is made
    // on a later row of the line.
    ASSERT_GT(View()->RowsOf(0), 2);
    const QPoint onSecondRow = PointAt({0, 120});
    QTest::mouseClick(Rows(), Qt::LeftButton, Qt::NoModifier, onSecondRow);
    SecondClick(onSecondRow);
    QTest::mouseRelease(Rows(), Qt::LeftButton, Qt::NoModifier, onSecondRow);
    QTest::mouseClick(Rows(), Qt::LeftButton, Qt::NoModifier, onSecondRow);
    // The selection is the whole logical line with its break, not just the row that was clicked.
    EXPECT_EQ(Selected(), words + "\n");
}

TEST_F(MemoMouse, DragAfterADoubleClickExtendsByWholeWords)
{
    Memo.Lines()->Append("one two three four five");
    // In "one two three four five", "one" spans columns 0-2, "two" 4-6 and "four" 14-17, so each
    // point sits inside its word.
    const QPoint inTwo = PointAt({0, 5});
    const QPoint inFour = PointAt({0, 16});
    const QPoint inOne = PointAt({0, 1});
    QTest::mouseClick(Rows(), Qt::LeftButton, Qt::NoModifier, inTwo);
    SecondClick(inTwo);
    DragTo(inFour);
    EXPECT_EQ(Selected(), "two three four");
    // Dragging forward keeps the anchor at column 4, the start of the word that was
    // double-clicked.
    EXPECT_EQ(View()->Anchor(), (MemoPosition{0, 4}));
    DragTo(inOne);
    EXPECT_EQ(Selected(), "one two") << "backwards, the word first clicked stays whole";
    // Dragging back past that word moves the anchor to its end, column 7, so "two" stays selected
    // whole.
    EXPECT_EQ(View()->Anchor(), (MemoPosition{0, 7}));
    QTest::mouseRelease(Rows(), Qt::LeftButton, Qt::NoModifier, inOne);
    EXPECT_EQ(Selected(), "one two");
}

TEST_F(MemoMouse, DragHeldOutsideTheRowsScrollsOnAndExtendsTheSelection)
{
    AddLines(300);
    struct Case {
        const char* Name;
        bool Below;
    };
    for (const Case& c : {Case{"below", true}, Case{"above", false}}) {
        SCOPED_TRACE(c.Name);
        QTest::keyClick(View(), c.Below ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
        const qsizetype firstTop = View()->FirstVisibleLine();
        // The press goes next to the edge it will be dragged past: the line under the top after
        // Ctrl+Home, or the line before the end after Ctrl+End.
        const MemoPosition start{c.Below ? firstTop + 1 : View()->Text().End().Line - 1, 2};
        const QPoint pressed = PointAt(start);
        QTest::mousePress(Rows(), Qt::LeftButton, Qt::NoModifier, pressed);
        // Twenty pixels beyond the viewport's bottom or top edge, in the same column as the press.
        const QPoint outside(pressed.x(), c.Below ? Rows()->height() + 20 : -20);
        DragTo(outside);
        // Held still: the view goes on scrolling with no further move.
        const qsizetype page = VisibleRows();
        // Only one move is sent, so a caret more than two pages from the press can only come from
        // scrolling that keeps going by itself; WaitUntil polls until that happens or gives up.
        EXPECT_TRUE(WaitUntil([&] { return std::abs(View()->Caret().Line - start.Line) > 2 * page; }))
            << "the caret stopped at line " << View()->Caret().Line;
        EXPECT_EQ(View()->Anchor(), start);
        EXPECT_GT(std::abs(View()->FirstVisibleLine() - firstTop), page);
        EXPECT_TRUE(Rows()->rect().contains(View()->CaretRect().center())) << "the caret's row is on screen";

        QTest::mouseRelease(Rows(), Qt::LeftButton, Qt::NoModifier, outside);
        const qsizetype released = View()->FirstVisibleLine();
        // The 150 ms pause gives any scrolling still running after the release time to move the
        // view.
        QTest::qWait(150);
        EXPECT_EQ(View()->FirstVisibleLine(), released) << "the release ends the scrolling";
    }
}

} // namespace
