// The memo widget's editing: keys, the input method, the mouse, the clipboard and the
// context menu.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTextLayout>
#include <algorithm>
#include <tuple>
#include "platform/MemoTypedKey.h"
#include "platform/MemoView.h"

namespace {

// Letters, digits and underscore count as word characters; Ctrl+Left/Right and double-click word
// selection both stop at the first character outside this set.
bool IsWordCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

bool Is(const QKeyEvent* Event, Qt::Key Key, Qt::KeyboardModifiers Modifiers)
{
    // Only the keypad flag is masked out, so Shift+Insert on the numeric keypad still matches,
    // while Ctrl+Shift+Insert does not match Ctrl+Insert.
    return Event->key() == Key && (Event->modifiers() & ~Qt::KeypadModifier) == Modifiers;
}

} // namespace

// ---- Edits

void MemoView::Replace(MemoPosition From, MemoPosition To, QStringView Text)
{
    // Clamping and ordering both ends lets callers pass anchor and caret in either order.
    From = FText.Clamped(From);
    To = FText.Clamped(To);
    if (To < From)
        std::swap(From, To);
    // The line count before the edit decides below whether whole rows must be rebuilt or only one
    // line redrawn.
    const qsizetype linesBefore = FText.LineCount();
    if (From != To)
        NoteRemoval(From, To);
    FText.Remove(From, To);
    const MemoPosition end = FText.Insert(From, Text);
    NoteInsertion(From, end);
    if (FText.LineCount() != linesBefore || To.Line != From.Line) {
        FRows.ReplaceLines(From.Line, To.Line + 1, end.Line - From.Line + 1);
        LinesChanged();
    } else {
        LineChanged(From.Line, false);
    }
    // The caret collapses at the end of the inserted text, and FDesiredX is cleared so the next Up
    // or Down measures from the new caret.
    FCaret = FAnchor = end;
    NoteCaretMove();
    FDesiredX = -1;
    EnsureCaretVisible();
    viewport()->update();
    emit textChanged();
}

void MemoView::DeleteSelection()
{
    if (HasSelection())
        Replace(FAnchor, FCaret, {});
}

void MemoView::Select(MemoPosition Anchor, MemoPosition Caret)
{
    FAnchor = FText.Clamped(Anchor);
    FCaret = FText.Clamped(Caret);
    NoteCaretMove();
    FDesiredX = -1;
    EnsureCaretVisible();
    viewport()->update();
}

// Unlike Select, this keeps FDesiredX, and only a move that extends the selection publishes it to
// the primary selection.
void MemoView::MoveCaret(MemoPosition To, bool KeepAnchor)
{
    FCaret = FText.Clamped(To);
    if (!KeepAnchor)
        FAnchor = FCaret;
    NoteCaretMove();
    EnsureCaretVisible();
    viewport()->update();
    if (KeepAnchor)
        SetPrimarySelection();
}

void MemoView::SelectAll()
{
    Select({}, FText.End());
    SetPrimarySelection();
}

void MemoView::Copy()
{
    if (HasSelection())
        QApplication::clipboard()->setText(FText.TextBetween(FAnchor, FCaret));
}

// Copy must come first, because the deletion loses the text.
void MemoView::Cut()
{
    Copy();
    DeleteSelection();
}

void MemoView::Paste() { PasteText(QApplication::clipboard()->text()); }

void MemoView::PasteText(const QString& Text)
{
    // A paste of nothing with no selection changes nothing and emits no textChanged; with a
    // selection, an empty paste deletes it.
    if (!Text.isEmpty() || HasSelection())
        Replace(FAnchor, FCaret, Text);
}

void MemoView::SetPrimarySelection()
{
    QClipboard* clipboard = QApplication::clipboard();
    // On platforms without a primary selection, nothing is written.
    if (HasSelection() && clipboard->supportsSelection())
        clipboard->setText(FText.TextBetween(FAnchor, FCaret), QClipboard::Selection);
}

