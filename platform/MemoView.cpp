#include "platform/MemoView.h"
#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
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
    FCaret = FAnchor = {Index, FText.LineLength(Index)};
    NoteCaretMove();
    RefreshViewSoon();
    emit textChanged();
}

void MemoView::AddLine(const QString& Line)
{
    const MemoPosition end = FText.End();
    FText.AddLine(Line);
    NoteInsertion(end, FText.End());
    FRows.AddLines(1);
    FCaret = FAnchor = FText.End();
    NoteCaretMove();
    RefreshViewSoon();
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
    const QString text = FText.Line(Line);
    if (rows.Length == text.size() && !rows.Grown)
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
        qsizetype windowEnd = std::min(text.size(), from + window);
        if (windowEnd < text.size() && text[windowEnd - 1].isHighSurrogate())
            --windowEnd;
        const bool last = windowEnd == text.size();
        const QStringView windowText = QStringView(text).sliced(from, windowEnd - from);
        QTextLayout layout(MemoStandIns::Shown(windowText, font()), font());
        layout.setFormats(MemoStandIns::Formats(windowText, font()));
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
            from = windowEnd;
            continue;
        }
        // The window's last row may go on in the next window: it is broken again there.
        rows.Starts.insert(rows.Starts.end(), starts.begin(), starts.end() - 1);
        from = starts.back();
    }
    rows.Length = text.size();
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
    const QString text = FText.Line(Line);
    const qsizetype start = rows.Starts[size_t(Row)];
    const qsizetype end = size_t(Row) + 1 < rows.Starts.size() ? rows.Starts[size_t(Row) + 1] : text.size();
    const QStringView rowText = QStringView(text).sliced(start, end - start);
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

void MemoView::ScrollTo(RowPlace Top)
{
    Top.Line = std::clamp<qsizetype>(Top.Line, 0, FText.LineCount() - 1);
    Top.Row = std::clamp(Top.Row, 0, FRows.Rows(Top.Line) - 1);
    if (Top != FTop) {
        FTop = Top;
        viewport()->update();
    }
    UpdateScrollBars();
}

void MemoView::ScrollByRows(int Rows)
{
    ClampTop();
    if (Rows < 0) {
        ScrollTo(RowAbove(FTop, -Rows));
        return;
    }
    const RowPlace lastPage = RowAbove(PlaceOf(FText.End()), PageRows() - 1);
    ScrollTo(std::max(std::min(RowBelow(FTop, Rows), lastPage), FTop));
}

void MemoView::ClampTop()
{
    FTop.Line = std::clamp<qsizetype>(FTop.Line, 0, FText.LineCount() - 1);
    FTop.Row = std::clamp(FTop.Row, 0, RowsOf(FTop.Line) - 1);
}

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
    FSettingScrollBar = true;
    QScrollBar* bar = verticalScrollBar();
    const int page = PageRows();
    bar->setPageStep(page);
    const qint64 top = FRows.RowOf(FTop.Line) + FTop.Row;
    const qint64 maximum = std::max<qint64>(FRows.Total() - page, top);
    bar->setRange(0, int(std::min<qint64>(maximum, INT_MAX)));
    bar->setValue(int(std::min<qint64>(top, INT_MAX)));
    FSettingScrollBar = false;
}

void MemoView::scrollContentsBy(int, int)
{
    if (FSettingScrollBar)
        return;
    const MemoRowCounts::LineRow place = FRows.Locate(verticalScrollBar()->value());
    FTop = {place.Line, place.Row};
    viewport()->update();
}

void MemoView::RefreshViewSoon()
{
    if (!FViewRefresh.isActive())
        FViewRefresh.start();
}

void MemoView::RefreshView()
{
    EnsureCaretVisible();
    viewport()->update();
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

void MemoView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const MemoPosition selectionStart = std::min(FCaret, FAnchor);
    const MemoPosition selectionEnd = std::max(FCaret, FAnchor);
    const QPalette& colours = palette();
    const bool caretShown = hasFocus();
    ClampTop();

    RowPlace place = FTop;
    const int bottom = viewport()->height();
    qsizetype lastLine = FTop.Line;
    for (int y = Margin; y < bottom && place.Line < FText.LineCount(); y += RowHeight()) {
        lastLine = place.Line;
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
