#include "platform/MemoEditor.h"
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include "platform/MemoDocument.h"

namespace {

// Received text can arrive in hundreds of small writes a second; painting after each one
// would cost far more than the writes themselves.
constexpr int ViewRefreshMs = 20;

struct TypedKey {
    QString Characters;
    // The characters come from a Ctrl combination: left unchanged, the key keeps its
    // editing action (Ctrl+C copies) instead of inserting a control character.
    bool FromControlCombination = false;
};

TypedKey CharactersOf(const QKeyEvent& Event, bool WantTabs)
{
    const int key = Event.key();
    const Qt::KeyboardModifiers modifiers = Event.modifiers();
    const bool control = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {QStringLiteral("\r")};
    case Qt::Key_Backspace:
        return {QString(QChar(0x08))};
    case Qt::Key_Tab:
        return {WantTabs && !control && !alt ? QStringLiteral("\t") : QString()};
    case Qt::Key_Escape:
    case Qt::Key_Delete:
    case Qt::Key_Backtab:
        return {};
    default:
        break;
    }
    if (control && !alt) {
        // Ctrl with @, A to Z, [, \, ], ^ or _ gives the control codes 0x00 to 0x1F.
        if (key >= Qt::Key_At && key <= Qt::Key_Underscore)
            return {QString(QChar(char16_t(key - Qt::Key_At))), true};
        return {};
    }
    if (alt && !control)
        return {};
    const QString text = Event.text();
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
    return {text};
}

// The widget's own layout lays a block out again at once after each change inside it, so a
// line growing by small writes would be shaped once per write. Here the block is only marked
// for layout, which happens when it is next measured or painted: lines that scroll past
// between two paints are laid out once, or not at all.
class DeferredBlockLayout : public QPlainTextDocumentLayout {
public:
    explicit DeferredBlockLayout(QTextDocument* Document)
        : QPlainTextDocumentLayout(Document), FBlockCount(Document->blockCount())
    {
    }

protected:
    void documentChanged(int From, int CharsRemoved, int CharsAdded) override
    {
        QTextDocument* document = this->document();
        QTextBlock block = document->findBlock(From);
        const QTextBlock end = document->findBlock(std::max(0, From + CharsRemoved + CharsAdded - 1));
        if (block.isValid() && block == end && document->blockCount() == FBlockCount) {
            block.clearLayout();
            requestUpdate();
            return;
        }
        QPlainTextDocumentLayout::documentChanged(From, CharsRemoved, CharsAdded);
        FBlockCount = document->blockCount();
    }

private:
    int FBlockCount;
};

} // namespace

TMemoEditor::TMemoEditor(QWidget* Parent) : QPlainTextEdit(Parent)
{
    auto* document = new QTextDocument(this);
    document->setDocumentLayout(new DeferredBlockLayout(document));
    setDocument(document);
    // A terminal display grows without end; an undo history would keep all of it twice.
    setUndoRedoEnabled(false);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    FViewRefresh.setSingleShot(true);
    FViewRefresh.setInterval(ViewRefreshMs);
    connect(&FViewRefresh, &QTimer::timeout, this, [this] { RefreshView(); });
}

void TMemoEditor::RefreshViewSoon()
{
    if (FViewRefresh.isActive())
        return;
    setUpdatesEnabled(false);
    FViewRefresh.start();
}

void TMemoEditor::RefreshView()
{
    setUpdatesEnabled(true);   // repaints the whole view once
    ensureCursorVisible();
}

void TMemoEditor::keyPressEvent(QKeyEvent* Event)
{
    const int key = Event->key();
    if (key == Qt::Key_Escape || ((key == Qt::Key_Return || key == Qt::Key_Enter) && !WantReturns)) {
        Event->ignore();   // left to the form's default and cancel buttons
        return;
    }
    const TypedKey typed = CharactersOf(*Event, WantTabs);
    if (typed.Characters.isEmpty()) {
        KeyWithoutText(Event);
        return;
    }
    Event->accept();
    TypeCharacters(typed.Characters, typed.FromControlCombination ? Event : nullptr);
}

bool TMemoEditor::TypeCharacters(const QString& Characters, QKeyEvent* ControlCombination)
{
    const QPointer<TMemoEditor> self(this);
    for (const QChar typed : Characters) {
        WideChar key = typed.unicode();
        const bool handled = KeyPress ? KeyPress(key) : true;
        if (!self)
            return false;
        if (!handled || key == 0)
            continue;
        if (ControlCombination && key == typed.unicode())
            KeyWithoutText(ControlCombination);
        else
            InsertTyped(QChar(key));
    }
    return true;
}

void TMemoEditor::InsertTyped(QChar Key)
{
    if (isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    if (Key == u'\r' || Key == u'\n') {
        cursor.removeSelectedText();
        MemoDocument::InsertLineBreak(cursor);
    } else if (Key == QChar(0x08)) {
        if (cursor.hasSelection()) {
            cursor.removeSelectedText();
        } else {
            // The break in front of a continuation block is not a character of the text.
            while (cursor.atBlockStart() && MemoDocument::IsContinuation(cursor.block()))
                cursor.movePosition(QTextCursor::PreviousCharacter);
            cursor.deletePreviousChar();
        }
    } else {
        cursor.removeSelectedText();
        MemoDocument::InsertLineText(cursor, QStringView(&Key, 1));
    }
    setTextCursor(cursor);
}

void TMemoEditor::KeyWithoutText(QKeyEvent* Event)
{
    // The base class would insert a key's text in the format next to the caret; here it
    // only moves, selects, deletes and runs its shortcuts.
    QKeyEvent bare(Event->type(), Event->key(), Event->modifiers(), Event->nativeScanCode(),
                   Event->nativeVirtualKey(), Event->nativeModifiers(), QString(), Event->isAutoRepeat(),
                   Event->count());
    QPlainTextEdit::keyPressEvent(&bare);
    Event->setAccepted(bare.isAccepted());
}

void TMemoEditor::inputMethodEvent(QInputMethodEvent* Event)
{
    Event->accept();
    if (!Event->commitString().isEmpty())
        TypeCharacters(Event->commitString(), nullptr);
}

QMimeData* TMemoEditor::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(MemoDocument::TextBetween(document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

bool TMemoEditor::canInsertFromMimeData(const QMimeData* Source) const { return Source->hasText(); }

void TMemoEditor::insertFromMimeData(const QMimeData* Source)
{
    if (isReadOnly() || !Source->hasText())
        return;
    QTextCursor cursor = textCursor();
    cursor.removeSelectedText();
    MemoDocument::InsertPastedText(cursor, Source->text());
    setTextCursor(cursor);
}