// ---- Keys

bool MemoView::event(QEvent* Event)
{
    // Escape is a character here: no shortcut of the window may take it first.
    if (Event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // Escape and every key that types characters are claimed here, so they reach keyPressEvent
        // instead of triggering a window shortcut.
        if (key->key() == Qt::Key_Escape || !TypedKeyOf(*key).Characters.isEmpty()) {
            Event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(Event);
}

void MemoView::keyPressEvent(QKeyEvent* Event)
{
    const MemoTypedKey typed = TypedKeyOf(*Event);
    if (typed.Characters.isEmpty()) {
        KeyWithoutText(Event);
        return;
    }
    Event->accept();
    // The event is passed on only for a control combination, so a character the handler leaves
    // unchanged can still run as a command such as copy or paste.
    TypeCharacters(typed.Characters, typed.FromControlCombination ? Event : nullptr);
}

bool MemoView::TypeCharacters(const QString& Characters, QKeyEvent* ControlCombination)
{
    // The KeyPress handler may delete the memo; QPointer detects that, so no member is touched
    // afterwards.
    const QPointer<MemoView> self(this);
    for (const QChar typed : Characters) {
        WideChar key = typed.unicode();
        // Without a handler, every character counts as handled.
        const bool handled = KeyPress ? KeyPress(key) : true;
        if (!self)
            return false;   // the handler destroyed the memo
        // A zero key or a false result drops the character; otherwise it runs as a command or is
        // inserted.
        if (!handled || key == 0)
            continue;
        if (ControlCombination && key == typed.unicode())
            KeyWithoutText(ControlCombination);
        else
            InsertTyped(QChar(key));
    }
    return true;
}

void MemoView::InsertTyped(QChar Key)
{
    if (Key == u'\r' || Key == u'\n') {
        Replace(FAnchor, FCaret, u"\n");
    } else if (Key == QChar(0x08)) {
        if (HasSelection())
            DeleteSelection();
        else if (FCaret > MemoPosition{})
            Replace(FCaret.Column > 0 ? MemoPosition{FCaret.Line, FCaret.Column - 1}
                                      : MemoPosition{FCaret.Line - 1, FText.LineLength(FCaret.Line - 1)},
                    FCaret, {});
    } else {
        // Stored as itself, a control character or a paragraph separator too: only Return
        // makes a line break.
        DeleteSelection();
        // A single character cannot change the line count, so it goes straight into the line, and
        // only that line is redrawn.
        FText.InsertInLine(FCaret.Line, FCaret.Column, QStringView(&Key, 1));
        NoteInsertion(FCaret, {FCaret.Line, FCaret.Column + 1});
        LineChanged(FCaret.Line, false);
        FCaret = FAnchor = {FCaret.Line, FCaret.Column + 1};
        NoteCaretMove();
        FDesiredX = -1;
        EnsureCaretVisible();
        viewport()->update();
        emit textChanged();
    }
}

void MemoView::KeyWithoutText(QKeyEvent* Event)
{
    // The event is accepted up front and ignored at the end only if no command or movement took
    // it, so the parent then receives the key.
    Event->accept();
    if (Event->matches(QKeySequence::Copy) || Is(Event, Qt::Key_Insert, Qt::ControlModifier)) {
        Copy();
    } else if (Event->matches(QKeySequence::Cut) || Is(Event, Qt::Key_Delete, Qt::ShiftModifier)) {
        Cut();
    } else if (Event->matches(QKeySequence::Paste) || Is(Event, Qt::Key_Insert, Qt::ShiftModifier)) {
        Paste();
    } else if (Event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (Is(Event, Qt::Key_Delete, Qt::NoModifier)) {
        // Delete at the end of a line removes the break, from {L, length} to {L+1, 0}, joining the
        // next line.
        if (HasSelection())
            DeleteSelection();
        else if (FCaret < FText.End())
            Replace(FCaret,
                    FCaret.Column < FText.LineLength(FCaret.Line) ? MemoPosition{FCaret.Line, FCaret.Column + 1}
                                                                   : MemoPosition{FCaret.Line + 1, 0},
                    {});
    } else if (!MoveByKey(Event)) {
        Event->ignore();
    }
}

bool MemoView::MoveByKey(QKeyEvent* Event)
{
    const bool select = Event->modifiers() & Qt::ShiftModifier;
    const bool control = Event->modifiers() & Qt::ControlModifier;
    MemoPosition to = FCaret;
    bool vertical = false;
    switch (Event->key()) {
    case Qt::Key_Left:
        // The caret steps over a low surrogate so it never stops inside a pair. With Ctrl it then
        // backs over word characters: in "foo bar" from column 7 it goes to 6, then 4.
        if (to.Column > 0) {
            --to.Column;
            if (to.Column > 0 && FText.At(to.Line, to.Column).isLowSurrogate())
                --to.Column;
            if (control)
                while (to.Column > 0 && IsWordCharacter(FText.At(to.Line, to.Column - 1)))
                    --to.Column;
        } else if (to.Line > 0) {
            // At column 0 the caret moves to the end of the previous line.
            to = {to.Line - 1, FText.LineLength(to.Line - 1)};
        }
        break;
    case Qt::Key_Right: {
        const qsizetype length = FText.LineLength(to.Line);
        if (to.Column < length) {
            ++to.Column;
            // This mirrors Left: Ctrl stops at the end of the current word, not at the start of
            // the next one.
            if (to.Column < length && FText.At(to.Line, to.Column).isLowSurrogate())
                ++to.Column;
            if (control)
                while (to.Column < length && IsWordCharacter(FText.At(to.Line, to.Column)))
                    ++to.Column;
        } else if (to.Line + 1 < FText.LineCount()) {
            to = {to.Line + 1, 0};
        }
        break;
    }
    case Qt::Key_Home:
        to = control ? MemoPosition{} : RowStart(to);
        break;
    case Qt::Key_End:
        to = control ? FText.End() : RowEnd(to);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // FDesiredX keeps the caret's horizontal pixel position across successive vertical moves,
        // so passing a short line does not pull the caret left for good; it is measured only when
        // unset.
        if (FDesiredX < 0)
            FDesiredX = XOf(FCaret);
        const bool up = Event->key() == Qt::Key_Up || Event->key() == Qt::Key_PageUp;
        const int count = (Event->key() == Qt::Key_Up || Event->key() == Qt::Key_Down) ? 1 : PageRows();
        ClampTop();
        const RowPlace from = PlaceOf(FCaret);
        const RowPlace target = up ? RowAbove(from, count) : RowBelow(from, count);
        // Page keys also scroll the view by the same row count, so the caret keeps its place on
        // screen.
        if (count > 1)
            ScrollTo(up ? RowAbove(FTop, count) : RowBelow(FTop, count));
        // If no row lies further that way, page keys go to the start or end of the text, while a
        // single Up or Down leaves the caret where it is.
        to = target == from ? (up ? MemoPosition{} : FText.End()) : PositionInRow(target, FDesiredX);
        if (target == from && count == 1)
            to = FCaret;
        vertical = true;
        break;
    }
    default:
        return false;
    }
    // The value is saved around MoveCaret and put back, so only vertical moves keep it; every
    // other move clears it.
    const qreal desired = FDesiredX;
    MoveCaret(to, select);
    FDesiredX = vertical ? desired : -1;
    return true;
}

void MemoView::inputMethodEvent(QInputMethodEvent* Event)
{
    Event->accept();
    // Committed input-method text goes through the same KeyPress path as typed keys; an event with
    // no committed text changes nothing.
    if (!Event->commitString().isEmpty())
        TypeCharacters(Event->commitString(), nullptr);
}

QVariant MemoView::inputMethodQuery(Qt::InputMethodQuery Query) const
{
    if (Query == Qt::ImCursorRectangle)
        return const_cast<MemoView*>(this)->CaretRect().translated(viewport()->pos());
    if (Query == Qt::ImEnabled)
        return true;
    return QAbstractScrollArea::inputMethodQuery(Query);
}

// ---- Mouse

namespace {

// A drag held outside the rows scrolls a row each time this interval passes; the farther out,
// the faster, as the desktop's text areas do.
int AutoScrollInterval(int Distance)
{
    // With the distance floored at 7 pixels, the interval is at most 4900/49 = 100 ms; 14 pixels
    // gives 25 ms, and it never drops below 1 ms.
    const int distance = std::max(Distance, 7);
    return std::max(4900 / (distance * distance), 1);
}

} // namespace

std::pair<MemoPosition, MemoPosition> MemoView::UnitAt(MemoPosition At, SelectionUnit Unit) const
{
    At = FText.Clamped(At);
    switch (Unit) {
    case SelectionUnit::Words: {
        // Read a character at a time: a drag over a long line must not copy it at every move.
        const qsizetype length = FText.LineLength(At.Line);
        qsizetype start = At.Column, end = At.Column;
        // In "a foo_bar!" at column 4, the scan yields start 2 and end 9, which is foo_bar;
        // between two spaces, start equals end, and one space is taken.
        while (start > 0 && IsWordCharacter(FText.At(At.Line, start - 1)))
            --start;
        while (end < length && IsWordCharacter(FText.At(At.Line, end)))
            ++end;
        if (start == end && end < length)
            ++end;   // not in a word: the character itself
        return {{At.Line, start}, {At.Line, end}};
    }
    case SelectionUnit::Lines:
        // The whole line with its break, as a text area takes it.
        return {{At.Line, 0}, At.Line + 1 < FText.LineCount() ? MemoPosition{At.Line + 1, 0} : FText.End()};
    case SelectionUnit::Characters:
        break;
    }
    return {At, At};
}

void MemoView::SelectUnitAt(MemoPosition At, SelectionUnit Unit)
{
    FSelectionUnit = Unit;
    // The unit's bounds become the fixed core that DragTo keeps selected while the mouse moves.
    std::tie(FUnitStart, FUnitEnd) = UnitAt(At, Unit);
    Select(FUnitStart, FUnitEnd);
    SetPrimarySelection();
}

void MemoView::DragTo(QPoint Point)
{
    FDragPoint = Point;
    // Held above or below the rows, the view scrolls on while the selection follows the edge row.
    const QRect rows = viewport()->rect();
    // This is the pixel distance beyond the top or bottom edge, positive only when the point lies
    // outside.
    const int outside = std::max(rows.top() - Point.y(), Point.y() - rows.bottom());
    if (outside > 0) {
        FAutoScroll.setInterval(AutoScrollInterval(outside));
        if (!FAutoScroll.isActive())
            FAutoScroll.start();
    } else {
        FAutoScroll.stop();
    }
    // The y value is clamped into the viewport, so a point beyond an edge selects in the edge row.
    const MemoPosition at = PositionAt({Point.x(), std::clamp(Point.y(), rows.top(), rows.bottom())});
    // The selection keeps the unit it started on whole, and grows by whole units.
    const auto [start, end] = UnitAt(at, FSelectionUnit);
    // When dragging before the first unit, the anchor sits at that unit's far end; otherwise it
    // sits at its start. With Characters both bounds are the anchor, which gives a plain drag.
    if (start < FUnitStart) {
        FAnchor = FUnitEnd;
        FCaret = start;
    } else {
        FAnchor = FUnitStart;
        FCaret = end;
    }
    NoteCaretMove();
    // The selection goes to the clipboard's selection once, at the release.
    EnsureCaretVisible();
    viewport()->update();
}

void MemoView::AutoScrollStep()
{
    if (!FMouseSelecting) {
        FAutoScroll.stop();
        return;
    }
    const QRect rows = viewport()->rect();
    // Each tick scrolls one row and then reruns DragTo, which extends the selection to the new
    // edge row and updates the interval.
    if (FDragPoint.y() < rows.top())
        ScrollByRows(-1);
    else if (FDragPoint.y() > rows.bottom())
        ScrollByRows(1);
    DragTo(FDragPoint);
}

void MemoView::mousePressEvent(QMouseEvent* Event)
{
    const QPoint point = Event->position().toPoint();
    const MemoPosition at = PositionAt(point);
    if (Event->button() == Qt::LeftButton) {
        // A press within the double-click interval, and less than the drag distance from the
        // double-click point, selects the whole line.
        const bool tripleClick = FSinceDoubleClick.isValid()
            && FSinceDoubleClick.elapsed() < QApplication::doubleClickInterval()
            && (point - FDoubleClickPoint).manhattanLength() < QApplication::startDragDistance();
        // The timer is invalidated on every left press, so a fourth click starts over with a plain
        // click.
        FSinceDoubleClick.invalidate();
        FMouseSelecting = true;
        FDesiredX = -1;
        if (tripleClick) {
            SelectUnitAt(at, SelectionUnit::Lines);
            return;
        }
        FSelectionUnit = SelectionUnit::Characters;
        MoveCaret(at, Event->modifiers() & Qt::ShiftModifier);
        // After a Shift-click the anchor stays where it was and becomes the unit core; after a
        // plain click, both bounds are the caret.
        FUnitStart = FUnitEnd = FAnchor;
    } else if (Event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        // A middle click moves the caret to the click and pastes the primary selection there.
        FCaret = FAnchor = at;
        PasteText(QApplication::clipboard()->text(QClipboard::Selection));
    }
}

void MemoView::mouseMoveEvent(QMouseEvent* Event)
{
    // Only a press begun by the left button extends the selection while the mouse moves.
    if (FMouseSelecting && (Event->buttons() & Qt::LeftButton))
        DragTo(Event->position().toPoint());
}

void MemoView::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton) {
        FMouseSelecting = false;
        // Release ends any edge scrolling, along with the drag.
        FAutoScroll.stop();
        SetPrimarySelection();
    }
}

