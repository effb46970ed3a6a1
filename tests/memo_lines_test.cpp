/*
 * Checks TMemo's Lines list against the view's text and the clipboard. The text is a set of lines
 * joined by breaks. When the text ends with a break, the empty line after it can be read and
 * written by index but is not counted by Count(). The fixture's helpers read the counted lines,
 * rebuild the content with Clear and Append, paste at a position, find markers, and grow a line by
 * reading, adding to it and putting it back. They also copy a selection through the clipboard to
 * get the exact joined text with its breaks. Pattern builds long letter-only strings to exercise
 * long-line storage.
 */
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <climits>
#include <gtest/gtest.h>
#include "platform/Memo.h"
#include "platform/MemoView.h"
#include "tests/support/QtPrinters.h"

namespace {

class MemoLines : public testing::Test {
protected:
    MemoLines()
    {
        Memo.SetBounds(0, 0, 385, 353);
        Memo.SetScrollBars(ssBoth);
    }

    MemoView* View() { return static_cast<MemoView*>(Memo.Widget()); }

    // Every line the list reads, the uncounted empty last line included when there is one.
    QStringList AllLines()
    {
        QStringList lines;
        for (int i = 0; i < Lines->Count(); ++i)
            lines << Lines->Get(i);
        return lines;
    }

    void SetLines(const QStringList& Texts)
    {
        Memo.Clear();
        for (const QString& text : Texts)
            Lines->Append(text);
    }

    // What the operator gets on the clipboard after selecting from one position to another
    // and copying.
    QString CopyBetween(MemoPosition Start, MemoPosition End)
    {
        View()->Select(Start, End);
        View()->Copy();
        // The clipboard shows the exact text with its breaks, which the Lines list hides.
        return QApplication::clipboard()->text();
    }
    QString CopyAll()
    {
        // With the clipboard cleared first, the text read back comes either from this copy or is
        // empty.
        QApplication::clipboard()->clear();
        return CopyBetween({}, View()->Text().End());
    }

    void Paste(MemoPosition Position, const QString& Text)
    {
        // An empty selection at Position puts the caret there, so Paste inserts at that point.
        View()->Select(Position, Position);
        QApplication::clipboard()->setText(Text);
        View()->Paste();
    }

    // Position of a marker character that occurs once in the text.
    MemoPosition PositionOf(QChar Marker)
    {
        const MemoText& text = View()->Text();
        // Returns the first match, searching line by line; when the marker is absent it returns {}
        // after recording a failure.
        for (qsizetype line = 0; line < text.LineCount(); ++line)
            if (const qsizetype column = text.Line(line).indexOf(Marker); column >= 0)
                return {line, column};
        ADD_FAILURE() << "marker not found";
        return {};
    }

    // The receive display's way of adding to a line.
    void AddToLine(int LineNo, const QString& Text)
    {
        // Reads the line, adds to the copy and puts the result back, so each growth replaces the
        // whole line.
        UnicodeString Line = Lines->Get(LineNo);
        Line += Text;
        Lines->Put(LineNo, Line);
    }

    static QString Pattern(qsizetype Length)
    {
        QString text;
        text.reserve(Length);
        for (qsizetype i = 0; i < Length; ++i)
            text += QChar(char16_t(u'a' + (i * 7 + i / 26) % 26));
        return text;
    }

