/*
 * Builds a TMemo on a MemoView widget, with a TStrings line list bound to that view. Each typed
 * character passes through OnKeyPress by way of DispatchEvent, and the view inserts the key only
 * when the KeyPress lambda returns true.
 */
#include "platform/Memo.h"
#include "platform/EventDispatch.h"
#include "platform/MemoView.h"

namespace {
QWidget* ParentWidgetOf(TComponent* Owner)
{
    auto* control = dynamic_cast<TControl*>(Owner);
    return control ? control->Widget() : nullptr;
}
} // namespace

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner, new MemoView(ParentWidgetOf(AOwner)))
{
    MemoView* view = View();
    FLines = std::make_unique<TStrings>(view);
    // With no handler every key is inserted; a handler may change Key, and the view sees the
    // change through the reference.
    view->KeyPress = [this](WideChar& Key) {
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

MemoView* TMemo::View() const { return static_cast<MemoView*>(Widget()); }

void TMemo::Clear()
{
    if (MemoView* view = View())
        view->ClearText();
    // The line list is told to forget what it handed out even when there is no view.
    FLines->ForgetHandedOut();
}

void TMemo::SetScrollBars(TScrollStyle Value)
{
    MemoView* view = View();
    if (!view)
        return;
    // ssBoth turns on both bars and ssNone neither.
    const bool horizontal = Value == ssHorizontal || Value == ssBoth;
    const bool vertical = Value == ssVertical || Value == ssBoth;
    // A bar the style names is always there, inactive while there is nothing to scroll.
    view->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}
