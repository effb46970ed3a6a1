#pragma once
#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>
#include "platform/MemoRowCounts.h"
#include "platform/MemoText.h"
#include "platform/MemoTextOffsets.h"
#include "platform/UnicodeString.h"

class QTextLayout;

// The memo's Qt widget: shows a MemoText wrapped at the viewport's width, and lays out and
// paints only the lines on screen, so that the cost of a line does not grow with the text
// before it. Every character a typed key produces goes through KeyPress first and is
// inserted only if the handler leaves it non-zero. Its scroll bars are always on or always
// off (the memo's scroll style), never shown as needed.
class MemoView : public QAbstractScrollArea {
    Q_OBJECT
    friend class MemoAccessible;   // a screen reader edits and reads as the operator does

public:
    explicit MemoView(QWidget* Parent);
    ~MemoView() override;

    // Called for each typed character; returns false when the handler failed (the
    // character is then not inserted).
    std::function<bool(WideChar& Key)> KeyPress;

    const MemoText& Text() const { return FText; }

    // Writes from outside (the line list). Each leaves the caret after the written text
    // and asks for one coalesced refresh: nothing is laid out or painted per write.
    // Line Index keeps its first Keep characters, then Tail follows.
    void WriteLine(qsizetype Index, qsizetype Keep, QStringView Tail);
    void AddLine(const QString& Line);
    void ClearText();

    // Editing as the operator does it.
    MemoPosition Caret() const { return FCaret; }
    MemoPosition Anchor() const { return FAnchor; }
    bool HasSelection() const { return FCaret != FAnchor; }
    void Select(MemoPosition Anchor, MemoPosition Caret);
    void SelectAll();
    void Copy();
    void Cut();
    void Paste();
    void DeleteSelection();

    // What the screen shows.
    QRect CaretRect();
    // The cell of the character at a position, in the viewport (a pixel wide at a line's end).
    QRect CharacterRect(MemoPosition At);
    qsizetype FirstVisibleLine() const { return FTop.Line; }
    // Whole rows the viewport shows.
    int PageRows() const;
    int RowsOf(qsizetype Line);
    // Moves the view by screen rows (up when negative), as the wheel does; it stops at the
    // first row on top and at the last row at the bottom.
    void ScrollByRows(int Rows);
    // The text layouts made so far: painting makes them only for the rows on screen.
    qint64 LayoutsMade() const { return FLayoutsMade; }

signals:
    void textChanged();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void scrollContentsBy(int Dx, int Dy) override;
    void wheelEvent(QWheelEvent* Event) override;
    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    // A row of the view: a line and a row inside it.
    struct RowPlace {
        qsizetype Line = 0;
        int Row = 0;
        auto operator<=>(const RowPlace&) const = default;
    };
    // Where a line breaks into rows, known for the lines on screen.
    struct LineRows {
        std::vector<qsizetype> Starts{0};   // the first column of each row
        qsizetype Length = -1;              // the line's length when they were found
        bool Grown = false;                 // since then the line only grew at its end
        std::unordered_map<int, std::unique_ptr<QTextLayout>> Layouts;   // rows drawn
    };

    // Layout (MemoView.cpp)
    int TextWidth() const;
    int RowHeight() const;
    LineRows& RowsFor(qsizetype Line);
    QTextLayout& RowLayout(qsizetype Line, int Row);
    static int RowIndex(const LineRows& Rows, qsizetype Column);
    RowPlace PlaceOf(MemoPosition At);
    qreal XOf(MemoPosition At);
    // The first column of At's screen row, and where the caret goes at the row's end.
    MemoPosition RowStart(MemoPosition At);
    MemoPosition RowEnd(MemoPosition At);
    MemoPosition PositionAt(QPoint Point);
    MemoPosition PositionInRow(RowPlace Place, qreal X);
    RowPlace RowAbove(RowPlace Place, int Count);
    RowPlace RowBelow(RowPlace Place, int Count);
    void LineChanged(qsizetype Line, bool GrownOnly);
    void LinesChanged();
    void ForgetLayouts();
    RowPlace LastRow();
    // Top on a row that exists, and no lower than where the last row is at the bottom.
    RowPlace TopWithin(RowPlace Top);
    void ScrollTo(RowPlace Top);
    // Keeps the top of the view within the text, after lines were shortened or removed.
    void ClampTop();
    void EnsureCaretVisible();
    void UpdateScrollBars();
    // ChangedFrom: the first line whose rows on screen changed (the caret's and the
    // selection's old lines included).
    void RefreshViewSoon(qsizetype ChangedFrom);
    void RefreshView();
    void UpdateRowsFrom(qsizetype Line);

    // What a drag selects by: characters, or whole words or lines after a double or triple click.
    enum class SelectionUnit { Characters, Words, Lines };

    // Editing (MemoViewInput.cpp)
    void Replace(MemoPosition From, MemoPosition To, QStringView Text);
    void MoveCaret(MemoPosition To, bool KeepAnchor);
    bool TypeCharacters(const QString& Characters, QKeyEvent* ControlCombination);
    void InsertTyped(QChar Key);
    void KeyWithoutText(QKeyEvent* Event);
    bool MoveByKey(QKeyEvent* Event);
    void SetPrimarySelection();
    void PasteText(const QString& Text);
    std::pair<MemoPosition, MemoPosition> UnitAt(MemoPosition At, SelectionUnit Unit) const;
    void SelectUnitAt(MemoPosition At, SelectionUnit Unit);
    void DragTo(QPoint Point);
    void AutoScrollStep();

    // Screen readers (MemoAccessible.cpp): each keeps the offsets right, and tells a screen
    // reader of the change while one listens.
    void NoteRemoval(MemoPosition From, MemoPosition To);   // before the text goes
    void NoteInsertion(MemoPosition From, MemoPosition To); // after it came
    void NoteCaretMove();

    MemoText FText;
    MemoTextOffsets FOffsets{FText};
    MemoRowCounts FRows;
    std::unordered_map<qsizetype, LineRows> FLineRows;
    int FLaidOutWidth = -1;
    RowPlace FTop;
    MemoPosition FCaret, FAnchor;
    qreal FDesiredX = -1;   // kept while moving up and down
    bool FSettingScrollBar = false;
    bool FMouseSelecting = false;
    int FWheelDelta = 0;   // a wheel's turn short of a notch
    SelectionUnit FSelectionUnit = SelectionUnit::Characters;
    MemoPosition FUnitStart, FUnitEnd;   // the word or line that the drag started on
    QElapsedTimer FSinceDoubleClick;      // a click soon after a double click is a triple click
    QPoint FDoubleClickPoint;
    QPoint FDragPoint;                    // where the pointer was last seen while dragging
    QTimer FAutoScroll;                   // scrolls on while a drag is held outside the rows
    qint64 FLayoutsMade = 0;
    QTimer FViewRefresh;
    qsizetype FChangedFrom = -1;   // for the coming refresh
};
