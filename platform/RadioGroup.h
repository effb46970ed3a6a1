#pragma once
#include <vector>
#include "platform/Controls.h"
#include "platform/ItemList.h"

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QRadioButton;

// A captioned frame with one radio button per item, laid out in Columns columns; at most
// one button is selected.
class TRadioGroup : public TWinControl {
public:
    explicit TRadioGroup(TComponent* AOwner);
    ~TRadioGroup() override;

    UnicodeString Caption() const;
    void SetCaption(const UnicodeString& Value);
    TItemList* Items() { return &FItems; }
    int Columns() const { return FColumns; }
    void SetColumns(int Value);

    // -1 when no button is selected. Writing another index selects that button (none for
    // an index outside the items) and raises OnClick; writing the selected index does
    // nothing. While the form's description is loaded the index is only taken (items
    // may follow) and raises nothing.
    int ItemIndex() const;
    void SetItemIndex(int Value);

    // Raised when the selection changes, by the operator or by SetItemIndex, and only then.
    TNotifyEvent OnClick;

private:
    void AddButton(const UnicodeString& Item);
    void ArrangeButtons();
    void ShowSelection();
    void UpdateTabStop();
    void ButtonSelected(int Index);
    bool Loading() const;

    QGroupBox* FBox;
    QGridLayout* FLayout;
    QButtonGroup* FGroup;
    std::vector<QRadioButton*> FButtons;
    TItemList FItems;
    int FColumns = 1;
    int FItemIndex = -1;
};
