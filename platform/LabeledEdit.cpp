#include "platform/LabeledEdit.h"
#include <QLineEdit>
#include "platform/ControlWidget.h"
#include "platform/EventDispatch.h"

namespace {
// Pixels between the edit and its label.
constexpr int LabelSpacing = 3;
} // namespace

// The edit's label: owned by the edit, standing on the edit's parent, and kept in place
// beside the edit whenever its size changes.
class TBoundLabel : public TLabel {
public:
    TBoundLabel(TLabeledEdit* AEdit, QWidget* AParent) : TLabel(AEdit, AParent), FEdit(AEdit) {}

protected:
    void BoundsChanged() override { FEdit->PlaceLabel(); }

private:
    TLabeledEdit* FEdit;
};

TLabeledEdit::TLabeledEdit(TComponent* AOwner)
    : TWinControl(AOwner, NewControlWidget<QLineEdit>(ParentWidgetOf(AOwner))),
      FEdit(static_cast<QLineEdit*>(Widget())),
      FLabel(new TBoundLabel(this, ParentWidgetOf(AOwner)))
{
    QObject::connect(FEdit, &QLineEdit::textChanged, FEdit, [this] { TextChanged(); });
    PlaceLabel();
}

TLabeledEdit::~TLabeledEdit() { delete Widget(); }

UnicodeString TLabeledEdit::Text() const { return Widget() ? FEdit->text() : UnicodeString(); }

void TLabeledEdit::SetText(const UnicodeString& Value)
{
    if (Widget())
        FEdit->setText(Value);
}

TLabel* TLabeledEdit::EditLabel() const { return FLabel; }

void TLabeledEdit::SetLabelPosition(TLabelPosition Value)
{
    FLabelPosition = Value;
    PlaceLabel();
}

void TLabeledEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    PlaceLabel();
}

void TLabeledEdit::SetVisible(bool Value)
{
    TWinControl::SetVisible(Value);
    FLabel->SetVisible(Value);
}

void TLabeledEdit::PlaceLabel()
{
    QWidget* label = FLabel->Widget();
    if (!label || !Widget())
        return;
    // Moved directly: going through the label's SetBounds would report its bounds again.
    if (FLabelPosition == lpLeft)
        label->move(Left() - label->width() - LabelSpacing, Top() + (Height() - label->height()) / 2);
    else
        label->move(Left(), Top() - label->height() - LabelSpacing);
}

void TLabeledEdit::TextChanged()
{
    // The edit raises its change event from its window only, which exists once the
    // edit has been shown.
    if (FEdit->testAttribute(Qt::WA_WState_Created))
        DispatchEvent(this, OnChange);
}
