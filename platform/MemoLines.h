#pragma once
#include <QPointer>
#include "platform/UnicodeString.h"

class MemoView;

// The memo's line list. Lines end at line breaks (not at rows on the screen); when the
// text ends with a line break, the empty line after it is not counted but can be read and
// replaced. Control characters, line feeds included, are characters of their line.
//
// Growing a line by Get, += and Put costs in proportion to the added text: Get hands out a
// copy of the line that nothing else refers to, so the caller's += grows it in place, and
// Put recognises that text again and adds only its new tail to the memo's line. Put checks
// the first and last few characters of a text that it recognises; a text changed in place
// in the middle and passed back with the same buffer is taken as unchanged there.
class TStrings {
public:
    explicit TStrings(MemoView* View);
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
    // Drops the copy of a line kept from the last Get or Put (the memo was cleared).
    void ForgetHandedOut();

private:
    // The copy of a line last handed out or written, kept for the next Get to give away.
    struct HandedOut {
        int Line = -1;
        quint64 Revision = 0;           // the text's revision it matches
        UnicodeString Text;             // the line's text, while the list holds it
        bool HoldsText = false;
        const QChar* Buffer = nullptr;  // buffer of the text Get returned last
        qsizetype Length = 0;           // the line's length then
    };

    bool ValidIndex(int Index) const;
    bool IsHandedOutText(int Index, const UnicodeString& S) const;

    QPointer<MemoView> FView;
    mutable HandedOut FHanded;
};
