#include "platform/Memo.h"
#include "platform/EventDispatch.h"
#include "platform/MemoEditor.h"

namespace {
QWidget* ParentWidgetOf(TComponent* Owner)
{
    auto* control = dynamic_cast<TControl*>(Owner);
    return control ? control->Widget() : nullptr;
}
} // namespace

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner, new TMemoEditor(ParentWidgetOf(AOwner)))
{
    TMemoEditor* editor = Editor();
    FLines = std::make_unique<TStrings>(editor);
    editor->KeyPress = [this](WideChar& Key) {
        if (!OnKeyPress)
            return true;
        // A handler that raised leaves its key uninserted.
        bool completed = false;
        const TKeyPressEvent run = [&](TObject* Sender, WideChar& K) {
            OnKeyPress(Sender, K);
            completed = true;
        };
        DispatchEvent(this, run, Key);
        return completed;
    };
    SetScrollBars(ssNone);
}

TMemo::~TMemo() = default;

TMemoEditor* TMemo::Editor() const { return static_cast<TMemoEditor*>(Widget()); }

void TMemo::Clear()
{
    if (TMemoEditor* editor = Editor()) {
        editor->clear();
        editor->setUndoRedoEnabled(false);
    }
}

void TMemo::SetScrollBars(TScrollStyle Value)
{
    TMemoEditor* editor = Editor();
    if (!editor)
        return;
    const bool horizontal = Value == ssHorizontal || Value == ssBoth;
    const bool vertical = Value == ssVertical || Value == ssBoth;
    // A bar the style names is always there, inactive while there is nothing to scroll.
    editor->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool Value)
{
    if (TMemoEditor* editor = Editor())
        editor->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TMemo::WordWrap() const
{
    const TMemoEditor* editor = Editor();
    return !editor || editor->lineWrapMode() == QPlainTextEdit::WidgetWidth;
}

void TMemo::SetWantReturns(bool Value)
{
    if (TMemoEditor* editor = Editor())
        editor->WantReturns = Value;
}

void TMemo::SetWantTabs(bool Value)
{
    if (TMemoEditor* editor = Editor()) {
        editor->WantTabs = Value;
        editor->setTabChangesFocus(!Value);
    }
}

void TMemo::SetReadOnly(bool Value)
{
    if (TMemoEditor* editor = Editor())
        editor->setReadOnly(Value);
}
