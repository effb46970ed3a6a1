#include "platform/MemoLines.h"
#include <QTextDocument>
#include "platform/MemoDocument.h"
#include "platform/MemoEditor.h"

namespace {

constexpr qsizetype RecognitionLength = 8;

qsizetype CommonPrefixLength(const QString& A, const QString& B)
{
    const qsizetype n = std::min(A.size(), B.size());
    if (A.constData() == B.constData())
        return n;
    qsizetype i = 0;
    while (i < n && A[i] == B[i])
        ++i;
    return i;
}

// Sets a flag for the duration of one of the list's own edits, so that the document's
// change signal can tell them from the operator's.
class EditScope {
public:
    explicit EditScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
    ~EditScope() { FFlag = false; }

private:
    bool& FFlag;
};

// Groups one write's document changes, so that the widget lays out and signals once for
// them, and the cursors do not measure their column after every inserted run.
class DocumentEditBlock {
public:
    explicit DocumentEditBlock(QTextDocument* Document) : FCursor(Document) { FCursor.beginEditBlock(); }
    ~DocumentEditBlock() { FCursor.endEditBlock(); }

private:
    QTextCursor FCursor;
};

} // namespace

TStrings::TStrings(TMemoEditor* Editor) : FEditor(Editor)
{
    FChangeConnection = QObject::connect(Editor->document(), &QTextDocument::contentsChange,
                                         [this](int, int, int) {
                                             if (!FEditing)
                                                 ForeignChange();
                                         });
}

TStrings::~TStrings() { QObject::disconnect(FChangeConnection); }

void TStrings::ForeignChange()
{
    FIndexValid = false;
    FMemo = LineMemo();
}

bool TStrings::EnsureIndex() const
{
    if (!FEditor)
        return false;
    if (FIndexValid)
        return true;
    FLineStarts.clear();
    for (QTextBlock block = FEditor->document()->firstBlock(); block.isValid(); block = block.next())
        if (!MemoDocument::IsContinuation(block))
            FLineStarts.push_back(block);
    FIndexValid = true;
    return true;
}

bool TStrings::LineIsEmpty(int Index) const
{
    QTextBlock block = FLineStarts[size_t(Index)];
    if (block.length() > 1)
        return false;
    for (block = block.next(); block.isValid() && MemoDocument::IsContinuation(block); block = block.next())
        if (block.length() > 1)
            return false;
    return true;
}

UnicodeString TStrings::ReadLine(int Index, QTextBlock* Last) const
{
    UnicodeString text;
    QTextBlock block = FLineStarts[size_t(Index)];
    for (;;) {
        MemoDocument::AppendBlockText(text, block);
        const QTextBlock next = block.next();
        if (!next.isValid() || !MemoDocument::IsContinuation(next))
            break;
        block = next;
    }
    *Last = block;
    return text;
}

int TStrings::Count() const
{
    if (!EnsureIndex())
        return 0;
    const int lines = LineCount();
    return LineIsEmpty(lines - 1) ? lines - 1 : lines;
}

int TStrings::LastIndex() const
{
    return EnsureIndex() ? LineCount() - 1 : 0;
}

UnicodeString TStrings::Get(int Index) const
{
    if (!EnsureIndex() || Index < 0 || Index >= LineCount())
        return UnicodeString();
    UnicodeString text;
    if (FMemo.Line == Index && FMemo.HoldsText) {
        // Moved out, so that the caller's copy is the only reference and grows in place.
        text = std::move(FMemo.Text);
        FMemo.Text = UnicodeString();
        FMemo.HoldsText = false;
    } else {
        QTextBlock last;
        text = ReadLine(Index, &last);
        FMemo = LineMemo();
        FMemo.Line = Index;
        FMemo.LastBlock = last;
        FMemo.Length = text.size();
    }
    RememberHandedOut(Index, text);
    return text;
}

void TStrings::RememberHandedOut(int Index, const UnicodeString& Text) const
{
    FMemo.Line = Index;
    FMemo.HandedOut = Text.constData();
    FMemo.Head = Text.left(RecognitionLength);
    FMemo.Tail = Text.right(RecognitionLength);
}

