#pragma once
#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>

// How the memo keeps its lines in a QTextDocument.
//
// - A line of text is one block or several: a long line is kept as a chain of blocks of
//   at most ChunkLength characters, because the widget lays out a whole block on every
//   change. A block continues the line before it when the block separator in front of it
//   carries the continuation mark. The mark lives on that separator character, so it
//   keeps its meaning whatever the operator deletes around it.
// - Characters that the document would turn into block breaks (line feed, carriage
//   return, U+2028, U+2029, U+FDD0, U+FDD1) and the other control characters except tab
//   are stored as visible stand-ins (U+240A for a line feed, ...) in a character format
//   that records the original code, so reading back is lossless: a real U+240A in the
//   text stays U+240A.
namespace MemoDocument {

constexpr int ChunkLength = 512;

bool IsContinuation(const QTextBlock& Block);
// The blocks of the line that starts at or runs through Block.
QTextBlock LastBlockOfLine(QTextBlock Block);

// Inserts Text at the cursor as characters of one line (no breaks), stand-ins included.
void InsertLineText(QTextCursor& Cursor, QStringView Text);
// Inserts a real line break at the cursor.
void InsertLineBreak(QTextCursor& Cursor);
// Appends Text at the end of the line whose last block is Last, starting new continuation
// blocks when a block is full; returns the line's new last block.
QTextBlock AppendToLine(QTextBlock Last, QStringView Text);

// Appends the characters of Block from offset From up to To (-1: its end), with the
// stand-ins mapped back to the characters they stand for.
void AppendBlockText(QString& Out, const QTextBlock& Block, int From = 0, int To = -1);
// The text between two document positions as the operator sees it in lines: chained
// blocks joined, "\n" at each real line break, stand-ins mapped back.
QString TextBetween(const QTextDocument* Document, int Start, int End);
// Inserts pasted text: each of "\r\n", "\r", "\n" and U+2029 becomes a real line break.
void InsertPastedText(QTextCursor& Cursor, QStringView Text);

} // namespace MemoDocument
