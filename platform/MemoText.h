#pragma once
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <compare>
#include <deque>
#include <vector>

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
// whole list as it grows, no unused half), each at its exact size, in one byte a character
// when every character of the line fits in one (received text mostly does), else in UTF-16.
// The line being written is kept as a string of its own that keeps its room from line to
// line; when another line is written, the finished one is stored in its compact form. So a
// burst of short lines leaves one allocation per line and no spare room behind it.
class MemoText {
public:
    MemoText();

    qsizetype LineCount() const { return qsizetype(FLines.size()); }
    // A line's text: a string made from its compact form, or shared with the line being
    // written (hold it no longer than needed: a write to that line would copy it).
    QString Line(qsizetype Index) const;
    // Up to Length characters of a line from column From, decoded alone: what a row or a
    // key needs of a long line costs no more than that part.
    QString LineSlice(qsizetype Index, qsizetype From, qsizetype Length) const;
    // One character of a line; Column must be inside it.
    QChar At(qsizetype Index, qsizetype Column) const;
    qsizetype LineLength(qsizetype Index) const;
    MemoPosition End() const;
    // Position clamped into the text.
    MemoPosition Clamped(MemoPosition At) const;
    // Changes with every edit; lets readers tell whether what they remember still holds.
    quint64 Revision() const { return FRevision; }

    void AppendToLine(qsizetype Index, QStringView Tail);
    // Text put into a line as it is, breaks included.
    void InsertInLine(qsizetype Index, qsizetype Column, QStringView Text);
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

    // A line in its compact form, or null while it is the line being written.
    void Store(qsizetype Index, QStringView Text);
    QString Decoded(qsizetype Index) const;

    std::deque<QByteArray> FLines;   // Latin-1, or UTF-16 where FWide says so
    std::vector<bool> FWide;
    QString FOpen;               // the text of line FOpenIndex while it is being written
    qsizetype FOpenIndex = -1;
    quint64 FRevision = 0;
};
