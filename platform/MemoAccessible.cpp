/*
 * Exposes a MemoView to assistive technology through Qt's text and editable-text accessibility
 * interfaces. A factory installed once answers for each MemoView object with a MemoAccessible.
 * That interface converts between flat character offsets and line/column MemoPositions through the
 * view's FOffsets and reads its text through MemoText. The view's NoteRemoval, NoteInsertion and
 * NoteCaretMove keep FOffsets current and, while accessibility is active, send the matching Qt
 * events. Edits, selections and caret moves asked for by a screen reader go back to the view's
 * Replace and Select.
 */
#include "platform/MemoAccessible.h"
#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>
#include "platform/MemoView.h"

namespace {

// Qt asks the installed factories about each object; this one answers only for a MemoView and
// returns null for every other object.
QAccessibleInterface* MemoViewInterface(const QString& ClassName, QObject* Object)
{
    if (ClassName == QLatin1String(MemoView::staticMetaObject.className()))
        if (auto* view = qobject_cast<MemoView*>(Object))
            return new MemoAccessible(view);
    return nullptr;
}

// The view's offsets are 64-bit but Qt's interface takes int, so a value is pinned to 0..INT_MAX;
// an offset past INT_MAX reads as INT_MAX.
int Clamped(qint64 Offset) { return int(std::clamp<qint64>(Offset, 0, INT_MAX)); }

} // namespace

// ---- The view's side: announcements

void MemoView::NoteRemoval(MemoPosition From, MemoPosition To)
{
    // The removed characters come from FText and their start from FOffsets, so both must still
    // hold the text as it was before the removal; From and To may arrive in either order.
    if (QAccessible::isActive() && From != To) {
        QAccessibleTextRemoveEvent event(this, Clamped(FOffsets.OffsetOf(std::min(From, To))),
                                         FText.TextBetween(From, To));
        QAccessible::updateAccessibility(&event);
    }
    // Offsets from the lower line on are marked stale even when no event was sent.
    FOffsets.Changed(std::min(From.Line, To.Line));
}

void MemoView::NoteInsertion(MemoPosition From, MemoPosition To)
{
    // Offsets are marked stale first, so the event's offset is computed on the text that already
    // holds the insertion.
    FOffsets.Changed(From.Line);
    if (QAccessible::isActive() && From != To) {
        QAccessibleTextInsertEvent event(this, Clamped(FOffsets.OffsetOf(From)), FText.TextBetween(From, To));
        QAccessible::updateAccessibility(&event);
    }
}

void MemoView::NoteCaretMove()
{
    if (!QAccessible::isActive())
        return;
    // With a selection, a selection event carrying the ordered bounds and the caret goes first; a
    // cursor event follows in every case.
    if (HasSelection()) {
        QAccessibleTextSelectionEvent event(this, Clamped(FOffsets.OffsetOf(std::min(FAnchor, FCaret))),
                                            Clamped(FOffsets.OffsetOf(std::max(FAnchor, FCaret))));
        event.setCursorPosition(Clamped(FOffsets.OffsetOf(FCaret)));
        QAccessible::updateAccessibility(&event);
    }
    QAccessibleTextCursorEvent event(this, Clamped(FOffsets.OffsetOf(FCaret)));
    QAccessible::updateAccessibility(&event);
}

// ---- The interface

MemoAccessible::MemoAccessible(MemoView* View) : QAccessibleWidget(View, QAccessible::EditableText) {}

