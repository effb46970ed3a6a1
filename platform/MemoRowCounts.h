#pragma once
#include <QtGlobal>
#include <map>
#include <vector>

// How many screen rows each line of the memo takes, for the vertical scroll bar. A line
// that has not been laid out counts as one row, a laid-out line as its rows (as Qt's plain
// text view counts). One byte a line; lines of 255 rows or more are kept aside. Sums per
// block of lines make a row number from a line number and back quick.
class MemoRowCounts {
public:
    explicit MemoRowCounts(qsizetype Lines = 1) { Reset(Lines); }

    void Reset(qsizetype Lines);
    qsizetype LineCount() const { return qsizetype(FRows.size()); }
    qint64 Total() const { return FTotal; }
    int Rows(qsizetype Line) const;
    void SetRows(qsizetype Line, int Rows);
    // Lines added at the end, each counting one row.
    void AddLines(qsizetype Count);
    // Count lines replacing the lines From..To (To exclusive), each counting one row.
    void ReplaceLines(qsizetype From, qsizetype To, qsizetype Count);

    // The row number of a line's first row.
    qint64 RowOf(qsizetype Line) const;
    struct LineRow {
        qsizetype Line;
        int Row;
    };
    // The line holding a row number and the row inside it.
    LineRow Locate(qint64 Row) const;

private:
    static constexpr qsizetype BlockLines = 1024;
    static constexpr quint8 Many = 255;

    void RebuildSums();

    std::vector<quint8> FRows;            // 1 to 254 rows, or Many
    std::map<qsizetype, int> FManyRows;   // the lines marked Many
    std::vector<qint64> FBlockSums;       // rows of each block of BlockLines lines
    qint64 FTotal = 0;
};
