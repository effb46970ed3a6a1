/*
 * Builds an up-down control from two stacked, auto-repeating arrow buttons and can bind it to a
 * labelled edit. The buttons, and the Up and Down keys caught by a filter on the edit's widget,
 * all go through Step. Step first adopts the edit's text when it is a number in range, then clamps
 * the position and writes it back into the edit. The edit is reached through a guarded widget
 * pointer, so a destroyed edit counts as no associate.
 */
#include "platform/UpDown.h"
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include "platform/ControlWidget.h"
#include "platform/LabeledEdit.h"

namespace {

QToolButton* NewArrowButton(QWidget* Parent, Qt::ArrowType Arrow)
{
    auto* button = new QToolButton(Parent);
    button->setArrowType(Arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    // Ignored size policies let the two buttons share whatever height the control is given,
    // however small.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return button;
}

// Steps the up-down from the Up and Down keys typed into its edit.
class ArrowKeyFilter : public QObject {
public:
    ArrowKeyFilter(QObject* Parent, TUpDown* UpDown) : QObject(Parent), FUpDown(UpDown) {}

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                FUpDown->Step(key == Qt::Key_Up ? 1 : -1);
                // Returning true consumes the key, so the edit itself never sees it.
                return true;
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    TUpDown* FUpDown;
};

} // namespace

TUpDown::TUpDown(TComponent* AOwner)
    : TWinControl(AOwner, NewControlWidget<QWidget>(ParentWidgetOf(AOwner)))
{
    auto* up = NewArrowButton(Widget(), Qt::UpArrow);
    auto* down = NewArrowButton(Widget(), Qt::DownArrow);
    auto* layout = new QVBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up);
    layout->addWidget(down);
    QObject::connect(up, &QToolButton::clicked, Widget(), [this] { Step(1); });
    QObject::connect(down, &QToolButton::clicked, Widget(), [this] { Step(-1); });
    FArrowKeys = new ArrowKeyFilter(Widget(), this);
    SetTabStop(false);
}

TUpDown::~TUpDown() { delete Widget(); }

// The raw edit pointer is returned only while the edit's widget still exists.
TLabeledEdit* TUpDown::Associate() const { return FAssociateWidget ? FAssociate : nullptr; }

void TUpDown::SetAssociate(TLabeledEdit* Value)
{
    if (FAssociateWidget)
        FAssociateWidget->removeEventFilter(FArrowKeys);
    FAssociate = Value;
    FAssociateWidget = Value ? Value->Widget() : nullptr;
    if (!FAssociateWidget)
        return;
    FAssociateWidget->installEventFilter(FArrowKeys);
    SetBounds(Value->Left() + Value->Width(), Value->Top(), Width(), Value->Height());
    WritePosition();
}

void TUpDown::SetMin(int Value)
{
    FMin = Value;
    FPosition = Clamped(FPosition);
}

void TUpDown::SetMax(int Value)
{
    FMax = Value;
    FPosition = Clamped(FPosition);
}

void TUpDown::SetPosition(int Value)
{
    FPosition = Clamped(Value);
    WritePosition();
}

void TUpDown::Step(int Delta)
{
    TakeAssociateText();
    // The sum is widened to long long so that a step past the int range is clamped instead of
    // overflowing. For example, with Max INT_MAX and Position INT_MAX, a step of +1 clamps back to
    // INT_MAX and returns early.
    const int next = Clamped(static_cast<long long>(FPosition) + Delta);
    if (next == FPosition)
        return;
    FPosition = next;
    WritePosition();
}

int TUpDown::Clamped(long long Value) const
{
    // Min and Max are ordered first, so Min 10 with Max 0 still clamps to 0..10.
    return int(std::clamp<long long>(Value, std::min(FMin, FMax), std::max(FMin, FMax)));
}

void TUpDown::TakeAssociateText()
{
    if (!FAssociateWidget)
        return;
    bool number = false;
    const int value = FAssociate->Text().trimmed().toInt(&number);
    // A number out of range, such as 150 with Max 100, is ignored and the stored position is kept.
    if (number && value == Clamped(value))
        FPosition = value;
}

void TUpDown::WritePosition()
{
    if (FAssociateWidget)
        FAssociate->SetText(QString::number(FPosition));
}
