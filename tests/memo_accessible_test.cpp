/*
 * Checks that the memo view's Qt accessibility interface reports the same text, caret, selection,
 * lines and character boxes as the view itself. The fixture builds on MemoViewOnScreen for View()
 * and Memo. Its helpers turn a MemoPosition into a flat offset by measuring the text that comes
 * before it. That lets each accessibility answer be compared with the view's own model.
 * ExpectItReadsTheText compares the length, the whole text and the cursor offset, and it is run
 * again after every edit.
 */
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include "platform/Memo.h"
#include "platform/MemoView.h"
#include "tests/support/MemoViewOnScreen.h"
#include "tests/support/QtPrinters.h"

namespace {

class MemoAccessibility : public MemoViewOnScreen {
protected:
    // Looked up anew on each call rather than held in the fixture.
    QAccessibleInterface* Interface() { return QAccessible::queryAccessibleInterface(View()); }
    QAccessibleTextInterface* Text() { return Interface()->textInterface(); }
    QString Whole() { return View()->Text().TextBetween({}, View()->Text().End()); }
    // The offset of a position in the text as one string.
    int OffsetOf(MemoPosition At) { return int(View()->Text().TextBetween({}, At).size()); }

    // What the interface says against the text itself.
    void ExpectItReadsTheText()
    {
        QAccessibleTextInterface* text = Text();
        ASSERT_NE(text, nullptr);
        const QString whole = Whole();
        EXPECT_EQ(text->characterCount(), whole.size());
        EXPECT_EQ(text->text(0, text->characterCount()), whole);
        // The caret is compared as a flat offset, with each line break counted as one character:
        // in "ab\ncd" the position {1,0} gives TextBetween "ab\n", which is offset 3.
        EXPECT_EQ(text->cursorPosition(), OffsetOf(View()->Caret()));
    }
};

TEST_F(MemoAccessibility, EditableMultiLineTextWithTheDisplaysLines)
{
    QAccessibleInterface* memo = Interface();
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->role(), QAccessible::EditableText);
    EXPECT_TRUE(memo->state().multiLine);
    EXPECT_TRUE(memo->state().editable);
    ASSERT_NE(memo->textInterface(), nullptr);
    EXPECT_NE(memo->editableTextInterface(), nullptr);

    // Lines of many lengths, more than a block of the per-block sums, a control byte among them.
    for (int i = 0; i < 2500; ++i)
        Memo.Lines()->Append(QString(i % 7, u'x') + QString::number(i) + (i % 100 == 0 ? "\x01" : ""));
    ExpectItReadsTheText();

    QAccessibleTextInterface* text = Text();
    for (const MemoPosition at : {MemoPosition{0, 0}, {1023, 2}, {1024, 0}, {1500, 3}, {2499, 4}}) {
        int start = -1, end = -1;
        const QString line = text->textAtOffset(OffsetOf(at), QAccessible::LineBoundary, &start, &end);
        // LineBoundary gives a line together with its break, the last line included, because each
        // Append leaves a break after its text.
        EXPECT_EQ(line, View()->Text().Line(at.Line) + "\n") << "line " << at.Line;
        EXPECT_EQ(start, OffsetOf({at.Line, 0}));
        // Setting the cursor by offset must map back to the same line and column.
        text->setCursorPosition(OffsetOf(at));
        EXPECT_EQ(View()->Caret(), at);
    }

    View()->Select({10, 1}, {1200, 2});
    EXPECT_EQ(text->selectionCount(), 1);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, OffsetOf({10, 1}));
    EXPECT_EQ(end, OffsetOf({1200, 2}));
    // The cursor offset equals the selection's end, so the caret stands at the second position
    // given to Select.
    EXPECT_EQ(text->cursorPosition(), end);

    // Edits at the end, in the middle and at the start keep the offsets right.
    Memo.Lines()->Put(2499, "changed last line");
    ExpectItReadsTheText();
    QAccessibleEditableTextInterface* edit = Interface()->editableTextInterface();
    edit->replaceText(OffsetOf({1100, 0}), OffsetOf({1301, 1}), "one\ntwo");
    EXPECT_EQ(View()->Text().Line(1101), "twoxxxxx1301");
    ExpectItReadsTheText();
    edit->insertText(0, "start ");
    ExpectItReadsTheText();
    Memo.Clear();
    ExpectItReadsTheText();
}

TEST_F(MemoAccessibility, CharacterRectanglesOfTheRowsOnScreen)
{
    Memo.Lines()->Append("first");
    Memo.Lines()->Append("second line");
    QAccessibleTextInterface* text = Text();
    const int offset = OffsetOf({1, 3});
    const QRect cell = text->characterRect(offset);
    const QRect inView = View()->CharacterRect({1, 3});
    // characterRect is in screen coordinates: the view's own box is moved from viewport
    // coordinates to global ones, and its size is kept.
    EXPECT_EQ(cell, QRect(View()->viewport()->mapToGlobal(inView.topLeft()), inView.size()));
    EXPECT_TRUE(View()->viewport()->rect().contains(inView));
    EXPECT_GT(cell.width(), 1);
    EXPECT_LT(text->characterRect(OffsetOf({0, 3})).bottom(), cell.top()) << "the line above, above";
    // Going from point to offset must return the same character.
    EXPECT_EQ(text->offsetAtPoint(cell.center()), offset);
}

TEST_F(MemoAccessibility, TextAroundAnOffsetByCharacterWordAndLine)
{
    Memo.Lines()->Append("alpha beta");
    Memo.Lines()->Append("gamma");
    QAccessibleTextInterface* text = Text();
    struct Case {
        QAccessible::TextBoundaryType Boundary;
        QString At, Before, After;
    };
    const Case cases[] = {
        {QAccessible::CharBoundary, "e", "b", "t"},
        {QAccessible::WordBoundary, "beta", " ", "\n"},
        {QAccessible::LineBoundary, "alpha beta\n", "", "gamma\n"},
    };
    // In "alpha beta\ngamma\n", offset 7 is the 'e' of "beta". The character before it is 'b', and
    // the word before it is the single space.
    const int inBeta = 7;
    for (const Case& c : cases) {
        int start = -1, end = -1;
        EXPECT_EQ(text->textAtOffset(inBeta, c.Boundary, &start, &end), c.At) << c.Boundary;
        EXPECT_EQ(text->text(start, end), c.At);
        EXPECT_EQ(text->textBeforeOffset(inBeta, c.Boundary, &start, &end), c.Before) << c.Boundary;
        EXPECT_EQ(text->textAfterOffset(inBeta, c.Boundary, &start, &end), c.After) << c.Boundary;
    }
}

} // namespace
