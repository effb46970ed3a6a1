/*
 * Checks MemoRowCounts, which keeps a row count for each line, against a plain vector of counts
 * through 300 random changes: appended lines, changed row counts and replaced ranges. After each
 * change it compares the line count, the total rows, each sampled line's rows and first row, and
 * the line and row that Locate finds for a row number.
 */
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <vector>
#include "platform/MemoRowCounts.h"

namespace {

// Row numbers from line numbers and back, against a plain list of counts, across blocks of
// lines and with lines of many rows.
TEST(MemoRowCounts, AgreeWithAPlainListThroughChanges)
{
    // A fixed seed makes every run take the same steps, so a failure repeats.
    std::mt19937 random(2024);
    // Starts from one line of one row, which a new MemoRowCounts must match for the first
    // comparison to pass.
    std::vector<int> model(1, 1);
    MemoRowCounts counts;
    for (int step = 0; step < 300; ++step) {
        const qsizetype lines = qsizetype(model.size());
        switch (random() % 4) {
        case 0: {
            const qsizetype added = 1 + random() % 400;
            counts.AddLines(added);
            model.insert(model.end(), size_t(added), 1);
            break;
        }
        case 1: {
            const qsizetype line = random() % lines;
            const int rows = random() % 3 == 0 ? 200 + int(random() % 400) : 1 + int(random() % 5);
            counts.SetRows(line, rows);
            model[size_t(line)] = rows;
            break;
        }
        case 2: {
            const qsizetype from = random() % lines;
            const qsizetype to = std::min(lines, from + 1 + qsizetype(random() % 30));
            // Each replacement inserts at least one line, so the model never empties and random()
            // % lines never divides by zero.
            const qsizetype count = 1 + random() % 30;
            counts.ReplaceLines(from, to, count);
            model.erase(model.begin() + from, model.begin() + to);
            model.insert(model.begin() + from, size_t(count), 1);
            break;
        }
        default:
            break;
        }
        ASSERT_EQ(counts.LineCount(), qsizetype(model.size()));
        ASSERT_EQ(counts.Total(), std::accumulate(model.begin(), model.end(), qint64(0)));
        qint64 row = 0;
        for (qsizetype line = 0; line < qsizetype(model.size()); line += 1 + random() % 97) {
            row = std::accumulate(model.begin(), model.begin() + line, qint64(0));
            ASSERT_EQ(counts.Rows(line), model[size_t(line)]);
            ASSERT_EQ(counts.RowOf(line), row) << "line " << line;
            const int inside = int(random() % model[size_t(line)]);
            const MemoRowCounts::LineRow found = counts.Locate(row + inside);
            ASSERT_EQ(found.Line, line);
            ASSERT_EQ(found.Row, inside);
        }
    }
    // Locating a row past the total clamps to the last row of the last line.
    const MemoRowCounts::LineRow past = counts.Locate(counts.Total() + 10);
    EXPECT_EQ(past.Line, counts.LineCount() - 1) << "a row past the end is the last row";
    EXPECT_EQ(past.Row, model.back() - 1);
    counts.Reset(1);
    EXPECT_EQ(counts.Total(), 1);
}

} // namespace
