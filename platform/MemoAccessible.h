#pragma once
#include <QAccessibleWidget>
#include <utility>
#include "platform/MemoText.h"

class MemoView;

// What a screen reader sees of the memo: an editable multi-line text with its text, caret,
// selection and the rectangles of the characters on screen. Offsets count characters of the
// text read as one string, "\n" for each line break.
class MemoAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit MemoAccessible(MemoView* View);

    // Makes every MemoView answer with this interface; called as one is made.
    static void Install();

    void* interface_cast(QAccessible::InterfaceType Type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text Type) const override;

    // QAccessibleTextInterface
    void selection(int SelectionIndex, int* StartOffset, int* EndOffset) const override;
    int selectionCount() const override;
    void addSelection(int StartOffset, int EndOffset) override;
    void removeSelection(int SelectionIndex) override;
    void setSelection(int SelectionIndex, int StartOffset, int EndOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int Position) override;
    QString text(int StartOffset, int EndOffset) const override;
    QString textBeforeOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* StartOffset,
                             int* EndOffset) const override;
    QString textAfterOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* StartOffset,
                            int* EndOffset) const override;
    QString textAtOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* StartOffset,
                         int* EndOffset) const override;
    int characterCount() const override;
    QRect characterRect(int Offset) const override;
    int offsetAtPoint(const QPoint& Point) const override;
    void scrollToSubstring(int StartIndex, int EndIndex) override;
    QString attributes(int Offset, int* StartOffset, int* EndOffset) const override;

    // QAccessibleEditableTextInterface: edits as the operator's, not typed to the station.
    void deleteText(int StartOffset, int EndOffset) override;
    void insertText(int Offset, const QString& Text) override;
    void replaceText(int StartOffset, int EndOffset, const QString& Text) override;

private:
    MemoView* View() const;
    int Offset(MemoPosition At) const;
    MemoPosition Position(int Offset) const;
    // The piece of text of a boundary type around an offset: [start, end).
    std::pair<int, int> UnitAround(int Offset, QAccessible::TextBoundaryType Boundary) const;
};
