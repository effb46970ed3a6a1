#include "platform/MemoDocument.h"
#include <QColor>
#include <QTextDocument>
#include <algorithm>

namespace MemoDocument {
namespace {

constexpr int ContinuationProperty = QTextFormat::UserProperty + 1;
constexpr int OriginalCodeProperty = QTextFormat::UserProperty + 2;

bool NeedsStandIn(char16_t c)
{
    return (c < 0x20 && c != u'\t') || c == 0x7F || c == 0x2028 || c == 0x2029 || c == 0xFDD0
        || c == 0xFDD1;
}

char16_t StandInFor(char16_t c)
{
    if (c < 0x20)
        return char16_t(0x2400 + c);   // the Control Pictures block: U+240A for a line feed
    switch (c) {
    case 0x7F: return 0x2421;
    case 0x2028: return 0x2424;
    case 0x2029: return 0x00B6;
    default: return 0xFFFD;
    }
}

const QTextCharFormat& PlainFormat()
{
    static const QTextCharFormat format;
    return format;
}

QTextCharFormat StandInFormat(char16_t Original)
{
    QTextCharFormat format;
    format.setProperty(OriginalCodeProperty, int(Original));
    format.setForeground(QColor(Qt::gray));
    return format;
}

const QTextCharFormat& ContinuationFormat()
{
    static const QTextCharFormat format = [] {
        QTextCharFormat f;
        f.setProperty(ContinuationProperty, true);
        return f;
    }();
    return format;
}

// A block's length includes its trailing separator, hence the minus one.
int BlockTextLength(const QTextBlock& Block) { return Block.length() - 1; }

} // namespace

bool IsContinuation(const QTextBlock& Block)
{
    // The first block starts the text whatever its separator format says.
    return Block.position() > 0 && Block.charFormat().boolProperty(ContinuationProperty);
}

QTextBlock LastBlockOfLine(QTextBlock Block)
{
    // Walks forward while the next block is a continuation and returns the last one reached.
    for (QTextBlock next = Block.next(); next.isValid() && IsContinuation(next); next = next.next())
        Block = next;
    return Block;
}

void InsertLineText(QTextCursor& Cursor, QStringView Text)
{
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t c = Text[i].unicode();
        if (!NeedsStandIn(c))
            continue;
        if (i > runStart)
            Cursor.insertText(Text.mid(runStart, i - runStart).toString(), PlainFormat());
        Cursor.insertText(QString(QChar(StandInFor(c))), StandInFormat(c));
        runStart = i + 1;
    }
    if (runStart < Text.size())
        Cursor.insertText(Text.mid(runStart).toString(), PlainFormat());
}

void InsertLineBreak(QTextCursor& Cursor) { Cursor.insertBlock(QTextBlockFormat(), PlainFormat()); }

QTextBlock AppendToLine(QTextBlock Last, QStringView Text)
{
    QTextCursor cursor(Last);
    while (!Text.isEmpty()) {
        // room is zero when Last is already full.
        qsizetype room = ChunkLength - BlockTextLength(Last);
        qsizetype take = std::min(room, Text.size());
        // A surrogate pair stays in one block.
        if (take > 0 && take < Text.size() && Text[take - 1].isHighSurrogate())
            --take;
        // With no room, or when a surrogate pair would be split (room 1 with a pair next drops
        // take to 0), a block with the same block format is opened after Last's text, its
        // separator carrying the continuation mark, and the loop tries again.
        if (take <= 0) {
            cursor.setPosition(Last.position() + BlockTextLength(Last));
            cursor.insertBlock(Last.blockFormat(), ContinuationFormat());
            Last = cursor.block();
            continue;
        }
        cursor.setPosition(Last.position() + BlockTextLength(Last));
        InsertLineText(cursor, Text.first(take));
        Text = Text.sliced(take);
    }
    return Last;
}

void AppendBlockText(QString& Out, const QTextBlock& Block, int From, int To)
{
    if (To < 0)
        To = BlockTextLength(Block);
    const int blockStart = Block.position();
    for (QTextBlock::iterator it = Block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // Each fragment is clipped to [From, To) in offsets relative to the block.
        const int start = std::max(fragment.position() - blockStart, From);
        const int end = std::min(fragment.position() - blockStart + fragment.length(), To);
        if (end <= start)
            continue;
        const QTextCharFormat format = fragment.charFormat();
        if (format.hasProperty(OriginalCodeProperty))
            Out += QString(end - start, QChar(char16_t(format.intProperty(OriginalCodeProperty))));
        else
            Out += QStringView(fragment.text()).mid(start - (fragment.position() - blockStart), end - start);
    }
}

QString TextBetween(const QTextDocument* Document, int Start, int End)
{
    QString out;
    // Starts at the block holding Start and stops at the first block that begins after End.
    for (QTextBlock block = Document->findBlock(Start); block.isValid() && block.position() <= End;
         block = block.next()) {
        // The separator in front of this block lies inside the range.
        if (block.position() > Start && !IsContinuation(block))
            out += u'\n';
        // From and To are clipped to this block's text, so the separator is never copied as a
        // character.
        const int from = std::max(Start - block.position(), 0);
        const int to = std::min(End - block.position(), BlockTextLength(block));
        if (to > from)
            AppendBlockText(out, block, from, to);
    }
    return out;
}

void InsertPastedText(QTextCursor& Cursor, QStringView Text)
{
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c != u'\r' && c != u'\n' && c != QChar::ParagraphSeparator)
            continue;
        InsertLineText(Cursor, Text.mid(lineStart, i - lineStart));
        InsertLineBreak(Cursor);
        // A CR followed directly by an LF makes one break, so the LF is skipped.
        if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
            ++i;
        lineStart = i + 1;
    }
    // The text after the last break, possibly empty, ends the insertion with no break after it.
    InsertLineText(Cursor, Text.mid(lineStart));
}

} // namespace MemoDocument
