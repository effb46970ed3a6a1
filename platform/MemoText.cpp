/*
 * Stores the memo's lines as byte arrays, each either Latin-1 with one byte a character or raw
 * UTF-16 with two, as FWide records. At most one line is open at a time: it is decoded into FOpen
 * and its stored bytes are emptied, so repeated writes to it edit a QString instead of re-encoding
 * each time. Readers check FOpenIndex first, and edits go through Writable, which raises the
 * revision and closes the line that was open before.
 */
#include "platform/MemoText.h"
#include <algorithm>
#include <malloc.h>

// LineCount stays at least one: Remove keeps the first line of a range, and Clear leaves one line.
MemoText::MemoText() : FLines(1), FWide(1, false) {}

QString MemoText::Line(qsizetype Index) const { return Index == FOpenIndex ? FOpen : Decoded(Index); }

QString MemoText::LineSlice(qsizetype Index, qsizetype From, qsizetype Length) const
{
    const qsizetype length = LineLength(Index);
    From = std::clamp<qsizetype>(From, 0, length);
    // Both are clamped into the line: for a line of length 5, From 7 becomes 5 and Length becomes
    // 0, which gives an empty string.
    Length = std::clamp<qsizetype>(Length, 0, length - From);
    if (Index == FOpenIndex)
        return FOpen.mid(From, Length);
    const QByteArray& bytes = FLines[size_t(Index)];
    if (FWide[size_t(Index)])
        return QString(reinterpret_cast<const QChar*>(bytes.constData()) + From, Length);
    return QString::fromLatin1(bytes.constData() + From, Length);
}

QChar MemoText::At(qsizetype Index, qsizetype Column) const
{
    // Column must lie inside the line; it is not checked here.
    if (Index == FOpenIndex)
        return FOpen[Column];
    const QByteArray& bytes = FLines[size_t(Index)];
    if (FWide[size_t(Index)])
        return reinterpret_cast<const QChar*>(bytes.constData())[Column];
    return QChar::fromLatin1(bytes[Column]);
}

qsizetype MemoText::LineLength(qsizetype Index) const
{
    if (Index == FOpenIndex)
        return FOpen.size();
    const qsizetype bytes = FLines[size_t(Index)].size();
    return FWide[size_t(Index)] ? bytes / 2 : bytes;
}

QString MemoText::Decoded(qsizetype Index) const
{
    const QByteArray& bytes = FLines[size_t(Index)];
    if (FWide[size_t(Index)])
        return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    return QString::fromLatin1(bytes);
}

