#include "platform/MemoText.h"
#include <algorithm>
#include <malloc.h>
#include <vector>

MemoText::MemoText() : FLines(1) {}

MemoPosition MemoText::End() const
{
    return {LineCount() - 1, Line(LineCount() - 1).size()};
}

MemoPosition MemoText::Clamped(MemoPosition At) const
{
    At.Line = std::clamp<qsizetype>(At.Line, 0, LineCount() - 1);
    At.Column = std::clamp<qsizetype>(At.Column, 0, Line(At.Line).size());
    return At;
}

QString& MemoText::Writable(qsizetype Index)
{
    ++FRevision;
    if (FOpenIndex != Index) {
        CloseOpenLine();
        QString& line = FLines[size_t(Index)];
        FOpen.truncate(0);   // keeps its room
        FOpen.append(line);
        line = QString();
        FOpenIndex = Index;
    }
    return FOpen;
}

void MemoText::CloseOpenLine()
{
    if (FOpenIndex < 0)
        return;
    FLines[size_t(FOpenIndex)] = QString(FOpen.constData(), FOpen.size());
    FOpenIndex = -1;
    // A very long line's room is not kept for the short lines after it.
    if (FOpen.capacity() > 4096)
        FOpen = QString();
}

void MemoText::ReplaceLine(qsizetype Index, const QString& Text) { Writable(Index) = Text; }

void MemoText::AppendToLine(qsizetype Index, QStringView Tail)
{
    if (!Tail.isEmpty())
        Writable(Index).append(Tail);
}

void MemoText::TruncateLine(qsizetype Index, qsizetype Length) { Writable(Index).truncate(Length); }

void MemoText::AddLine(const QString& Text)
{
    FLines.push_back(Text);
    Writable(LineCount() - 1);
}

MemoPosition MemoText::Insert(MemoPosition At, QStringView Text)
{
    At = Clamped(At);
    std::vector<QString> pieces;   // the text split at its breaks
    qsizetype start = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c != u'\r' && c != u'\n' && c != QChar::ParagraphSeparator)
            continue;
        pieces.push_back(Text.sliced(start, i - start).toString());
        if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    pieces.push_back(Text.sliced(start).toString());

    QString& line = Writable(At.Line);
    if (pieces.size() == 1) {
        line.insert(At.Column, pieces.front());
        return {At.Line, At.Column + pieces.front().size()};
    }
    QString rest = line.sliced(At.Column);
    line.truncate(At.Column);
    line += pieces.front();
    const MemoPosition end{At.Line + qsizetype(pieces.size()) - 1, pieces.back().size()};
    pieces.back() += rest;
    CloseOpenLine();
    FLines.insert(FLines.begin() + At.Line + 1, std::make_move_iterator(pieces.begin() + 1),
                  std::make_move_iterator(pieces.end()));
    return end;
}

void MemoText::Remove(MemoPosition From, MemoPosition To)
{
    From = Clamped(From);
    To = Clamped(To);
    if (To < From)
        std::swap(From, To);
    if (From == To)
        return;
    QString& first = Writable(From.Line);
    if (From.Line == To.Line) {
        first.remove(From.Column, To.Column - From.Column);
        return;
    }
    first.truncate(From.Column);
    first += QStringView(Line(To.Line)).sliced(To.Column);
    CloseOpenLine();
    FLines.erase(FLines.begin() + From.Line + 1, FLines.begin() + To.Line + 1);
}

QString MemoText::TextBetween(MemoPosition From, MemoPosition To) const
{
    From = Clamped(From);
    To = Clamped(To);
    if (To < From)
        std::swap(From, To);
    if (From.Line == To.Line)
        return Line(From.Line).sliced(From.Column, To.Column - From.Column);
    QString out = Line(From.Line).sliced(From.Column);
    for (qsizetype line = From.Line + 1; line < To.Line; ++line) {
        out += u'\n';
        out += Line(line);
    }
    out += u'\n';
    out += QStringView(Line(To.Line)).first(To.Column);
    return out;
}

void MemoText::Clear()
{
    ++FRevision;
    FOpenIndex = -1;
    FOpen = QString();
    std::deque<QString>(1).swap(FLines);
    // Hand the freed lines back to the system too, where the allocator can.
    malloc_trim(0);
}