    TMemo Memo{nullptr};
    TStrings* Lines = Memo.Lines();
};

TEST_F(MemoLines, StartsEmptyWithNoLines)
{
    EXPECT_EQ(Lines->Count(), 0);
    // Reading past the counted lines gives an empty string.
    EXPECT_EQ(Lines->Get(0), "");
}

TEST_F(MemoLines, CountLeavesOutOnlyAnEmptyLastLine)
{
    // On an empty memo, this gives the text "\n": one counted empty line, followed by the
    // uncounted empty line at index 1.
    Lines->Append("");
    EXPECT_EQ(Lines->Count(), 1) << "one empty line and the empty line after its break";
    Lines->Put(1, "AB");
    EXPECT_EQ(Lines->Count(), 2) << "the last line has text now";
    Lines->Append("");
    EXPECT_EQ(Lines->Count(), 2);
    EXPECT_EQ(AllLines(), (QStringList{"", "AB"}));
    EXPECT_EQ(Lines->Get(2), "") << "the empty last line can be read";
    // The second Append put a break after "AB", so the copy ends with one.
    EXPECT_EQ(CopyAll(), "\nAB\n");
}

TEST_F(MemoLines, EmptyLastLineCanBeReplaced)
{
    SetLines({"one", "two"});
    ASSERT_EQ(Lines->Count(), 2);
    Lines->Put(2, "three");
    EXPECT_EQ(AllLines(), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(CopyAll(), "one\ntwo\nthree") << "no break is added after the replaced line";
}

TEST_F(MemoLines, AppendAfterEmptyAndAfterFilledLastLine)
{
    SetLines({"a"});   // "a\n": the last line is empty
    Lines->Append("b");
    EXPECT_EQ(CopyAll(), "a\nb\n") << "text and break go in front of the empty last line";

    Lines->Put(2, "c");   // "a\nb\nc": the last line holds text
    Lines->Append("d");
    EXPECT_EQ(CopyAll(), "a\nb\nc\nd") << "a break and the text go after the last character";
    EXPECT_EQ(Lines->Count(), 4);
}

TEST_F(MemoLines, AppendEmptyTextAddsOneEmptyLineWithTheCaretAtItsStart)
{
    struct Case {
        QStringList Lines;
        int LastLine;   // -1: the text ends with a break; else that line is filled in
        QString Expected;
    };
    // Appending "" to "" gives "\n", and to "x\n" gives "x\n\n". When the last line holds "y",
    // only a break is added, giving "x\ny\n".
    const Case cases[] = {
        {{}, -1, "\n"},
        {{"x"}, -1, "x\n\n"},
        {{"x"}, 1, "x\ny\n"},
    };
    for (const Case& c : cases) {
        SetLines(c.Lines);
        if (c.LastLine >= 0)
            Lines->Put(c.LastLine, "y");
        Lines->Append("");
        EXPECT_FALSE(View()->HasSelection());
        // LastIndex names the new empty line after the break.
        EXPECT_EQ(View()->Caret(), (MemoPosition{Lines->LastIndex(), 0})) << "caret at the start of the new empty line";
        EXPECT_EQ(Lines->Get(Lines->LastIndex()), "");
        EXPECT_EQ(CopyAll(), c.Expected);
    }
}

TEST_F(MemoLines, IndexNamingNoLineReadsEmptyAndChangesNothing)
{
    SetLines({"one", "two"});
    Lines->Put(2, "three");   // no empty last line now: index 3 names no line
    const QString before = CopyAll();
    // Negative, past-the-end and extreme indexes change neither the text nor the count.
    for (int index : {-1, 3, 4, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Lines->Get(index), "");
        Lines->Put(index, "lost");
        EXPECT_EQ(CopyAll(), before);
        EXPECT_EQ(Lines->Count(), 3);
    }
}

TEST_F(MemoLines, ControlAndOtherCharactersStayInsideTheirLine)
{
    // Every one of these stays inside the single line it is put into, even the ones holding \n, \r
    // or U+2029.
    const QString texts[] = {
        "a\nb",
        "\r",
        "\r\n",
        "x\ty",
        QString("x") + QChar(0x01) + QChar(0x1B) + QChar(0x7F) + "y",
        QString(QChar(0)) + "z",
        QString("p") + QChar(0x2028) + "q" + QChar(0x2029) + "r",
        QString(QChar(0xFDD0)) + QChar(0xFDD1),
        QString(QChar(0x240A)) + QChar(0x240D) + "real stand-in characters",
        QString("\n\n\n"),
        QString::fromUtf8("\u00e9\u00ff\u0080 one byte each"),
        QString::fromUtf8("\u20ac\u00e9 and one wider"),
        QString::fromUcs4(U"\U0001F600"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        SetLines({"before", "", "after"});
        Lines->Put(1, text);
        EXPECT_EQ(Lines->Count(), 3);
        EXPECT_EQ(AllLines(), (QStringList{"before", text, "after"}));
        EXPECT_EQ(CopyAll(), "before\n" + text + "\nafter\n");

        Lines->Append(text);
        EXPECT_EQ(Lines->Get(3), text) << "appended text keeps them too";
        EXPECT_EQ(Lines->Count(), 4);
    }
}

TEST_F(MemoLines, LongLineGrownInSegmentsReadsBackWhole)
{
    SetLines({"first", ""});   // line 1 is filled, line 2 stays the empty last line
    const QString expected = Pattern(300000);
    // 300000 characters in 127-character pieces take 2363 puts, and the last piece is 26
    // characters long.
    for (qsizetype pos = 0; pos < expected.size(); pos += 127)
        AddToLine(1, expected.mid(pos, 127));
    EXPECT_EQ(Lines->Get(1), expected);
    EXPECT_EQ(Lines->Count(), 2);
    EXPECT_EQ(Lines->Get(0), "first");
    EXPECT_EQ(Lines->Get(2), "");
    EXPECT_EQ(CopyAll(), "first\n" + expected + "\n");
}

TEST_F(MemoLines, PartsOfALineReadAsTheWholeLineHasThem)
{
    // One byte a character, wider characters, and the line being written: each stored its way.
    const QStringList texts = {QString("abc\x01") + QChar(0xE9) + "def", QString::fromUtf8("ab\u20accd\U0001F600ef"),
                               Pattern(40)};
    SetLines(texts.mid(0, 2));
    // Index 2 is the empty last line after the two Appends, so the third text is built by growing
    // that line.
    AddToLine(2, texts[2]);
    const MemoText& text = View()->Text();
    for (qsizetype line = 0; line < texts.size(); ++line) {
        const QString& whole = texts[line];
        const qsizetype n = whole.size();
        SCOPED_TRACE(whole.toStdString());
        ASSERT_EQ(text.LineLength(line), n);
        // Ranges that run past the end are expected to behave as QString::mid does. {n-1,5} gives
        // one character; {n,1} and {n+3,2} give empty strings.
        const std::pair<qsizetype, qsizetype> parts[] = {{0, 0}, {0, n}, {2, 3}, {n - 1, 5}, {n, 1}, {n + 3, 2}};
        for (const auto& [from, length] : parts)
            EXPECT_EQ(text.LineSlice(line, from, length), whole.mid(from, length)) << from << "+" << length;
        for (qsizetype column = 0; column < n; ++column)
            EXPECT_EQ(text.At(line, column), whole[column]) << column;
    }
}

TEST_F(MemoLines, CallerKeepingOrChangingTheTextItWasGiven)
{
    SetLines({"", ""});
    const QString base = Pattern(5000);
    Lines->Put(1, base);

    {   // The caller keeps its own copy alive while it adds to another.
        const UnicodeString kept = Lines->Get(1);
        UnicodeString grown = kept;
        grown += "tail";
        Lines->Put(1, grown);
    }
    EXPECT_EQ(Lines->Get(1), base + "tail");

    {   // The text given out is changed in place at its start, then added to.
        UnicodeString changed = Lines->Get(1);
        changed[0] = u'#';
        changed += "more";
        Lines->Put(1, changed);
    }
    EXPECT_EQ(Lines->Get(1), "#" + base.mid(1) + "tailmore");

    {   // The text given out is cut short in place.
        UnicodeString cut = Lines->Get(1);
        cut.truncate(100);
        Lines->Put(1, cut);
    }
    // The line is cut to 100 characters: "#" followed by the 99 characters that come after the
    // first one.
    EXPECT_EQ(Lines->Get(1), "#" + base.mid(1, 99));
}

TEST_F(MemoLines, PutInsideALongLineReplacesIt)
{
    const QString original = Pattern(4000);
    const QString cases[] = {
        original.left(1500),                                   // shorter, ends inside a chunk
        original.left(512),                                    // shorter, a round length
        QString(original).replace(2000, 1, "#"),               // differs in the middle
        "Z" + original.mid(1),                                 // differs in its first character
        original.left(3000) + Pattern(2500),                   // same start, different longer end
        "",                                                    // empties the line
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.size());
        SetLines({"above", original, "below"});
        Lines->Put(1, text);
        EXPECT_EQ(AllLines(), (QStringList{"above", text, "below"}));
        EXPECT_EQ(CopyAll(), "above\n" + text + "\nbelow\n");
        // After each replacement, the line must also grow correctly from its new length.
        AddToLine(1, "+");
        EXPECT_EQ(Lines->Get(1), text + "+") << "the line goes on growing correctly";
    }
}

TEST_F(MemoLines, CaretStandsJustAfterThePutText)
{
    SetLines({"a", "xxxxxxxx", "c"});
    View()->Select({0, 0}, {1, 3});

    Lines->Put(1, "hello");
    EXPECT_FALSE(View()->HasSelection()) << "a selection does not survive a write";
    // Put clears the selection and leaves the caret at the end of the put text: column 5, the
    // length of "hello".
    EXPECT_EQ(View()->Caret(), (MemoPosition{1, 5}));

    const QString longText = Pattern(2000);
    Lines->Put(1, longText);
    View()->Select({}, View()->Caret());
    View()->Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "a\n" + longText) << "everything before the caret";
}

TEST_F(MemoLines, CopyingAndCuttingAcrossLinesGivesTheJoinedText)
{
    const QString body = Pattern(3000);
    SetLines({"<" + body + ">", "#next", "last"});
    const MemoPosition open = PositionOf(u'<');
    const MemoPosition close = PositionOf(u'>');
    // The selection runs from just after '<' up to '>' itself, so neither marker is copied.
    EXPECT_EQ(CopyBetween({open.Line, open.Column + 1}, close), body);
    const MemoPosition hash = PositionOf(u'#');
    EXPECT_EQ(CopyBetween(open, {hash.Line, hash.Column + 2}), "<" + body + ">\n#n");
    EXPECT_EQ(CopyBetween({hash.Line, hash.Column + 2}, open), "<" + body + ">\n#n")
        << "a selection made backwards copies the same";

    View()->Select({0, 3001}, {2, 2});
    View()->Cut();
    EXPECT_EQ(QApplication::clipboard()->text(), ">\n#next\nla");
    EXPECT_EQ(AllLines(), (QStringList{"<" + body + "st"}));
    // The caret stays where the cut began.
    EXPECT_EQ(View()->Caret(), (MemoPosition{0, 3001}));
}

TEST_F(MemoLines, DeletingASelectionInsideALongLineKeepsTheLineConsistent)
{
    const QString left = Pattern(400), middle = Pattern(700), right = Pattern(900);
    SetLines({"top", left + "[" + middle + "]" + right, "bottom"});
    const MemoPosition open = PositionOf(u'[');
    const MemoPosition close = PositionOf(u']');

    // The end column is one past ']', so both brackets are deleted along with middle.
    View()->Select(open, {close.Line, close.Column + 1});
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Delete);

