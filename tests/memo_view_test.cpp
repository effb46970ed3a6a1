/*
 * Checks the memo view on a shown widget: how long lines wrap, how much layout work painting does,
 * scrolling by wheel, keys and scroll bar, selection and editing from the keyboard, word
 * selection, how control bytes are drawn, the context menu, and Home and End on wrapped rows. Two
 * helpers give the reference figures. RowStartsOfWholeLayout lays a whole string out in one
 * QTextLayout at the view's wrap width, and TextOfRows builds unbroken text of a chosen row count.
 * Results are read back through the view's caret, selection, row counts, scroll bar and a grabbed
 * image of the viewport.
 */
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <vector>
#include "platform/Memo.h"
#include "platform/MemoView.h"
#include "tests/support/MemoViewOnScreen.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitFor.h"

namespace {

// Where Text's rows start when one layout of the whole text makes them at Width.
std::vector<int> RowStartsOfWholeLayout(const QString& Text, const QFont& Font, int Width)
{
    // Each line the layout creates is given Width and its textStart is recorded, so entry k is the
    // column where row k begins; the wrap mode breaks at word boundaries and splits a word only
    // when it alone is wider than Width.
    QTextLayout layout(Text, Font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<int> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(Width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    return starts;
}

int RowsOfWholeLayout(const QString& Text, const QFont& Font, int Width)
{
    return int(RowStartsOfWholeLayout(Text, Font, Width).size());
}

TEST_F(MemoViewOnScreen, LongLineBreaksOnlyWhereItsLayoutWraps)
{
    QString words, unbroken;
    // words holds runs of 1 to 9 equal letters with spaces between them, and unbroken holds the
    // same letters with no spaces, so one wraps at spaces and the other inside the text; each ends
    // up 2000 characters long.
    for (int i = 0; unbroken.size() < 2000; ++i) {
        words += QString(1 + i % 9, QChar(u'a' + i % 26)) + ' ';
        unbroken += QChar(u'a' + i % 26);
    }
    for (const QString& text : {words.left(2000), unbroken}) {
        Memo.Clear();
        Memo.Lines()->Append(text);
        const MemoText& stored = View()->Text();
        ASSERT_EQ(stored.Line(0), text);
        EXPECT_EQ(View()->RowsOf(0), RowsOfWholeLayout(text, View()->font(), WrapWidth()))
            << "no break where the text was cut into pieces";
        // More than four rows makes sure the comparison covers real wrapping.
        EXPECT_GT(View()->RowsOf(0), 4);
    }
}

TEST_F(MemoViewOnScreen, PaintingLaysOutOnlyTheRowsOnScreen)
{
    AddLines(100000);
    CatchUp();
    EXPECT_EQ(View()->FirstVisibleLine() + VisibleRows(), 100000 + 1) << "the view follows the newest text";

    View()->verticalScrollBar()->setValue(50000);
    // LayoutsMade counts the layouts the view has built, so the difference across one synchronous
    // repaint is what painting this page cost; it is bounded by the rows on screen, not by the
    // 100000 lines.
    const qint64 before = View()->LayoutsMade();
    View()->viewport()->repaint();
    const qint64 made = View()->LayoutsMade() - before;
    EXPECT_EQ(View()->FirstVisibleLine(), 50000);
    EXPECT_GT(made, 0);
    // One to break each line into rows, one to draw each row.
    EXPECT_LE(made, 2 * (VisibleRows() + 2));
}

TEST_F(MemoViewOnScreen, WheelKeysAndScrollBarMoveTheView)
{
    AddLines(300);
    CatchUp();
    const qsizetype bottom = View()->FirstVisibleLine();
    ASSERT_GT(bottom, 200);

    // An angle delta of +120 on the y axis is one wheel notch toward the top.
    QWheelEvent up(QPointF(50, 50), View()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View()->viewport(), &up);
    EXPECT_LT(View()->FirstVisibleLine(), bottom);

    View()->verticalScrollBar()->setValue(0);
    EXPECT_EQ(View()->FirstVisibleLine(), 0);

    QTest::keyClick(View(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(View()->FirstVisibleLine(), bottom);
    EXPECT_EQ(View()->Caret(), View()->Text().End());
    QTest::keyClick(View(), Qt::Key_PageUp);
    // Page Up from the bottom moves the first visible line up by exactly the number of rows on
    // screen.
    EXPECT_EQ(View()->FirstVisibleLine(), bottom - VisibleRows());
    QTest::keyClick(View(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(View()->FirstVisibleLine(), 0);
    EXPECT_EQ(View()->Caret(), (MemoPosition{0, 0}));
}

TEST_F(MemoViewOnScreen, LineShorterThanTheRowsScrolledIntoIt)
{
    Memo.Lines()->Append(QString(6000, u'w'));
    Memo.Lines()->Append("after");
    CatchUp();
    View()->verticalScrollBar()->setValue(40);
    View()->viewport()->repaint();
    ASSERT_EQ(View()->FirstVisibleLine(), 0) << "premise: the view starts inside the long line";

    // Replacing the long line with "short" leaves the view standing at a row that line no longer
    // has; the repaint and the click that follow must cope with that.
    Memo.Lines()->Put(0, "short");
    View()->viewport()->repaint();
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(View()->Caret().Line, 0);
    CatchUp();
    EXPECT_TRUE(View()->viewport()->rect().contains(View()->CaretRect()));
}

TEST_F(MemoViewOnScreen, SelectionByKeyboard)
{
    Memo.Lines()->Append("abc");
    Memo.Lines()->Append("defg");
    Memo.Lines()->Append("hi");
    // Anchor and caret at {0,1}, just after the "a".
    View()->Select({0, 1}, {0, 1});

    struct Step {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        QString Selected;
    };
    // The anchor stays at {0,1} throughout. Shift+Down goes from {1,0} to {2,0} and End to {2,2}.
    // Ctrl+Shift+Home goes to {0,0}, before the anchor, which selects "a". Ctrl+Shift+End goes to
    // the text's end, which lies after the last line's break.
    const Step steps[] = {
        {Qt::Key_Right, Qt::ShiftModifier, "b"},
        {Qt::Key_Right, Qt::ShiftModifier, "bc"},
        {Qt::Key_Right, Qt::ShiftModifier, "bc\n"},
        {Qt::Key_Down, Qt::ShiftModifier, "bc\ndefg\n"},
        {Qt::Key_End, Qt::ShiftModifier, "bc\ndefg\nhi"},
        {Qt::Key_Home, Qt::ShiftModifier, "bc\ndefg\n"},
        {Qt::Key_Up, Qt::ShiftModifier, "bc\n"},
        {Qt::Key_Left, Qt::ShiftModifier, "bc"},
        {Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier, "a"},
        {Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier, "bc\ndefg\nhi\n"},
    };
    for (const Step& step : steps) {
        QTest::keyClick(View(), step.Key, step.Modifiers);
        EXPECT_EQ(Selected(), step.Selected) << "key " << std::hex << step.Key;
    }
    QTest::keyClick(View(), Qt::Key_Left);
    EXPECT_FALSE(View()->HasSelection()) << "a move without Shift drops the selection";
}

TEST_F(MemoViewOnScreen, EditingKeysCopyCutPasteAndDelete)
{
    Memo.Lines()->Append("one two");
    Memo.Lines()->Append("three");
    // From column 4 of "one two" to column 2 of "three" selects "two\nth".
    View()->Select({0, 4}, {1, 2});
    QTest::keyClick(View(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "two\nth");

    // Shift+Delete cuts: the text joins into "one ree" and the clipboard keeps the text that
    // Ctrl+Insert copied.
    QTest::keyClick(View(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(View()->Text().TextBetween({}, View()->Text().End()), "one ree\n");
    EXPECT_EQ(QApplication::clipboard()->text(), "two\nth");

    QTest::keyClick(View(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(View()->Text().TextBetween({}, View()->Text().End()), "one two\nthree\n");
    // After Shift+Insert pastes the text back, the caret stands at the end of what was pasted.
    EXPECT_EQ(View()->Caret(), (MemoPosition{1, 2}));

    // From {1,2} in "three", Backspace removes "h" and Delete then removes "r", leaving "tee".
    QTest::keyClick(View(), Qt::Key_Backspace);
    QTest::keyClick(View(), Qt::Key_Delete);
    EXPECT_EQ(View()->Text().TextBetween({}, View()->Text().End()), "one two\ntee\n")
        << "Backspace and Delete, no handler: a character each side";
}

TEST_F(MemoViewOnScreen, DoubleClickSelectsAWord)
{
    Memo.Lines()->Append("alpha beta_2 gamma");
    View()->Select({0, 8}, {0, 8});
    // After the caret is placed at column 8, its center lies inside "beta_2".
    const QPoint inBeta = View()->CaretRect().center();
    QTest::mouseDClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, inBeta);
    EXPECT_EQ(Selected(), "beta_2");
}

// Every byte without a picture of its own shows as a box the view draws, also with a font that
// has none of the control pictures: in a row of them each cell shows something, and alone at the
// start of a line each looks different from the others (a font's missing glyph looks the same
// for all). What is stored and copied stays the byte itself.
TEST_F(MemoViewOnScreen, ControlBytesShowAsBoxesInTheirOwnCells)
{
    // DejaVu Sans at 13 pixels is checked to have no glyph for U+2401, so any box that appears is
    // the view's own drawing.
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    View()->setFont(font);
    ASSERT_FALSE(QFontMetrics(font).inFontUcs4(0x2401)) << "premise: no font draws the control pictures";
    View()->resize(1200, 700);

    // One line holds all the bytes together, and each byte also gets a line of its own so its box
    // can be compared alone; carriage return is not in the set.
    QString bytes;
    for (char16_t c = 0x01; c < 0x20; ++c)
        if (c != u'\r')
            bytes += QChar(c);
    for (const char16_t c : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xAD})
        bytes += QChar(c);
    if (!QFontMetrics(font).inFontUcs4(0x0378))
        bytes += QChar(0x0378);   // a character no font draws
    Memo.Lines()->Append(bytes);
    for (const QChar c : bytes)
        Memo.Lines()->Append(QString(c));
    CatchUp();
    ASSERT_EQ(View()->RowsOf(0), 1) << "premise: one row, so that cell edges are caret places";
    ASSERT_GT(View()->PageRows(), bytes.size() + 1) << "premise: every line on screen";

    // A character's cell: from the caret before it to the caret after it.
    const auto cellOf = [&](MemoPosition At) {
        View()->Select(At, At);
        const QRect before = View()->CaretRect();
        View()->Select({At.Line, At.Column + 1}, {At.Line, At.Column + 1});
        // The cell ends one pixel left of the next caret, so neighbouring cells do not overlap.
        return QRect(before.topLeft(), QPoint(View()->CaretRect().left() - 1, before.bottom()));
    };
    std::vector<QRect> inRow, alone;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        inRow.push_back(cellOf({0, i}));
        alone.push_back(cellOf({1 + i, 0}));
    }
    View()->Select(View()->Text().End(), View()->Text().End());   // the caret out of the way
    View()->viewport()->repaint();
    // The grab is compared pixel by pixel against the palette's base color.
    const QImage shot = View()->viewport()->grab().toImage();
    const QRgb background = View()->palette().color(QPalette::Base).rgb();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const QRect cell = inRow[size_t(i)];
        EXPECT_GE(cell.width(), 8) << "byte " << std::hex << int(bytes[i].unicode());
        int drawn = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                drawn += shot.pixel(x, y) != background;
        // A cell needs at least as many non-background pixels as it has pixel rows.
        EXPECT_GE(drawn, cell.height()) << "byte " << std::hex << int(bytes[i].unicode()) << " shows nothing";
        const QImage own = shot.copy(alone[size_t(i)]);
        // Each lone cell's image is compared with every earlier one, so any two bytes with
        // identical pictures fail.
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_NE(own, shot.copy(alone[size_t(j)]))
                << "bytes " << std::hex << int(bytes[i].unicode()) << " and " << int(bytes[j].unicode()) << " look the same";
    }

    // Selecting the whole first line gives back the bytes as stored, not the boxes drawn for them.
    View()->Select({0, 0}, {0, bytes.size()});
    EXPECT_EQ(Selected(), bytes);
}

TEST_F(MemoViewOnScreen, ContextMenuOffersTheEditingCommands)
{
    Memo.Lines()->Append("text");
    View()->Select({0, 0}, {0, 2});
    QStringList offered;
    // The zero timer can only fire in an event loop that runs while the menu is open. The callback
    // records each entry with its & marks stripped and " (off)" added to disabled ones, then
    // closes the menu.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    offered << action->text().remove('&') + (action->isEnabled() ? "" : " (off)");
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), View()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(View()->viewport(), &event);
    QApplication::clipboard()->clear();
    // The third entry is not checked; Cut, Copy and Delete must also be enabled while two
    // characters are selected.
    EXPECT_EQ(offered.mid(0, 2), (QStringList{"Cut", "Copy"}));
    EXPECT_EQ(offered.mid(3), (QStringList{"Delete", "Select All"}));
}

// Unbroken text that the view wraps into exactly Rows rows.
QString TextOfRows(int Rows, const QFont& Font, int Width)
{
    // perRow is how many "x" fit in Width, and the text fills Rows - 1 rows plus half of one more;
    // with Width 400 and an advance of 8, perRow is 50 and three rows take 125 characters.
    const int perRow = Width / QFontMetrics(Font).horizontalAdvance(u'x');
    return QString(perRow * (Rows - 1) + perRow / 2, u'x');
}

TEST_F(MemoViewOnScreen, ThumbAndWheelReachTheLastRowWhateverTheRowsPerLine)
{
    for (const int rowsPerLine : {1, 2, 5}) {
        SCOPED_TRACE(testing::Message() << rowsPerLine << " rows per line");
        Memo.Clear();
        const QString line = TextOfRows(rowsPerLine, View()->font(), WrapWidth());
        for (int i = 0; i < 200; ++i)
            Memo.Lines()->Append(line);
        Memo.Lines()->Append("LAST LINE");
        ASSERT_EQ(View()->RowsOf(0), rowsPerLine) << "premise";
        QScrollBar* bar = View()->verticalScrollBar();

        // The thumb dragged from the top to the end.
        QTest::keyClick(View(), Qt::Key_Home, Qt::ControlModifier);
        View()->viewport()->repaint();
        // Holding the slider down around setValue makes the jump arrive as a thumb drag.
        bar->setSliderDown(true);
        bar->setValue(bar->maximum());
        bar->setSliderDown(false);
        EXPECT_TRUE(ShowsLastRowAtBottom()) << "thumb at the end";

        // The wheel from the top: screen rows a notch, on until it stops.
        QTest::keyClick(View(), Qt::Key_Home, Qt::ControlModifier);
        View()->viewport()->repaint();
        Wheel(-1);
        EXPECT_EQ(View()->FirstVisibleLine(), QApplication::wheelScrollLines() / rowsPerLine);
        EXPECT_EQ(bar->value(), QApplication::wheelScrollLines());
        auto standing = Standing();
        // Notches stop once one leaves Standing unchanged, and the 2000 limit ends the loop if the
        // view never stops.
        for (int notch = 0; notch < 2000; ++notch) {
            Wheel(-1);
            if (Standing() == standing)
                break;
            standing = Standing();
        }
        EXPECT_TRUE(ShowsLastRowAtBottom()) << "wheel to the end";
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(Standing(), standing) << "the down arrow at the end";

        // And back up to the first row.
        for (int notch = 0; notch < 2000 && Standing() != std::pair<qsizetype, int>{0, 0}; ++notch)
            Wheel(1);
        EXPECT_EQ(Standing(), (std::pair<qsizetype, int>{0, 0}));
    }
}

TEST_F(MemoViewOnScreen, PageDownAndUpStopAtEitherEnd)
{
    AddLines(5);
    QTest::keyClick(View(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(View(), Qt::Key_PageDown);
    // Five lines fit on screen, so Page Down cannot scroll and moves the caret to the text's end
    // instead.
    EXPECT_EQ(Standing(), (std::pair<qsizetype, int>{0, 0})) << "a text shorter than the view";
    EXPECT_EQ(View()->Caret(), View()->Text().End());

    Memo.Clear();
    // Each of the 300 lines takes two rows, so a page of screen rows is not a page of lines.
    const QString line = TextOfRows(2, View()->font(), WrapWidth());
    for (int i = 0; i < 300; ++i)
        Memo.Lines()->Append(line);
    QTest::keyClick(View(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(View(), Qt::Key_PageUp);
    EXPECT_EQ(Standing(), (std::pair<qsizetype, int>{0, 0})) << "Page Up on the first page";
    QTest::keyClick(View(), Qt::Key_PageDown);
    EXPECT_EQ(View()->verticalScrollBar()->value(), VisibleRows()) << "a page of screen rows";

    QTest::keyClick(View(), Qt::Key_End, Qt::ControlModifier);
    View()->viewport()->repaint();
    const auto lastPage = Standing();
    QTest::keyClick(View(), Qt::Key_PageDown);
    EXPECT_EQ(Standing(), lastPage) << "Page Down on the last page";
    EXPECT_TRUE(ShowsLastRowAtBottom());
}

TEST_F(MemoViewOnScreen, HomeAndEndActOnTheScreenRow)
{
    QString words, unbroken(3000, u'u');
    for (int i = 0; words.size() < 3000; ++i)
        words += QString(1 + i % 7, QChar(u'a' + i % 26)) + ' ';
    words = words.left(3000);

    for (const QString& text : {words, unbroken}) {
        Memo.Clear();
        Memo.Lines()->Append(text);
        const std::vector<int> starts = RowStartsOfWholeLayout(text, View()->font(), WrapWidth());
        ASSERT_GT(starts.size(), 3u);
        // The end of row 1: where row 2 starts, before the space the row wrapped at.
        const int rowEnd = starts[2] - (text[starts[2] - 1] == u' ' ? 1 : 0);
        // Two columns into row 1, away from both of its ends.
        const MemoPosition inRow{0, starts[1] + 2};

        View()->Select(inRow, inRow);
        QTest::keyClick(View(), Qt::Key_End, Qt::ShiftModifier);
        EXPECT_EQ(Selected(), text.mid(inRow.Column, rowEnd - inRow.Column)) << "Shift+End";
        View()->Select(inRow, inRow);
        QTest::keyClick(View(), Qt::Key_Home, Qt::ShiftModifier);
        // Shift+Home from there selects back to the start of row 1, two characters.
        EXPECT_EQ(Selected(), text.mid(starts[1], 2)) << "Shift+Home";
        QTest::keyClick(View(), Qt::Key_End);
        // End starts from the start of row 1, where Shift+Home left the caret, and stops at the
        // end of that row, not of the line.
        EXPECT_EQ(View()->Caret(), (MemoPosition{0, rowEnd})) << "End";
        QTest::keyClick(View(), Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(View()->Caret(), (MemoPosition{0, 0})) << "Ctrl+Home";
        QTest::keyClick(View(), Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(View()->Caret(), View()->Text().End()) << "Ctrl+End";
    }
}

} // namespace
