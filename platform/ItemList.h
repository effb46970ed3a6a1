#pragma once
#include <QStringList>
#include <functional>
#include "platform/UnicodeString.h"

// The item list of a list control (combo box, radio group): adding an item shows it in
// the control at once.
class TItemList {
public:
    explicit TItemList(std::function<void(const UnicodeString&)> Added) : FAdded(std::move(Added)) {}

    int Count() const { return int(FItems.size()); }
    // Raises Exception "List index out of bounds (n)" for an index outside the list.
    UnicodeString Get(int Index) const;
    // Appends the item and returns its index.
    int Add(const UnicodeString& S);

private:
    std::function<void(const UnicodeString&)> FAdded;
    QStringList FItems;
};
