/*
 * Builds a group box with a grid layout in which each item added to the item list gets its own
 * radio button, and keeps the selection in FItemIndex. The operator's clicks reach ButtonSelected
 * through the button group's toggle signal, which records the index and raises OnClick.
 * SetItemIndex goes the other way, pushing the index onto the buttons through ShowSelection with
 * signals blocked, so that no click is reported back. AddButton, ArrangeButtons and ShowSelection
 * run in turn for each new item.
 */
#include "platform/RadioGroup.h"
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include "platform/ControlWidget.h"
#include "platform/EventDispatch.h"
#include "platform/Forms.h"

TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TWinControl(AOwner, NewControlWidget<QGroupBox>(ParentWidgetOf(AOwner))),
      FBox(static_cast<QGroupBox*>(Widget())),
      FLayout(new QGridLayout(FBox)),
      FGroup(new QButtonGroup(FBox)),
      FItems([this](const UnicodeString& Item) { AddButton(Item); })
{
    FLayout->setContentsMargins(8, 2, 8, 2);
    FLayout->setSpacing(2);
    // Switching buttons toggles two ids, the old one off and the new one on; only the checked one
    // counts, so one change raises one OnClick.
    QObject::connect(FGroup, &QButtonGroup::idToggled, FBox, [this](int Id, bool Checked) {
        if (Checked)
            ButtonSelected(Id);
    });
    SetTabStop(false);
}

TRadioGroup::~TRadioGroup() { delete Widget(); }

UnicodeString TRadioGroup::Caption() const { return Widget() ? FBox->title() : UnicodeString(); }

void TRadioGroup::SetCaption(const UnicodeString& Value)
{
    if (Widget())
        FBox->setTitle(Value);
}

void TRadioGroup::SetColumns(int Value)
{
    FColumns = qMax(1, Value);
    ArrangeButtons();
}

int TRadioGroup::ItemIndex() const
{
    return FItemIndex >= 0 && FItemIndex < int(FButtons.size()) ? FItemIndex : -1;
}

void TRadioGroup::SetItemIndex(int Value)
{
    // While the form loads, the raw value is kept even beyond the current items: with index 2 set
    // before any items, the third button shows selected once AddButton has created it.
    if (Loading()) {
        FItemIndex = Value;
        ShowSelection();
        return;
    }
    if (Value < 0 || Value >= int(FButtons.size()))
        Value = -1;
    // ItemIndex reads an out-of-range FItemIndex as -1, so writing -1 then raises nothing.
    if (Value == ItemIndex())
        return;
    FItemIndex = Value;
    ShowSelection();
    DispatchEvent(this, OnClick);
}

void TRadioGroup::AddButton(const UnicodeString& Item)
{
    if (!Widget())
        return;
    auto* button = NewControlWidget<QRadioButton>(FBox);
    button->setText(Item);
    // The id is the button's position, so ids from idToggled are item indexes directly.
    FGroup->addButton(button, int(FButtons.size()));
    FButtons.push_back(button);
    ArrangeButtons();
    ShowSelection();
}

void TRadioGroup::ArrangeButtons()
{
    // Filled column by column, as many rows as the fullest column needs.
    const int count = int(FButtons.size());
    // Example: 5 items in 2 columns give 3 rows, and item 3 lands at row 0, column 1.
    const int rows = qMax(1, (count + FColumns - 1) / FColumns);
    for (int i = 0; i < count; ++i) {
        FLayout->removeWidget(FButtons[size_t(i)]);
        FLayout->addWidget(FButtons[size_t(i)], i % rows, i / rows);
    }
    // Grid column counts do not shrink, so columns left over from a wider setting get stretch 0
    // and take no space.
    for (int column = 0; column < qMax(FColumns, FLayout->columnCount()); ++column)
        FLayout->setColumnStretch(column, column < FColumns ? 1 : 0);
}

void TRadioGroup::ShowSelection()
{
    // Clearing the last selected button needs a group that is not exclusive for a moment.
    const QSignalBlocker blocker(FGroup);
    FGroup->setExclusive(false);
    for (size_t i = 0; i < FButtons.size(); ++i) {
        // Blocking each button as well keeps setChecked from emitting anything.
        const QSignalBlocker buttonBlocker(FButtons[i]);
        FButtons[i]->setChecked(int(i) == FItemIndex);
    }
    FGroup->setExclusive(true);
    UpdateTabStop();
}

void TRadioGroup::UpdateTabStop()
{
    // Tab enters the group at its selected button (the first when none is selected); the
    // arrow keys move between the buttons.
    const int stop = ItemIndex() >= 0 ? ItemIndex() : 0;
    for (size_t i = 0; i < FButtons.size(); ++i)
        FButtons[i]->setFocusPolicy(int(i) == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TRadioGroup::ButtonSelected(int Index)
{
    if (Index == ItemIndex())
        return;
    FItemIndex = Index;
    UpdateTabStop();
    DispatchEvent(this, OnClick);
}

bool TRadioGroup::Loading() const
{
    // An owner that is not a form never counts as loading.
    auto* form = dynamic_cast<TForm*>(Owner());
    return form && form->Loading();
}
