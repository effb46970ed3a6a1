#include "platform/Forms.h"
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>
#include <climits>
#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/EventDispatch.h"

// The form's top-level widget: tells the form when the window is closed and when an
// Escape key comes up unhandled from the focused control.
class TForm::Window : public QWidget {
public:
    explicit Window(TForm* AForm) : FForm(AForm) {}
    void Detach() { FForm = nullptr; }

protected:
    void closeEvent(QCloseEvent* Event) override
    {
        if (FForm && !FForm->CloseQuery()) {
            Event->ignore();
            return;
        }
        QWidget::closeEvent(Event);
        if (FForm)
            FForm->Closed();
    }

    void keyPressEvent(QKeyEvent* Event) override
    {
        if (FForm && Event->key() == Qt::Key_Escape
            && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && FForm->EscapePressed())
            return;
        QWidget::keyPressEvent(Event);
    }

private:
    TForm* FForm;
};

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, new Window(this))
{
    FontChanged(*Font());
}

TForm::~TForm()
{
    // The window goes first, and may send no more to a form that is going.
    static_cast<Window*>(Widget())->Detach();
    delete Widget();
}

UnicodeString TForm::Caption() const { return Widget()->windowTitle(); }
void TForm::SetCaption(const UnicodeString& Value) { Widget()->setWindowTitle(Value); }
void TForm::SetClientWidth(int Value) { Widget()->resize(Value, Height()); }
void TForm::SetClientHeight(int Value) { Widget()->resize(Width(), Value); }

void TForm::SetLeft(int Value)
{
    FDesignLeft = Value;
    PlaceWindow();
}

void TForm::SetTop(int Value)
{
    FDesignTop = Value;
    PlaceWindow();
}

void TForm::SetPosition(TPosition Value)
{
    FPosition = Value;
    PlaceWindow();
}

void TForm::SetColor(TColor Value)
{
    QPalette palette = Widget()->palette();
    palette.setColor(QPalette::Window, ColorToQColor(Value));
    Widget()->setPalette(palette);
    Widget()->setAutoFillBackground(true);
}

void TForm::SetIcon(const QIcon& Icon) { Widget()->setWindowIcon(Icon); }

bool TForm::Visible() const { return Widget() && Widget()->isVisible(); }

void TForm::SetVisible(bool Value)
{
    FShowWhenCreated = Value;
    if (Value && FCreating)
        return;
    if (Value)
        ShowWindow();
    else
        TWinControl::SetVisible(false);
}

void TForm::Close()
{
    SetVisible(false);
    Closed();
}

TButton* TForm::CancelButton() const
{
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* button = dynamic_cast<TButton*>(Components(i));
        if (button && button->Cancel() && button->Widget() && button->Widget()->isVisible()
            && button->Widget()->isEnabled())
            return button;
    }
    return nullptr;
}

void TForm::ShowWindow()
{
    ApplyTabOrder();
    PlaceWindow();
    TWinControl::SetVisible(true);
    // Only a window on screen knows the size of its frame.
    PlaceWindow();
    Widget()->activateWindow();
}

namespace {
// The widgets of one control in the tab chain: the control's own widget, or for a frame
// of buttons (a radio group) the buttons inside it, of which Tab stops at those that
// take the focus by Tab at the time.
QWidgetList TabChainOf(QWidget* Widget)
{
    if (Widget->focusPolicy() & Qt::TabFocus)
        return {Widget};
    QWidgetList stops;
    for (QWidget* child : Widget->findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus)
            stops.append(child);
    return stops;
}
} // namespace

void TForm::ApplyTabOrder()
{
    std::vector<TWinControl*> controls;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TWinControl*>(Components(i)); control && control->Widget())
            controls.push_back(control);
    // Controls without a tab order follow the others in the order they were made.
    auto key = [](const TWinControl* c) { return c->TabOrder() < 0 ? INT_MAX : c->TabOrder(); };
    std::stable_sort(controls.begin(), controls.end(),
                     [&](const TWinControl* a, const TWinControl* b) { return key(a) < key(b); });
    QWidgetList chain;
    for (TWinControl* control : controls)
        chain += TabChainOf(control->Widget());
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    // The window opens with the focus on the first control in tab order.
    if (Widget()->focusWidget())
        return;
    for (QWidget* widget : chain)
        if (widget->focusPolicy() & Qt::TabFocus) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
}

void TForm::PlaceWindow()
{
    if (FPosition == poDesigned) {
        Widget()->move(FDesignLeft, FDesignTop);
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->geometry();
    const QSize window = Widget()->frameGeometry().size();
    Widget()->move(desktop.x() + (desktop.width() - window.width()) / 2,
                   desktop.y() + (desktop.height() - window.height()) / 2);
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    DispatchEvent(this, OnCloseQuery, canClose);
    return canClose;
}

void TForm::Closed()
{
    auto* application = dynamic_cast<TApplication*>(Owner());
    if (application && application->MainForm() == this)
        application->Terminate();
}

bool TForm::EscapePressed()
{
    TButton* button = CancelButton();
    if (!button)
        return false;
    button->Click();
    return true;
}
