/*
 * Controls are thin wrappers over a Qt widget held through a QPointer, so the geometry and
 * visibility calls do nothing, or return zero, once Qt has deleted the widget. Font changes arrive
 * through TFont's callback and update the widget's font and palette. Focus calls act on
 * FocusWidget, which subclasses may redirect to an inner widget.
 */
#include "platform/Controls.h"
#include "platform/Exception.h"

TControl::TControl(TComponent* AOwner, QWidget* AWidget)
    : TComponent(AOwner), FWidget(AWidget), FFont([this](const TFont& f) { FontChanged(f); })
{
}

TControl::~TControl()
{
    // The widget may already be gone with its Qt parent.
    delete FWidget.data();
}

int TControl::Left() const { return FWidget ? FWidget->x() : 0; }
int TControl::Top() const { return FWidget ? FWidget->y() : 0; }
int TControl::Width() const { return FWidget ? FWidget->width() : 0; }
int TControl::Height() const { return FWidget ? FWidget->height() : 0; }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (FWidget)
        FWidget->setGeometry(ALeft, ATop, AWidth, AHeight);
}

void TControl::SetVisible(bool Value)
{
    // Stored even without a widget, so Visible() still reports the requested state.
    FVisible = Value;
    if (FWidget)
        FWidget->setVisible(Value);
}

void TControl::FontChanged(const TFont& Font)
{
    if (!FWidget)
        return;
    FWidget->setFont(Font.ToQFont());
    QPalette palette = FWidget->palette();
    // The font colour goes into both roles: WindowText for plain text such as labels, and Text for
    // text in editable fields.
    palette.setColor(QPalette::WindowText, ColorToQColor(Font.Color()));
    palette.setColor(QPalette::Text, ColorToQColor(Font.Color()));
    FWidget->setPalette(palette);
}

void TWinControl::SetTabStop(bool Value)
{
    if (FocusWidget())
        FocusWidget()->setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
}

bool TWinControl::CanFocus() const
{
    QWidget* w = FocusWidget();
    // The top-level window must be visible too, so a control on a hidden form cannot take the
    // focus and SetFocus throws.
    return w && w->isVisible() && w->isEnabled() && w->window()->isVisible();
}

bool TWinControl::Focused() const
{
    QWidget* w = FocusWidget();
    return w && w->hasFocus();
}

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    QWidget* w = FocusWidget();
    w->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
}