void MemoView::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    FMouseSelecting = true;
    // The time and point are recorded so that the next press can recognise a triple click.
    FDoubleClickPoint = Event->position().toPoint();
    FSinceDoubleClick.start();
    SelectUnitAt(PositionAt(FDoubleClickPoint), SelectionUnit::Words);
}

void MemoView::contextMenuEvent(QContextMenuEvent* Event)
{
    QMenu menu(this);
    const bool selection = HasSelection();
    // Paste is offered only when the clipboard holds text; Select All is disabled for an empty
    // text of one empty line.
    const bool clipboardText = !QApplication::clipboard()->text().isEmpty();
    menu.addAction(tr("Cu&t"), this, [this] { Cut(); })->setEnabled(selection);
    menu.addAction(tr("&Copy"), this, [this] { Copy(); })->setEnabled(selection);
    menu.addAction(tr("&Paste"), this, [this] { Paste(); })->setEnabled(clipboardText);
    menu.addAction(tr("Delete"), this, [this] { DeleteSelection(); })->setEnabled(selection);
    menu.addSeparator();
    menu.addAction(tr("Select All"), this, [this] { SelectAll(); })
        ->setEnabled(FText.LineCount() > 1 || FText.LineLength(0) > 0);
    menu.exec(Event->globalPos());
}

void MemoView::focusInEvent(QFocusEvent* Event)
{
    QAbstractScrollArea::focusInEvent(Event);
    viewport()->update();
}

void MemoView::focusOutEvent(QFocusEvent* Event)
{
    QAbstractScrollArea::focusOutEvent(Event);
    viewport()->update();
}
