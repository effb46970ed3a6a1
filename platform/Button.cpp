#include "platform/Button.h"
#include <QPushButton>
#include "platform/ControlWidget.h"
#include "platform/EventDispatch.h"

TButton::TButton(TComponent* AOwner)
    : TWinControl(AOwner, NewControlWidget<QPushButton>(ParentWidgetOf(AOwner))),
      FButton(static_cast<QPushButton*>(Widget()))
{
    // Enter presses the focused button, as Space does.
    FButton->setAutoDefault(true);
    QObject::connect(FButton, &QPushButton::clicked, FButton, [this] { Click(); });
}

// The widget goes first, while everything its signals reach still exists.
TButton::~TButton() { delete Widget(); }

UnicodeString TButton::Caption() const { return Widget() ? FButton->text() : UnicodeString(); }

void TButton::SetCaption(const UnicodeString& Value)
{
    if (Widget())
        FButton->setText(Value);
}

void TButton::Click() { DispatchEvent(this, OnClick); }
