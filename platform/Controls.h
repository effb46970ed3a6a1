#pragma once
#include <QPointer>
#include <QWidget>
#include "platform/Classes.h"
#include "platform/Graphics.h"

class TWinControl;

// A control wraps one Qt widget. Properties are getters and setters; positions are in
// pixels from the top left corner of the parent's client area.
class TControl : public TComponent {
public:
    TControl(TComponent* AOwner, QWidget* AWidget);
    ~TControl() override;

    QWidget* Widget() const { return FWidget; }

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

    // The control's own Visible property, whether or not its form is on screen.
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);

    TFont* Font() { return &FFont; }

protected:
    virtual void FontChanged(const TFont& Font);

private:
    QPointer<QWidget> FWidget;
    TFont FFont;
    bool FVisible = true;
};

// A control that can hold the input focus.
class TWinControl : public TControl {
public:
    using TControl::TControl;

    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value) { FTabOrder = Value; }
    void SetTabStop(bool Value);

    bool CanFocus() const;
    bool Focused() const;
    // Raises EInvalidOperation "Cannot focus a disabled or invisible window" when the
    // control or its window is not visible.
    virtual void SetFocus();

protected:
    // The widget that takes the focus when the control is focused.
    virtual QWidget* FocusWidget() const { return Widget(); }

private:
    int FTabOrder = -1;
};
