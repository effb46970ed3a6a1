#pragma once
#include <QMetaObject>
#include <QPointer>
#include <QTextBlock>
#include <vector>
#include "platform/UnicodeString.h"

class TMemoEditor;

// The memo's line list. Lines end at line breaks (not at rows on the screen); when the
// text ends with a line break, the empty line after it is not counted but can be read and
// replaced. Control characters, line feeds included, are characters of their line.
//
// Growing a line by Get, += and Put costs in proportion to the added text: Get hands out
// the line's text without keeping a second reference to it, and Put recognises that text
// again and adds only its new tail. Put checks the first and last few characters of a text
// that it recognises; a text changed in place in the middle and passed back with the same
// buffer is taken as unchanged there.
class TStrings {
public:
    explicit TStrings(TMemoEditor* Editor);
    virtual ~TStrings();
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    int Count() const;
    UnicodeString Get(int Index) const;
    void Put(int Index, const UnicodeString& S);
    void Append(const UnicodeString& S);
    // The index of the last line that exists, the empty line after a final break included.
    int LastIndex() const;
    UnicodeString operator[](int Index) const { return Get(Index); }

private:
    // What is known about the line last read or written.
    struct LineMemo {
        int Line = -1;
        QTextBlock LastBlock;          // where text added to the line goes
        qsizetype Length = 0;          // the line's length in characters
        UnicodeString Text;            // the line's text while the list holds it
        bool HoldsText = false;
        const QChar* HandedOut = nullptr;   // buffer of the text Get returned last
        UnicodeString Head, Tail;      // its first and last few characters
    };

    bool EnsureIndex() const;
    int LineCount() const { return int(FLineStarts.size()); }
    bool LineIsEmpty(int Index) const;
    UnicodeString ReadLine(int Index, QTextBlock* Last) const;
    void RememberHandedOut(int Index, const UnicodeString& Text) const;
    bool IsHandedOutText(int Index, const UnicodeString& S) const;
    // The document edits of Put and Append; each returns where the caret goes.
    int ReplaceLine(int Index, const UnicodeString& S);
    int AppendLine(const UnicodeString& S);
    void PlaceCaret(int Position);
    void ForeignChange();

    QPointer<TMemoEditor> FEditor;
    QMetaObject::Connection FChangeConnection;
    bool FEditing = false;
    mutable bool FIndexValid = false;
    mutable std::vector<QTextBlock> FLineStarts;   // first block of each line
    mutable LineMemo FMemo;
};
