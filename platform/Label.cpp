/*
 * Wraps a plain-text Qt label in a TControl that sizes itself to its caption's size hint after
 * each caption, bounds or font change. After each such resize it calls BoundsChanged, so a
 * subclass can follow the label's new size.
 */
#include "platform/Label.h"
#include <QLabel>
#include "platform/ControlWidget.h"

namespace {
QLabel* NewLabelWidget(QWidget* Parent)
{
    auto* label = NewControlWidget<QLabel>(Parent);
    // A caption is plain text, never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

TLabel::TLabel(TComponent* AOwner) : TLabel(AOwner, ParentWidgetOf(AOwner)) {}

TLabel::TLabel(TComponent* AOwner, QWidget* AParent)
    : TControl(AOwner, NewLabelWidget(AParent)), FLabel(static_cast<QLabel*>(Widget()))
{
    AdjustSize();
}

TLabel::~TLabel() { delete Widget(); }

UnicodeString TLabel::Caption() const { return Widget() ? FLabel->text() : UnicodeString(); }

void TLabel::SetCaption(const UnicodeString& Value)
{
    if (!Widget())
        return;
    FLabel->setText(Value);
    AdjustSize();
}

void TLabel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The width and height passed here are replaced by AdjustSize: for example, SetWidth(200) on a
    // label whose caption needs 60 pixels leaves it 60 wide.
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    AdjustSize();
}

void TLabel::SetWidth(int Value) { SetBounds(Left(), Top(), Value, Height()); }
void TLabel::SetHeight(int Value) { SetBounds(Left(), Top(), Width(), Value); }

void TLabel::FontChanged(const TFont& Font)
{
    TControl::FontChanged(Font);
    AdjustSize();
}

void TLabel::AdjustSize()
{
    if (!Widget())
        return;
    FLabel->resize(FLabel->sizeHint());
    BoundsChanged();
}