void MemoText::Store(qsizetype Index, QStringView Text)
{
    // A line is wide only if some character lies beyond U+00FF: "héllo" stores 5 bytes, while "a€"
    // stores 4 bytes of UTF-16.
    const bool wide = std::any_of(Text.begin(), Text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    FWide[size_t(Index)] = wide;
    FLines[size_t(Index)] = wide ? QByteArray(reinterpret_cast<const char*>(Text.data()), Text.size() * 2)
                                 : Text.toLatin1();
}

MemoPosition MemoText::End() const
{
    return {LineCount() - 1, LineLength(LineCount() - 1)};
}

MemoPosition MemoText::Clamped(MemoPosition At) const
{
    At.Line = std::clamp<qsizetype>(At.Line, 0, LineCount() - 1);
    At.Column = std::clamp<qsizetype>(At.Column, 0, LineLength(At.Line));
    return At;
}

QString& MemoText::Writable(qsizetype Index)
{
    // The revision rises on every call, even for the line already open, so a copy taken before any
    // write no longer matches.
    ++FRevision;
    if (FOpenIndex != Index) {
        CloseOpenLine();
        FOpen.truncate(0);   // keeps its room
        FOpen.append(Decoded(Index));
        // The open line's bytes are dropped, and FOpen is its only copy until CloseOpenLine stores
        // it back.
        FLines[size_t(Index)] = QByteArray();
        FOpenIndex = Index;
    }
    return FOpen;
}

void MemoText::CloseOpenLine()
{
    if (FOpenIndex < 0)
        return;
    Store(FOpenIndex, FOpen);
    FOpenIndex = -1;
    // A very long line's room is not kept for the short lines after it.
    if (FOpen.capacity() > 4096)
        FOpen = QString();
}

void MemoText::AppendToLine(qsizetype Index, QStringView Tail)
{
    if (!Tail.isEmpty())
        Writable(Index).append(Tail);
}

void MemoText::InsertInLine(qsizetype Index, qsizetype Column, QStringView Text)
{
    Writable(Index).insert(Column, Text);
}

void MemoText::TruncateLine(qsizetype Index, qsizetype Length) { Writable(Index).truncate(Length); }

void MemoText::AddLine(const QString& Text)
{
    CloseOpenLine();
    FLines.emplace_back();
    FWide.push_back(false);
    // Opening the new last line through Writable keeps it as FOpen, so writes that follow to that
    // line add to a QString.
    Writable(LineCount() - 1).append(Text);
}

MemoPosition MemoText::Insert(MemoPosition At, QStringView Text)
{
    At = Clamped(At);
    std::vector<QStringView> pieces;   // the text split at its breaks
    qsizetype start = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c != u'\r' && c != u'\n' && c != QChar::ParagraphSeparator)
            continue;
        pieces.push_back(Text.sliced(start, i - start));
        // A CR LF pair counts as one break, and a lone CR, a lone LF or U+2029 each count as one.
        if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    pieces.push_back(Text.sliced(start));

    QString& line = Writable(At.Line);
    if (pieces.size() == 1) {
        line.insert(At.Column, pieces.front());
        return {At.Line, At.Column + pieces.front().size()};
    }
    // For "abcdef" at column 3 with "X\nY\nZ", the line becomes "abcX", "Y" is stored after it and
    // "Zdef" comes last, and the result is column 1 of that last line.
    const QString rest = line.sliced(At.Column);
    line.truncate(At.Column);
    line += pieces.front();
    // The open line is closed before FLines shifts, or FOpenIndex would name a different line.
    CloseOpenLine();
    const qsizetype added = qsizetype(pieces.size()) - 1;
    FLines.insert(FLines.begin() + At.Line + 1, size_t(added), QByteArray());
    FWide.insert(FWide.begin() + At.Line + 1, size_t(added), false);
    for (qsizetype i = 1; i < added; ++i)
        Store(At.Line + i, pieces[size_t(i)]);
    Store(At.Line + added, pieces.back().toString() + rest);
    return {At.Line + added, pieces.back().size()};
}

void MemoText::Remove(MemoPosition From, MemoPosition To)
{
    From = Clamped(From);
    To = Clamped(To);
    if (To < From)
        std::swap(From, To);
    if (From == To)
        return;
    if (From.Line == To.Line) {
        Writable(From.Line).remove(From.Column, To.Column - From.Column);
        return;
    }
    // The kept tail of To's line is copied out first, because that line is erased below.
    const QString last = LineSlice(To.Line, To.Column, LineLength(To.Line) - To.Column);
    QString& first = Writable(From.Line);
    first.truncate(From.Column);
    first += last;
    CloseOpenLine();
    FLines.erase(FLines.begin() + From.Line + 1, FLines.begin() + To.Line + 1);
    FWide.erase(FWide.begin() + From.Line + 1, FWide.begin() + To.Line + 1);
}

QString MemoText::TextBetween(MemoPosition From, MemoPosition To) const
{
    From = Clamped(From);
    To = Clamped(To);
    if (To < From)
        std::swap(From, To);
    if (From.Line == To.Line)
        return LineSlice(From.Line, From.Column, To.Column - From.Column);
    QString out = LineSlice(From.Line, From.Column, LineLength(From.Line) - From.Column);
    for (qsizetype line = From.Line + 1; line < To.Line; ++line) {
        // Lines are joined with a single LF, whatever break split them.
        out += u'\n';
        out += Line(line);
    }
    out += u'\n';
    out += LineSlice(To.Line, 0, To.Column);
    return out;
}

void MemoText::Clear()
{
    // A new revision makes any line copy a reader kept stale.
    ++FRevision;
    FOpenIndex = -1;
    FOpen = QString();
    std::deque<QByteArray>(1).swap(FLines);
    std::vector<bool>(1, false).swap(FWide);
    // Hand the freed lines back to the system too, where the allocator can.
    malloc_trim(0);
}
