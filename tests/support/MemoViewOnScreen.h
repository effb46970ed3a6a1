#pragma once
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>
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

    TMemo Memo{nullptr};
};