    EXPECT_EQ(AllLines(), (QStringList{"top", left + right, "bottom"}));
    AddToLine(1, "!");
    EXPECT_EQ(Lines->Get(1), left + right + "!");
    EXPECT_EQ(Lines->Count(), 3);
}

TEST_F(MemoLines, DeletingAWholeLineBeforeALongLineKeepsTheLongLineWhole)
{
    const QString longText = Pattern(1500);
    SetLines({"keep", "gone", longText});
    const MemoPosition gone = PositionOf(u'g');
    View()->Select(gone, {gone.Line + 1, 0});   // "gone" and its line break
    View()->DeleteSelection();
    EXPECT_EQ(AllLines(), (QStringList{"keep", longText}));
}

TEST_F(MemoLines, DeletingALineBreakJoinsTheLines)
{
    const QString first = Pattern(1200) + "<", second = ">" + Pattern(1300);
    SetLines({first, second});
    const MemoPosition end = PositionOf(u'<');
    View()->Select({end.Line, end.Column + 1}, {end.Line, end.Column + 1});
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Delete);
    EXPECT_EQ(AllLines(), (QStringList{first + second}));
    // The trailing break is the one SetLines left after the last line.
    EXPECT_EQ(CopyAll(), first + second + "\n");
}

TEST_F(MemoLines, PastingLineBreaksSplitsLines)
{
    struct Case {
        QString Pasted;
        QStringList Lines;
    };
    // Pasted at {0,2} in "abc". "\n", "\r\n", a lone "\r" and U+2029 each split the line, and
    // "\r\r" leaves an empty line between. U+2028 and tab stay inside the line.
    const Case cases[] = {
        {"X\nY\r\nZ", {"abX", "Y", "Zc", "end"}},
        {"X\rY", {"abX", "Yc", "end"}},
        {"X\r\rY", {"abX", "", "Yc", "end"}},
        {QString("X") + QChar(0x2029) + "Y", {"abX", "Yc", "end"}},
        {"\n", {"ab", "c", "end"}},
        {QString("X") + QChar(0x2028) + "\tY", {QString("abX") + QChar(0x2028) + "\tYc", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pasted.toStdString());
        SetLines({"abc", "end"});
        Paste({0, 2}, c.Pasted);
        EXPECT_EQ(AllLines(), c.Lines);
    }

    const QString left = Pattern(1100), right = Pattern(900);
    SetLines({left + "|" + right});
    // The control character 0x01 stays in the line; only the break splits it.
    Paste(PositionOf(u'|'), QString("1") + QChar(0x01) + "\n2");
    EXPECT_EQ(AllLines(), (QStringList{left + "1" + QChar(0x01), "2|" + right}))
        << "a break pasted inside a long line starts a new line there";
    AddToLine(1, "+");
    EXPECT_EQ(Lines->Get(1), "2|" + right + "+");
}

TEST_F(MemoLines, PastedTextIsAddedToByTheReceivePattern)
{
    // Builds some text and clears it, so the paste goes into a memo that has been emptied rather
    // than one never written.
    Lines->Append("");
    Memo.Clear();
    Paste({0, 0}, "pasted");
    // The pasted text has no break, so it is the only counted line.
    EXPECT_EQ(Lines->Count(), 1);
    AddToLine(0, "AB");
    EXPECT_EQ(AllLines(), (QStringList{"pastedAB"}));
}

TEST_F(MemoLines, ClearEmptiesTheText)
{
    SetLines({"a", Pattern(2000), "c"});
    Lines->Get(1);
    Memo.Clear();
    EXPECT_EQ(Lines->Count(), 0);
    EXPECT_EQ(Lines->Get(0), "");
    EXPECT_EQ(Lines->Get(1), "");
    EXPECT_EQ(CopyAll(), "");
    // Append on the cleared memo gives "\n", and AddToLine then fills the empty line after the
    // break.
    Lines->Append("");
    AddToLine(1, "AB");
    EXPECT_EQ(CopyAll(), "\nAB");
}

TEST_F(MemoLines, ManyEmptyLinesThenClearThenNewText)
{
    // The receive display's pattern for a station sending bare carriage returns.
    constexpr int Many = 200000;
    Lines->Append("");
    for (int LineNo = 1; LineNo <= Many; ++LineNo) {
        // Each round first fills the empty last line with nothing, then appends a break. After the
        // loop, Many + 1 empty lines are counted, and the uncounted one sits at LastIndex.
        AddToLine(LineNo, "");
        Lines->Append("");
    }
    EXPECT_EQ(Lines->Count(), Many + 1);
    EXPECT_EQ(Lines->LastIndex(), Many + 1);
    for (int index : {0, 1, Many / 2, Many, Many + 1})
        EXPECT_EQ(Lines->Get(index), "") << index;
    EXPECT_EQ(Lines->Get(Many + 2), "");
    EXPECT_EQ(View()->Caret(), (MemoPosition{Many + 1, 0}));

    // Clear resets both LastIndex and the caret to the start.
    Memo.Clear();
    EXPECT_EQ(Lines->Count(), 0);
    EXPECT_EQ(Lines->LastIndex(), 0);
    EXPECT_EQ(Lines->Get(1), "");
    EXPECT_EQ(View()->Caret(), (MemoPosition{0, 0}));

    Lines->Append("");
    // "\n" becomes "\nAB". The next Append adds only a break after "AB", and "C" then fills the
    // last line, so the text ends without a break.
    AddToLine(1, "AB");
    Lines->Append("");
    AddToLine(2, "C");
    EXPECT_EQ(AllLines(), (QStringList{"", "AB", "C"}));
    EXPECT_EQ(Lines->LastIndex(), 2);
    EXPECT_EQ(CopyAll(), "\nAB\nC");
}

} // namespace
