#include "platform/MemoView.h"
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include "platform/MemoAccessible.h"
#include "platform/MemoStandIns.h"

namespace {

// Received text can arrive in hundreds of small writes a second; painting after each one
// would cost far more than the writes themselves.
constexpr int ViewRefreshMs = 20;

// A long line is broken into rows a window of text at a time, each window starting at a
// row start found before: the cost stays in proportion to the line, and a line that grows
// is broken anew only from its last row. Small windows: the layout's cost per row grows
// with the text it is given.
constexpr qsizetype MinimumRowWindow = 512;
constexpr qsizetype RowsPerWindow = 8;

// Space between the frame and the text, as a plain text view leaves it.
constexpr int Margin = 4;

} // namespace

MemoView::MemoView(QWidget* Parent) : QAbstractScrollArea(Parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setRange(0, 0);   // lines wrap at the width: nothing to scroll
    verticalScrollBar()->setSingleStep(1);
    FViewRefresh.setSingleShot(true);
    FViewRefresh.setInterval(ViewRefreshMs);
    connect(&FViewRefresh, &QTimer::timeout, this, [this] { RefreshView(); });
    // The bars are always on or always off (the memo's scroll style), so nothing is to be
    // shown or hidden when a range changes; the scroll area's re-layout for that would
    // repaint both bars at every new line. The slot is the scroll area's own: where a Qt
    // version has none of that name, nothing is disconnected (and no warning printed).
    if (metaObject()->indexOfSlot("_q_showOrHideScrollBars()") >= 0)
        for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
            disconnect(bar, SIGNAL(rangeChanged(int,int)), this, SLOT(_q_showOrHideScrollBars()));
    connect(&FAutoScroll, &QTimer::timeout, this, [this] { AutoScrollStep(); });
    MemoAccessible::Install();
}

MemoView::~MemoView() = default;

// ---- Writes from the line list

void MemoView::WriteLine(qsizetype Index, qsizetype Keep, QStringView Tail)
{
    const qsizetype length = FText.LineLength(Index);
    if (Keep < length) {
        NoteRemoval({Index, Keep}, {Index, length});
        FText.TruncateLine(Index, Keep);
    }
    FText.AppendToLine(Index, Tail);
    NoteInsertion({Index, std::min(Keep, length)}, {Index, FText.LineLength(Index)});
    LineChanged(Index, Keep == length);
    RefreshViewSoon(std::min({Index, FCaret.Line, FAnchor.Line}));
    FCaret = FAnchor = {Index, FText.LineLength(Index)};
    NoteCaretMove();
    emit textChanged();
}

void MemoView::AddLine(const QString& Line)
{
    const MemoPosition end = FText.End();
    FText.AddLine(Line);
    NoteInsertion(end, FText.End());
    FRows.AddLines(1);
    RefreshViewSoon(std::min({FText.LineCount() - 1, FCaret.Line, FAnchor.Line}));
    FCaret = FAnchor = FText.End();
    NoteCaretMove();
    emit textChanged();
}

void MemoView::ClearText()
{
    NoteRemoval({}, FText.End());
    FText.Clear();
    FRows.Reset(1);
    ForgetLayouts();
    FCaret = FAnchor = {};
    NoteCaretMove();
    FTop = {};
    FDesiredX = -1;
    UpdateScrollBars();
    viewport()->update();
    emit textChanged();
}

// ---- Rows

int MemoView::TextWidth() const { return std::max(viewport()->width() - 2 * Margin, 8); }

int MemoView::RowHeight() const { return std::max(fontMetrics().lineSpacing(), 1); }

int MemoView::PageRows() const { return std::max((viewport()->height() - 2 * Margin) / RowHeight(), 1); }

