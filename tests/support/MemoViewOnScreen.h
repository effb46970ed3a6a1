#pragma once
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>
#include "platform/Memo.h"
#include "platform/MemoView.h"

// A shown memo of the display's size, with the focus.
class MemoViewOnScreen : public testing::Test {
protected:
    MemoViewOnScreen()
    {
        Memo.SetBounds(0, 0, 385, 353);
        Memo.SetScrollBars(ssBoth);
        View()->show();
        QApplication::setActiveWindow(View());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(View(), 10000));
        View()->setFocus();
    }

    MemoView* View() { return static_cast<MemoView*>(Memo.Widget()); }
    int VisibleRows() { return View()->PageRows(); }
    // The width the view wraps at: its viewport less the margin on each side.
    int WrapWidth() { return View()->viewport()->width() - 8; }

    // Lets the coalesced refresh run and the view be painted.
    void CatchUp()
    {
        QTest::qWait(50);
        View()->viewport()->repaint();
    }

    QString Selected()
    {
        QApplication::clipboard()->clear();
        View()->Copy();
        return QApplication::clipboard()->text();
    }

    void AddLines(int Count, const QString& Prefix = "line ")
    {
        for (int i = 0; i < Count; ++i)
            Memo.Lines()->Append(Prefix + QString::number(i));
    }

    // One notch of the wheel over the view (down when Notches is negative), then its paint.
    void Wheel(int Notches)
    {
        const QPointF at(50, 50);
        QWheelEvent wheel(at, View()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * Notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(View()->viewport(), &wheel);
        View()->viewport()->repaint();
    }

    // Where the view stands: its first line and the scroll bar's value.
    std::pair<qsizetype, int> Standing() { return {View()->FirstVisibleLine(), View()->verticalScrollBar()->value()}; }

    // Whether the view shows the text's last row in its bottom row, with the thumb at the
    // end: then Ctrl+End, which brings the last row to the bottom, moves nothing.
    testing::AssertionResult ShowsLastRowAtBottom()
    {
        View()->viewport()->repaint();
        QScrollBar* bar = View()->verticalScrollBar();
        if (bar->value() != bar->maximum())
            return testing::AssertionFailure() << "thumb at " << bar->value() << " of " << bar->maximum();
        const auto before = Standing();
        QTest::keyClick(View(), Qt::Key_End, Qt::ControlModifier);
        View()->viewport()->repaint();
        if (Standing() != before)
            return testing::AssertionFailure() << "Ctrl+End moved the view from line " << before.first << " to "
                                               << View()->FirstVisibleLine();
        // Below the view's margin of 4 pixels, the last whole row it shows.
        const int bottomRow = 4 + (VisibleRows() - 1) * View()->fontMetrics().lineSpacing();
        if (View()->CaretRect().top() != bottomRow)
            return testing::AssertionFailure() << "last row at y " << View()->CaretRect().top() << ", bottom row at "
                                               << bottomRow;
        return testing::AssertionSuccess();
    }

    TMemo Memo{nullptr};
};
