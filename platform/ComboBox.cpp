#include "platform/ComboBox.h"
#include <QComboBox>
#include <QLineEdit>
#include "platform/ControlWidget.h"
#include "platform/EventDispatch.h"

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner, NewControlWidget<QComboBox>(ParentWidgetOf(AOwner))),
      FCombo(static_cast<QComboBox*>(Widget())),
      FItems([this](const UnicodeString& Item) { AddItem(Item); })
{
    FCombo->setEditable(true);
    FCombo->setInsertPolicy(QComboBox::NoInsert);
    // The text stays as typed: no completion from the items.
    FCombo->setCompleter(nullptr);
    FCombo->setMaxVisibleItems(8);
    // Leaving the field would select an item whose text matches and report it as the
    // operator's pick; only the operator's own picks and edits are changes here.
    QObject::disconnect(FCombo->lineEdit(), &QLineEdit::editingFinished, FCombo, nullptr);
    QObject::connect(FCombo, &QComboBox::activated, FCombo, [this] { DispatchEvent(this, OnChange); });
    QObject::connect(FCombo->lineEdit(), &QLineEdit::textEdited, FCombo, [this] { DispatchEvent(this, OnChange); });
}

TComboBox::~TComboBox() { delete Widget(); }

int TComboBox::ItemIndex() const { return Widget() ? FCombo->currentIndex() : -1; }

void TComboBox::SetItemIndex(int Value)
{
    if (!Widget())
        return;
    FCombo->setCurrentIndex(Value >= 0 && Value < FCombo->count() ? Value : -1);
}

UnicodeString TComboBox::Text() const { return Widget() ? FCombo->currentText() : UnicodeString(); }

void TComboBox::SetText(const UnicodeString& Value)
{
    if (Widget())
        FCombo->setEditText(Value);
}

void TComboBox::AddItem(const UnicodeString& Item)
{
    if (!Widget())
        return;
    // The first item added to an empty list would become selected and replace the text.
    const int index = FCombo->currentIndex();
    const UnicodeString text = FCombo->currentText();
    FCombo->addItem(Item);
    if (FCombo->currentIndex() != index) {
        FCombo->setCurrentIndex(index);
        FCombo->setEditText(text);
    }
}
