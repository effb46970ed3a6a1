#pragma once
#include "platform/Controls.h"
#include "platform/ItemList.h"

class QComboBox;

// An editable drop-down list: the operator picks an item or types any text, and typed
// text never becomes an item. Not sorted; 8 items visible when it drops down.
class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;

    TItemList* Items() { return &FItems; }
    // -1 when no item is selected. Writing selects the item (an index outside the items
    // selects none) and raises no OnChange.
    int ItemIndex() const;
    void SetItemIndex(int Value);
    UnicodeString Text() const;
    void SetText(const UnicodeString& Value);

    // Raised when the operator picks an item and at every change the operator makes to
    // the text; never by the program's writes.
    TNotifyEvent OnChange;

private:
    void AddItem(const UnicodeString& Item);

    QComboBox* FCombo;
    TItemList FItems;
};
