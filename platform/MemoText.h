#pragma once
#include <QString>
#include <QStringView>
#include <compare>
#include <deque>

// A place in the memo's text: a line and a character offset inside it.
struct MemoPosition {
    qsizetype Line = 0;
    qsizetype Column = 0;
    auto operator<=>(const MemoPosition&) const = default;
};

// The memo's text as a list of lines, one string each. There is always at least one line:
// an empty text is one empty line, and a text that ends with a line break has an empty
// last line. Every character, control characters included, is stored as itself; only the
// edits that take text with breaks (Insert) split it into lines.
//
// Kept compact for a display without a length limit: lines live in a deque (no copy of the
// whole list as it grows, no unused half), each in a string of its exact size. The line
// being written grows in one buffer of its own, which keeps its room from line to line;
// when another line is written, the finished one is copied out at its exact size. So a
// burst of short lines leaves one allocation per line and no spare room behind it.
class MemoText {
public:
    MemoText();

    qsizetype LineCount() const { return qsizetype(FLines.size()); }
    const QString& Line(qsizetype Index) const
    {
        return Index == FOpenIndex ? FOpen : FLines[size_t(Index)];
    }
    MemoPosition End() const;
    // Position clamped into the text.
    MemoPosition Clamped(MemoPosition At) const;
    // Changes with every edit; lets readers tell whether what they remember still holds.
    quint64 Revision() const { return FRevision; }

    void ReplaceLine(qsizetype Index, const QString& Text);
    void AppendToLine(qsizetype Index, QStringView Tail);
    void TruncateLine(qsizetype Index, qsizetype Length);
    // Adds Text as a new line after the last one.
    void AddLine(const QString& Text);
    // Inserts text in which each of "\r\n", "\r", "\n" and U+2029 is a line break; returns
    // the position after the inserted text.
    MemoPosition Insert(MemoPosition At, QStringView Text);
    // Removes the characters between two positions (breaks included), in either order.
    void Remove(MemoPosition From, MemoPosition To);
    // The characters between two positions, with "\n" for each line break.
    QString TextBetween(MemoPosition From, MemoPosition To) const;
    // Back to one empty line, the memory handed back.
    void Clear();

private:
    QString& Writable(qsizetype Index);
    // Puts the line being written back in its place, at its exact size.
    void CloseOpenLine();

    std::deque<QString> FLines;
    QString FOpen;               // the text of line FOpenIndex while it is being written
    qsizetype FOpenIndex = -1;
    quint64 FRevision = 0;
};