bool TStrings::IsHandedOutText(int Index, const UnicodeString& S) const
{
    if (FMemo.Line != Index || FMemo.HoldsText || !FMemo.HandedOut || S.constData() != FMemo.HandedOut
        || S.size() < FMemo.Length)
        return false;
    const QStringView known = QStringView(S).first(FMemo.Length);
    return known.startsWith(FMemo.Head) && known.endsWith(FMemo.Tail);
}

void TStrings::Put(int Index, const UnicodeString& S)
{
    if (!EnsureIndex() || Index < 0 || Index >= LineCount())
        return;
    EditScope scope(FEditing);
    int caret = 0;
    {
        DocumentEditBlock edit(FEditor->document());
        caret = ReplaceLine(Index, S);
    }
    PlaceCaret(caret);
}

int TStrings::ReplaceLine(int Index, const UnicodeString& S)
{
    QTextDocument* document = FEditor->document();
    const int lineStart = FLineStarts[size_t(Index)].position();

    QTextBlock last;
    qsizetype oldLength = 0;
    qsizetype keep = 0;
    if (IsHandedOutText(Index, S)) {
        // The caller added to the text Get gave it: only the tail is new.
        last = FMemo.LastBlock;
        oldLength = keep = FMemo.Length;
    } else if (FMemo.Line == Index && FMemo.HoldsText) {
        last = FMemo.LastBlock;
        oldLength = FMemo.Text.size();
        keep = CommonPrefixLength(FMemo.Text, S);
    } else {
        const UnicodeString old = ReadLine(Index, &last);
        oldLength = old.size();
        keep = CommonPrefixLength(old, S);
    }

    if (keep < oldLength) {
        // Remove the line's text from the first differing character on. An offset on a
        // block boundary is taken at the end of the earlier block, so that the emptied
        // continuation blocks go too.
        QTextBlock block = FLineStarts[size_t(Index)];
        qsizetype offset = 0;
        while (keep > offset + block.length() - 1) {
            offset += block.length() - 1;
            block = block.next();
        }
        QTextCursor cursor(document);
        cursor.setPosition(block.position() + int(keep - offset));
        cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        last = document->findBlock(cursor.position());
        FLineStarts[size_t(Index)] = document->findBlock(lineStart);
    }
    last = MemoDocument::AppendToLine(last, QStringView(S).sliced(keep));

    FMemo = LineMemo();
    FMemo.Line = Index;
    FMemo.LastBlock = last;
    FMemo.Length = S.size();
    FMemo.Text = S;
    FMemo.HoldsText = true;
    return last.position() + last.length() - 1;
}

void TStrings::Append(const UnicodeString& S)
{
    if (!EnsureIndex())
        return;
    EditScope scope(FEditing);
    int caret = 0;
    {
        DocumentEditBlock edit(FEditor->document());
        caret = AppendLine(S);
    }
    PlaceCaret(caret);
}

int TStrings::AppendLine(const UnicodeString& S)
{
    QTextDocument* document = FEditor->document();
    const int lastLine = LineCount() - 1;
    QTextCursor cursor(document);
    if (LineIsEmpty(lastLine)) {
        MemoDocument::AppendToLine(document->lastBlock(), S);
        cursor.movePosition(QTextCursor::End);
        MemoDocument::InsertLineBreak(cursor);
        FLineStarts.push_back(cursor.block());
        if (FMemo.Line == lastLine)
            FMemo = LineMemo();
    } else {
        cursor.movePosition(QTextCursor::End);
        MemoDocument::InsertLineBreak(cursor);
        FLineStarts.push_back(cursor.block());
        MemoDocument::AppendToLine(cursor.block(), S);
    }
    return document->characterCount() - 1;
}

void TStrings::PlaceCaret(int Position)
{
    // A caret at the end of the written text has moved along with it already; setting it
    // again would make the widget measure it and scroll to it after every write.
    const QTextCursor current = FEditor->textCursor();
    if (current.position() != Position || current.hasSelection()) {
        QTextCursor caret(FEditor->document());
        caret.setPosition(Position);
        FEditor->setTextCursor(caret);
    }
    FEditor->RefreshViewSoon();
}