MemoView::LineRows& MemoView::RowsFor(qsizetype Line)
{
    if (FLaidOutWidth != TextWidth())
        ForgetLayouts();
    LineRows& rows = FLineRows[Line];
    const qsizetype length = FText.LineLength(Line);
    if (rows.Length == length && !rows.Grown)
        return rows;
    rows.Layouts.clear();
    if (!rows.Grown || rows.Length < 0)
        rows.Starts.assign(1, 0);
    // Rows before the last one stay as they are when the line only grew.
    qsizetype from = rows.Starts.back();
    rows.Starts.pop_back();
    const qsizetype window =
        std::max(MinimumRowWindow, RowsPerWindow * TextWidth() / std::max(fontMetrics().averageCharWidth(), 1));
    for (;;) {
        QString text = FText.LineSlice(Line, from, window);
        if (from + text.size() < length && text.back().isHighSurrogate())
            text.chop(1);
        const bool last = from + text.size() == length;
        QTextLayout layout(MemoStandIns::Shown(text, font()), font());
        layout.setFormats(MemoStandIns::Formats(text, font()));
        ++FLayoutsMade;
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.setCacheEnabled(false);
        layout.beginLayout();
        std::vector<qsizetype> starts;
        for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
            row.setLineWidth(TextWidth());
            starts.push_back(from + row.textStart());
        }
        layout.endLayout();
        if (starts.empty())
            starts.push_back(from);
        if (last) {
            rows.Starts.insert(rows.Starts.end(), starts.begin(), starts.end());
            break;
        }
        if (starts.size() == 1) {
            // One row as wide as the window: it ends there.
            rows.Starts.push_back(from);
            from += text.size();
            continue;
        }
        // The window's last row may go on in the next window: it is broken again there.
        rows.Starts.insert(rows.Starts.end(), starts.begin(), starts.end() - 1);
        from = starts.back();
    }
    rows.Length = length;
    rows.Grown = false;
    FRows.SetRows(Line, int(rows.Starts.size()));
    return rows;
}

