#pragma once
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>
#include "platform/UnicodeString.h"

// The memo's Qt widget. Every character that a typed key produces goes through KeyPress
// first and is inserted only if the handler leaves it non-zero. All text that enters the
// document (typed, pasted, dropped) goes through the memo's storage rules, and a copied
// selection reads as lines.
class TMemoEditor : public QPlainTextEdit {
public:
    explicit TMemoEditor(QWidget* Parent);

    // Called for each typed character; returns false when the handler failed (the
    // character is then not inserted).
    std::function<bool(WideChar& Key)> KeyPress;
    bool WantReturns = true;
    bool WantTabs = false;

    // For text written from outside (the line list): the view is repainted and scrolled to
    // the caret at most once per ViewRefreshMs, not after every write.
    void RefreshViewSoon();

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* Source) const override;
    void insertFromMimeData(const QMimeData* Source) override;

private:
    // Offers each character to KeyPress and inserts what it leaves (a Ctrl combination left
    // unchanged runs its editing action instead); false when the editor went away inside
    // the handler.
    bool TypeCharacters(const QString& Characters, QKeyEvent* ControlCombination);
    void InsertTyped(QChar Key);
    void KeyWithoutText(QKeyEvent* Event);
    void RefreshView();

    QTimer FViewRefresh;
};
