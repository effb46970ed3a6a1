/*
 * Turns positions in the memo's lines into offsets in one string and back. Each query first calls
 * Update, which sums again only the blocks from the first stale one on, then walks whole blocks by
 * their sums and the lines of a single block one by one.
 */
#include "platform/MemoTextOffsets.h"
#include <algorithm>

void MemoTextOffsets::Update()
{
    const qsizetype lines = FText.LineCount();
    // Rounds up, so 2049 lines make 3 blocks.
    const qsizetype blocks = (lines + BlockLines - 1) / BlockLines;
    FValidBlocks = std::min(FValidBlocks, blocks);
    FBlockSums.resize(size_t(blocks));
    for (qsizetype block = FValidBlocks; block < blocks; ++block) {
        qint64 sum = 0;
        for (qsizetype line = block * BlockLines; line < std::min(lines, (block + 1) * BlockLines); ++line)
            sum += Span(line);
        FBlockSums[size_t(block)] = sum;
    }
    FValidBlocks = blocks;
}

qint64 MemoTextOffsets::Length()
{
    Update();
    qint64 length = 0;
    for (const qint64 sum : FBlockSums)
        length += sum;
    // Each Span counts a break, the last line's too, so one comes off here: an empty text gives 1
    // − 1 = 0.
    return length - 1;   // no break after the last line
}

qint64 MemoTextOffsets::OffsetOf(MemoPosition At)
{
    Update();
    At = FText.Clamped(At);
    qint64 offset = 0;
    const qsizetype block = At.Line / BlockLines;
    for (qsizetype b = 0; b < block; ++b)
        offset += FBlockSums[size_t(b)];
    for (qsizetype line = block * BlockLines; line < At.Line; ++line)
        offset += Span(line);
    return offset + At.Column;
}

MemoPosition MemoTextOffsets::PositionOf(qint64 Offset)
{
    Update();
    Offset = std::max<qint64>(Offset, 0);
    qsizetype line = 0;
    // The last block is never skipped, so an offset past the end reaches the last line and is
    // clamped there.
    for (size_t b = 0; b + 1 < FBlockSums.size() && Offset >= FBlockSums[b]; ++b) {
        Offset -= FBlockSums[b];
        line += BlockLines;
    }
    for (; line + 1 < FText.LineCount() && Offset >= Span(line); ++line)
        Offset -= Span(line);
    return FText.Clamped({line, Offset});
}