QTextLayout& MemoView::RowLayout(qsizetype Line, int Row)
{
    LineRows& rows = RowsFor(Line);
    std::unique_ptr<QTextLayout>& layout = rows.Layouts[Row];
    if (layout)
        return *layout;
    const qsizetype start = rows.Starts[size_t(Row)];
    const qsizetype end = size_t(Row) + 1 < rows.Starts.size() ? rows.Starts[size_t(Row) + 1] : rows.Length;
    const QString rowText = FText.LineSlice(Line, start, end - start);
    layout = std::make_unique<QTextLayout>(MemoStandIns::Shown(rowText, font()), font());
    ++FLayoutsMade;
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setFormats(MemoStandIns::Formats(rowText, font()));
    layout->beginLayout();
    QTextLine row = layout->createLine();
    if (row.isValid()) {
        row.setLineWidth(TextWidth());
        row.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return *layout;
}

int MemoView::RowIndex(const LineRows& Rows, qsizetype Column)
{
    const auto after = std::upper_bound(Rows.Starts.begin(), Rows.Starts.end(), Column);
    return int(std::max<std::ptrdiff_t>(after - Rows.Starts.begin() - 1, 0));
}

int MemoView::RowsOf(qsizetype Line)
{
    if (Line < 0 || Line >= FText.LineCount())
        return 0;
    return int(RowsFor(Line).Starts.size());
}

MemoView::RowPlace MemoView::PlaceOf(MemoPosition At)
{
    At = FText.Clamped(At);
    return {At.Line, RowIndex(RowsFor(At.Line), At.Column)};
}

qreal MemoView::XOf(MemoPosition At)
{
    At = FText.Clamped(At);
    const RowPlace place = PlaceOf(At);
    QTextLayout& layout = RowLayout(place.Line, place.Row);
    const qsizetype start = FLineRows[place.Line].Starts[size_t(place.Row)];
    return layout.lineCount() ? layout.lineAt(0).cursorToX(int(At.Column - start)) : 0;
}

MemoPosition MemoView::PositionInRow(RowPlace Place, qreal X)
{
    QTextLayout& layout = RowLayout(Place.Line, Place.Row);
    const LineRows& rows = FLineRows[Place.Line];
    const qsizetype start = rows.Starts[size_t(Place.Row)];
    qsizetype column = start;
    if (layout.lineCount())
        column += layout.lineAt(0).xToCursor(X);
    // The end of a row that wraps is the start of the next one: stay on this row.
    if (size_t(Place.Row) + 1 < rows.Starts.size() && column >= rows.Starts[size_t(Place.Row) + 1])
        column = std::max(start, rows.Starts[size_t(Place.Row) + 1] - 1);
    return FText.Clamped({Place.Line, column});
}

MemoPosition MemoView::RowStart(MemoPosition At)
{
    At = FText.Clamped(At);
    const RowPlace place = PlaceOf(At);
    return {At.Line, FLineRows[At.Line].Starts[size_t(place.Row)]};
}

MemoPosition MemoView::RowEnd(MemoPosition At)
{
    At = FText.Clamped(At);
    const RowPlace place = PlaceOf(At);
    const LineRows& rows = FLineRows[At.Line];
    if (size_t(place.Row) + 1 == rows.Starts.size())
        return {At.Line, rows.Length};
    // A row that wraps ends where the next one starts; a space it wrapped at stays after
    // the caret, as in a text area.
    qsizetype end = rows.Starts[size_t(place.Row) + 1];
    if (end > rows.Starts[size_t(place.Row)] && FText.At(At.Line, end - 1).isSpace())
        --end;
    return {At.Line, end};
}

MemoPosition MemoView::PositionAt(QPoint Point)
{
    ClampTop();
    RowPlace place = FTop;
    const int down = (Point.y() - Margin) < 0 ? -1 : (Point.y() - Margin) / RowHeight();
    place = down < 0 ? RowAbove(place, 1) : RowBelow(place, down);
    if (down < 0 && place == FTop)
        return {FTop.Line, 0};
    return PositionInRow(place, Point.x() - Margin);
}

MemoView::RowPlace MemoView::RowAbove(RowPlace Place, int Count)
{
    while (Count-- > 0) {
        if (Place.Row > 0) {
            --Place.Row;
        } else if (Place.Line > 0) {
            --Place.Line;
            Place.Row = RowsOf(Place.Line) - 1;
        } else {
            break;
        }
    }
    return Place;
}

MemoView::RowPlace MemoView::RowBelow(RowPlace Place, int Count)
{
    while (Count-- > 0) {
        if (Place.Row + 1 < RowsOf(Place.Line)) {
            ++Place.Row;
        } else if (Place.Line + 1 < FText.LineCount()) {
            ++Place.Line;
            Place.Row = 0;
        } else {
            break;
        }
    }
    return Place;
}

void MemoView::LineChanged(qsizetype Line, bool GrownOnly)
{
    const auto found = FLineRows.find(Line);
    if (found == FLineRows.end())
        return;
    if (GrownOnly && found->second.Length >= 0) {
        found->second.Grown = true;
        found->second.Layouts.clear();
    } else {
        FLineRows.erase(found);
    }
}

void MemoView::LinesChanged()
{
    // Lines moved: what is known of them is known under other numbers now.
    ForgetLayouts();
    FTop.Line = std::min(FTop.Line, FText.LineCount() - 1);
    FTop.Row = 0;
}

void MemoView::ForgetLayouts()
{
    FLineRows.clear();
    if (FLaidOutWidth != TextWidth()) {
        FLaidOutWidth = TextWidth();
        FRows.Reset(FText.LineCount());
        FTop.Row = 0;
    }
}

// ---- Scrolling

MemoView::RowPlace MemoView::LastRow()
{
    const qsizetype line = FText.LineCount() - 1;
    return {line, RowsOf(line) - 1};
}

MemoView::RowPlace MemoView::TopWithin(RowPlace Top)
{
    Top.Line = std::clamp<qsizetype>(Top.Line, 0, FText.LineCount() - 1);
    Top.Row = std::clamp(Top.Row, 0, RowsOf(Top.Line) - 1);
    // Only the rows that would be on screen are walked: the lines after them stay unknown.
    const RowPlace bottom = RowBelow(Top, PageRows() - 1);
    if (bottom.Line == FText.LineCount() - 1 && bottom.Row == RowsOf(bottom.Line) - 1)
        return RowAbove(bottom, PageRows() - 1);
    return Top;
}

void MemoView::ScrollTo(RowPlace Top)
{
    Top = TopWithin(Top);
    if (Top != FTop) {
        FTop = Top;
        viewport()->update();
    }
    UpdateScrollBars();
}

void MemoView::ScrollByRows(int Rows)
{
    ClampTop();
    ScrollTo(Rows < 0 ? RowAbove(FTop, -Rows) : RowBelow(FTop, Rows));
}

void MemoView::ClampTop() { FTop = TopWithin(FTop); }

void MemoView::EnsureCaretVisible()
{
    ClampTop();
    const RowPlace caret = PlaceOf(FCaret);
    if (caret < FTop) {
        ScrollTo(caret);
        return;
    }
    // The caret's row as the last one on screen, unless it is on screen already.
    const RowPlace lowest = RowAbove(caret, PageRows() - 1);
    ScrollTo(lowest > FTop ? lowest : FTop);
}

void MemoView::UpdateScrollBars()
{
    // Lines not laid out yet count one row each: the range grows as they become known.
    QScrollBar* bar = verticalScrollBar();
    const int page = PageRows();
    const qint64 top = FRows.RowOf(FTop.Line) + FTop.Row;
    const int maximum = int(std::min<qint64>(std::max<qint64>(FRows.Total() - page, top), INT_MAX));
    const int value = int(std::min<qint64>(top, INT_MAX));
    // A bar repaints at every change: it is told only what differs.
    FSettingScrollBar = true;
    if (bar->pageStep() != page)
        bar->setPageStep(page);
    if (bar->maximum() != maximum)
        bar->setRange(0, maximum);
    if (bar->value() != value)
        bar->setValue(value);
    FSettingScrollBar = false;
}

void MemoView::scrollContentsBy(int, int Dy)
{
    if (FSettingScrollBar)
        return;
    QScrollBar* bar = verticalScrollBar();
    if (bar->value() == bar->maximum()) {
        // The thumb at the end shows the last row at the bottom, however many rows the
        // lines not laid out yet turn out to have.
        ScrollTo(LastRow());
    } else if (!bar->isSliderDown() && std::abs(Dy) <= PageRows()) {
        // An arrow, a click beside the thumb or the wheel over the bar: screen rows.
        ScrollByRows(-Dy);
    } else {
        const MemoRowCounts::LineRow place = FRows.Locate(bar->value());
        ScrollTo({place.Line, place.Row});
    }
}

void MemoView::wheelEvent(QWheelEvent* Event)
{
    // Screen rows, as many a notch as the desktop says and a page at most, as a scroll bar
    // moves; the parts of a notch a fine wheel sends add up.
    FWheelDelta += Event->angleDelta().y();
    const int notches = FWheelDelta / 120;
    FWheelDelta -= notches * 120;
    Event->accept();
    if (notches == 0)
        return;
    const int page = PageRows();
    ScrollByRows(-std::clamp(notches * QApplication::wheelScrollLines(), -page, page));
}

void MemoView::RefreshViewSoon(qsizetype ChangedFrom)
{
    FChangedFrom = FChangedFrom < 0 ? ChangedFrom : std::min(FChangedFrom, ChangedFrom);
    if (!FViewRefresh.isActive())
        FViewRefresh.start();
}

void MemoView::RefreshView()
{
    const RowPlace top = FTop;
    EnsureCaretVisible();
    // A view that scrolled was repainted whole; else only the rows from the first line written.
    if (FTop == top)
        UpdateRowsFrom(FChangedFrom);
    FChangedFrom = -1;
}

void MemoView::UpdateRowsFrom(qsizetype Line)
{
    if (Line <= FTop.Line) {
        viewport()->update();
        return;
    }
    int y = Margin;
    for (RowPlace place = FTop; place.Line < Line;) {
        const RowPlace next = RowBelow(place, 1);
        y += RowHeight();
        if (next == place || y >= viewport()->height())
            return;   // the line is below the screen
        place = next;
    }
    viewport()->update(0, y, viewport()->width(), viewport()->height() - y);
}

void MemoView::resizeEvent(QResizeEvent* Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    if (FLaidOutWidth != TextWidth())
        ForgetLayouts();
    UpdateScrollBars();
}

void MemoView::changeEvent(QEvent* Event)
{
    QAbstractScrollArea::changeEvent(Event);
    if (Event->type() == QEvent::FontChange) {
        FLaidOutWidth = -1;
        ForgetLayouts();
        UpdateScrollBars();
    }
}

// ---- Painting

void MemoView::paintEvent(QPaintEvent* Event)
{
    QPainter painter(viewport());
    const MemoPosition selectionStart = std::min(FCaret, FAnchor);
    const MemoPosition selectionEnd = std::max(FCaret, FAnchor);
    const QPalette& colours = palette();
    const bool caretShown = hasFocus();
    const qint64 rowsBefore = FRows.Total();
    const RowPlace topBefore = FTop;
    ClampTop();

    RowPlace place = FTop;
    const int bottom = viewport()->height();
    qsizetype lastLine = FTop.Line;
    for (int y = Margin; y < bottom && place.Line < FText.LineCount(); y += RowHeight()) {
        lastLine = place.Line;
        if (y + RowHeight() <= Event->rect().top()) {
            // Above what is to be painted.
            const RowPlace next = RowBelow(place, 1);
            if (next == place)
                break;
            place = next;
            continue;
        }
        const LineRows& rows = RowsFor(place.Line);
        QTextLayout& layout = RowLayout(place.Line, place.Row);
        const qsizetype start = rows.Starts[size_t(place.Row)];
        QList<QTextLayout::FormatRange> selections;
        const MemoPosition rowStart{place.Line, start};
        const MemoPosition rowEnd{place.Line, start + layout.text().size()};
        if (selectionStart < rowEnd && rowStart < selectionEnd) {
            const qsizetype from = selectionStart > rowStart ? selectionStart.Column - start : 0;
            const qsizetype to = selectionEnd < rowEnd ? selectionEnd.Column - start : layout.text().size();
            QTextLayout::FormatRange selected;
            selected.start = int(from);
            selected.length = int(to - from);
            selected.format.setBackground(colours.brush(QPalette::Highlight));
            selected.format.setForeground(colours.brush(QPalette::HighlightedText));
            selections.push_back(selected);
        }
        painter.setPen(colours.color(QPalette::Text));
        layout.draw(&painter, QPointF(Margin, y), selections);
        MemoStandIns::Paint(painter, layout, QPointF(Margin, y));
        if (caretShown && FCaret.Line == place.Line && PlaceOf(FCaret) == place)
            layout.drawCursor(&painter, QPointF(Margin, y), int(FCaret.Column - start));
        const RowPlace next = RowBelow(place, 1);
        if (next == place)
            break;
        place = next;
    }
    // Only the lines on screen and the caret's keep their layouts.
    for (auto it = FLineRows.begin(); it != FLineRows.end();) {
        if ((it->first < FTop.Line || it->first > lastLine) && it->first != FCaret.Line)
            it = FLineRows.erase(it);
        else
            ++it;
    }
    // The rows found while painting count in the scroll bar's range from now on (or from
    // the coming refresh, which sets the bar anyway).
    if ((FRows.Total() != rowsBefore || FTop != topBefore) && !FViewRefresh.isActive())
        UpdateScrollBars();
}

QRect MemoView::CaretRect()
{
    QRect caret = CharacterRect(FCaret);
    caret.setWidth(1);
    return caret;
}

QRect MemoView::CharacterRect(MemoPosition At)
{
    ClampTop();
    At = FText.Clamped(At);
    const RowPlace place = PlaceOf(At);
    int rowsDown = 0;
    if (place < FTop) {
        rowsDown = -1;
    } else {
        for (RowPlace row = FTop; row < place && rowsDown <= PageRows() + 1; ++rowsDown)
            row = RowBelow(row, 1);
    }
    const QTextLayout& layout = RowLayout(place.Line, place.Row);
    const qsizetype inRow = At.Column - FLineRows[place.Line].Starts[size_t(place.Row)];
    qreal left = 0, right = 1;
    if (layout.lineCount()) {
        left = layout.lineAt(0).cursorToX(int(inRow));
        right = inRow < layout.text().size() ? layout.lineAt(0).cursorToX(int(inRow + 1)) : left + 1;
    }
    return QRect(Margin + int(left), Margin + rowsDown * RowHeight(), std::max(int(right) - int(left), 1), RowHeight());
}
