/*
 * Keeps each line's row count in one byte, with counts of 255 or more moved into FManyRows.
 * Per-block sums of 1024 lines and a running total stay in step with each change: SetRows and
 * AddLines adjust only one block sum and the total, while Reset and ReplaceLines rebuild every
 * sum.
 */
#include "platform/MemoRowCounts.h"
#include <algorithm>

void MemoRowCounts::Reset(qsizetype Lines)
{
    std::vector<quint8>(size_t(Lines), quint8(1)).swap(FRows);
    FManyRows.clear();
    RebuildSums();
}

int MemoRowCounts::Rows(qsizetype Line) const
{
    const quint8 rows = FRows[size_t(Line)];
    // A byte of Many means the real count is in FManyRows, which SetRows fills for every such
    // line.
    return rows == Many ? FManyRows.at(Line) : rows;
}

void MemoRowCounts::SetRows(qsizetype Line, int Rows)
{
    Rows = std::max(Rows, 1);
    const int old = this->Rows(Line);
    if (old == Rows)
        return;
    if (Rows >= Many) {
        FRows[size_t(Line)] = Many;
        FManyRows[Line] = Rows;
    } else {
        FRows[size_t(Line)] = quint8(Rows);
        FManyRows.erase(Line);
    }
    FBlockSums[size_t(Line / BlockLines)] += Rows - old;
    FTotal += Rows - old;
}

void MemoRowCounts::AddLines(qsizetype Count)
{
    for (qsizetype i = 0; i < Count; ++i) {
        const qsizetype line = LineCount();
        FRows.push_back(1);
        if (line / BlockLines >= qsizetype(FBlockSums.size()))
            FBlockSums.push_back(0);
        ++FBlockSums.back();
        ++FTotal;
    }
}

void MemoRowCounts::ReplaceLines(qsizetype From, qsizetype To, qsizetype Count)
{
    // Rare (the operator's edits): every count after the change moves, so start the sums anew.
    std::map<qsizetype, int> many;
    for (const auto& [line, rows] : FManyRows) {
        if (line < From)
            many[line] = rows;
        else if (line >= To)
            many[line - (To - From) + Count] = rows;
    }
    FManyRows.swap(many);
    FRows.erase(FRows.begin() + From, FRows.begin() + To);
    FRows.insert(FRows.begin() + From, size_t(Count), quint8(1));
    RebuildSums();
}

void MemoRowCounts::RebuildSums()
{
    FBlockSums.assign(size_t((LineCount() + BlockLines - 1) / BlockLines), 0);
    FTotal = 0;
    for (qsizetype line = 0; line < LineCount(); ++line) {
        const int rows = Rows(line);
        FBlockSums[size_t(line / BlockLines)] += rows;
        FTotal += rows;
    }
}

qint64 MemoRowCounts::RowOf(qsizetype Line) const
{
    Line = std::clamp<qsizetype>(Line, 0, LineCount());
    qint64 row = 0;
    const qsizetype block = Line / BlockLines;
    for (qsizetype b = 0; b < block; ++b)
        row += FBlockSums[size_t(b)];
    for (qsizetype line = block * BlockLines; line < Line; ++line)
        row += Rows(line);
    return row;
}

MemoRowCounts::LineRow MemoRowCounts::Locate(qint64 Row) const
{
    Row = std::clamp<qint64>(Row, 0, std::max<qint64>(FTotal - 1, 0));
    qsizetype line = 0;
    for (qsizetype b = 0; b < qsizetype(FBlockSums.size()) && Row >= FBlockSums[size_t(b)]; ++b) {
        Row -= FBlockSums[size_t(b)];
        line += BlockLines;
    }
    // The walk stops at the last line, so that line takes any rows left over, and the min below
    // keeps the row inside it.
    for (; line < LineCount() - 1; ++line) {
        const int rows = Rows(line);
        if (Row < rows)
            break;
        Row -= rows;
    }
    return {line, int(std::min<qint64>(Row, Rows(line) - 1))};
}