void MemoAccessible::Install()
{
    // The function-local static runs the lambda once, so calling Install again never registers the
    // factory a second time.
    static const bool installed = [] {
        QAccessible::installFactory(MemoViewInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

MemoView* MemoAccessible::View() const { return static_cast<MemoView*>(widget()); }

int MemoAccessible::Offset(MemoPosition At) const { return Clamped(View()->FOffsets.OffsetOf(At)); }

MemoPosition MemoAccessible::Position(int Offset) const { return View()->FOffsets.PositionOf(Offset); }

// Both text interfaces are served by this object; every other type goes to the widget base.
void* MemoAccessible::interface_cast(QAccessible::InterfaceType Type)
{
    if (Type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (Type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(Type);
}

QAccessible::State MemoAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.editable = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
}

QString MemoAccessible::text(QAccessible::Text Type) const
{
    // The Value text is the whole text, from offset 0 to characterCount.
    if (Type == QAccessible::Value)
        return text(0, characterCount());
    return QAccessibleWidget::text(Type);
}

void MemoAccessible::selection(int SelectionIndex, int* StartOffset, int* EndOffset) const
{
    *StartOffset = *EndOffset = 0;
    // There is at most one selection, index 0; any other index, or no selection, gives 0 to 0.
    if (SelectionIndex != 0 || !View()->HasSelection())
        return;
    *StartOffset = Offset(std::min(View()->Anchor(), View()->Caret()));
    *EndOffset = Offset(std::max(View()->Anchor(), View()->Caret()));
}

int MemoAccessible::selectionCount() const { return View()->HasSelection() ? 1 : 0; }

void MemoAccessible::addSelection(int StartOffset, int EndOffset) { setSelection(0, StartOffset, EndOffset); }

void MemoAccessible::removeSelection(int SelectionIndex)
{
    // Removing the selection collapses it onto the caret.
    if (SelectionIndex == 0)
        View()->Select(View()->Caret(), View()->Caret());
}

void MemoAccessible::setSelection(int SelectionIndex, int StartOffset, int EndOffset)
{
    if (SelectionIndex == 0)
        View()->Select(Position(StartOffset), Position(EndOffset));
}

int MemoAccessible::cursorPosition() const { return Offset(View()->Caret()); }

void MemoAccessible::setCursorPosition(int Position)
{
    const MemoPosition at = this->Position(Position);
    View()->Select(at, at);
}

QString MemoAccessible::text(int StartOffset, int EndOffset) const
{
    return View()->Text().TextBetween(Position(StartOffset), Position(EndOffset));
}

std::pair<int, int> MemoAccessible::UnitAround(int Offset, QAccessible::TextBoundaryType Boundary) const
{
    const int count = characterCount();
    Offset = std::clamp(Offset, 0, count);
    // NoBoundary makes the whole text one unit.
    if (Boundary == QAccessible::NoBoundary)
        return {0, count};
    // Every other unit lies inside one line (with its break): only that line is read.
    const MemoText& text = View()->Text();
    const MemoPosition at = Position(Offset);
    // Subtracting the column gives the offset of column 0: offset 12 at column 4 gives a lineStart
    // of 8.
    const int lineStart = Offset - int(at.Column);
    const bool lastLine = at.Line + 1 == text.LineCount();
    // The break belongs to its line except on the last line: a 5-character line starting at 8 that
    // is not the last ends at 14.
    const int lineEnd = lineStart + int(text.LineLength(at.Line)) + (lastLine ? 0 : 1);
    if (Boundary == QAccessible::LineBoundary || Boundary == QAccessible::ParagraphBoundary)
        return {lineStart, lineEnd};
    if (Offset >= lineEnd)
        return {Offset, Offset};   // the end of the text
    QString line = text.Line(at.Line);
    if (!lastLine)
        line += u'\n';
    // Word and sentence boundaries get their own finder types; character and any other boundary
    // fall back to graphemes.
    const QTextBoundaryFinder::BoundaryType type = Boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
        : Boundary == QAccessible::SentenceBoundary                                      ? QTextBoundaryFinder::Sentence
                                                                                         : QTextBoundaryFinder::Grapheme;
    QTextBoundaryFinder finder(type, line);
    finder.setPosition(at.Column);
    // At a boundary the unit starts here, otherwise at the previous boundary; the second
    // setPosition puts the finder back on the column before it searches forward.
    const qsizetype start = finder.isAtBoundary() ? at.Column : finder.toPreviousBoundary();
    finder.setPosition(at.Column);
    const qsizetype end = finder.toNextBoundary();
    // A negative finder result is replaced by the line's start or end.
    return {lineStart + int(std::max<qsizetype>(start, 0)), lineStart + int(end < 0 ? line.size() : end)};
}

QString MemoAccessible::textAtOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* StartOffset,
                                     int* EndOffset) const
{
    std::tie(*StartOffset, *EndOffset) = UnitAround(Offset, Boundary);
    return text(*StartOffset, *EndOffset);
}

QString MemoAccessible::textBeforeOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* StartOffset,
                                         int* EndOffset) const
{
    // The unit before is the one holding the character just ahead of this unit's start; at the
    // start of the text there is none, and both offsets become -1.
    const int start = UnitAround(Offset, Boundary).first;
    if (start <= 0) {
        *StartOffset = *EndOffset = -1;
        return {};
    }
    return textAtOffset(start - 1, Boundary, StartOffset, EndOffset);
}

QString MemoAccessible::textAfterOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* StartOffset,
                                        int* EndOffset) const
{
    // The unit after starts where this one ends; when that is the end of the text there is none,
    // and both offsets become -1.
    const int end = UnitAround(Offset, Boundary).second;
    if (end >= characterCount()) {
        *StartOffset = *EndOffset = -1;
        return {};
    }
    return textAtOffset(end, Boundary, StartOffset, EndOffset);
}

int MemoAccessible::characterCount() const { return Clamped(View()->FOffsets.Length()); }

QRect MemoAccessible::characterRect(int Offset) const
{
    // The view gives the cell in viewport coordinates, while Qt expects screen coordinates.
    const QRect cell = View()->CharacterRect(Position(Offset));
    return QRect(View()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

int MemoAccessible::offsetAtPoint(const QPoint& Point) const
{
    // A point outside the visible rows gives -1.
    const QPoint inRows = View()->viewport()->mapFromGlobal(Point);
    if (!View()->viewport()->rect().contains(inRows))
        return -1;
    return Offset(View()->PositionAt(inRows));
}

void MemoAccessible::scrollToSubstring(int StartIndex, int)
{
    const MemoPosition at = Position(StartIndex);
    // Scrolls only when the first character's rectangle is not wholly inside the viewport.
    if (!View()->viewport()->rect().contains(View()->CharacterRect(at)))
        View()->ScrollTo(View()->PlaceOf(at));
}

QString MemoAccessible::attributes(int, int* StartOffset, int* EndOffset) const
{
    // One look for the whole text.
    *StartOffset = 0;
    *EndOffset = characterCount();
    return {};
}

// Deleting and inserting are both replacements: a delete puts in empty text, and an insert
// replaces an empty range.
void MemoAccessible::deleteText(int StartOffset, int EndOffset) { replaceText(StartOffset, EndOffset, {}); }

void MemoAccessible::insertText(int Offset, const QString& Text) { replaceText(Offset, Offset, Text); }

void MemoAccessible::replaceText(int StartOffset, int EndOffset, const QString& Text)
{
    View()->Replace(Position(StartOffset), Position(EndOffset), Text);
}
