#pragma once
#include <algorithm>
#include <vector>
#include "platform/MemoText.h"

// Offsets into the memo's text read as one string, with "\n" for each line break, and back:
// how a screen reader addresses the text. Sums of line lengths per block of lines make both
// ways quick on a long text; after a change only the sums from the changed line's block on are
// found again, when next asked.
class MemoTextOffsets {
public:
    explicit MemoTextOffsets(const MemoText& Text) : FText(Text) {}

    // The text changed at this line or after it (lines added or removed there included).
    void Changed(qsizetype FromLine) { FValidBlocks = std::min(FValidBlocks, FromLine / BlockLines); }

    // Characters in all, line breaks included.
    qint64 Length();
    qint64 OffsetOf(MemoPosition At);
    // The position at an offset, clamped into the text.
    MemoPosition PositionOf(qint64 Offset);

private:
    static constexpr qsizetype BlockLines = 1024;

    void Update();
    // Characters of a line and its break (the last line has none; it is counted here too).
    qint64 Span(qsizetype Line) const { return FText.LineLength(Line) + 1; }

    const MemoText& FText;
    std::vector<qint64> FBlockSums;   // characters of each block of lines, a break after each line
    qsizetype FValidBlocks = 0;       // blocks at the start whose sums still hold
};
