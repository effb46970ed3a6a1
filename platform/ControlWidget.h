#pragma once
#include <QWidget>
#include "platform/Controls.h"

// A control's widget lives on its owner's widget (the form, or the control it belongs to).
inline QWidget* ParentWidgetOf(TComponent* AOwner)
{
    auto* control = dynamic_cast<TControl*>(AOwner);
    return control ? control->Widget() : nullptr;
}

// Creates a control's widget on its parent; a control added to a window already on
// screen appears at once, as the others did when the window was shown.
template <class W>
W* NewControlWidget(QWidget* Parent)
{
    auto* widget = new W(Parent);
    if (Parent && Parent->isVisible())
        widget->show();
    return widget;
}
