/*
 * Keeps a list control's items as strings: Add appends and then calls the Added callback, and Get
 * checks the index first.
 */
#include "platform/ItemList.h"
#include "platform/Exception.h"

UnicodeString TItemList::Get(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems.at(Index);
}

int TItemList::Add(const UnicodeString& S)
{
    FItems.append(S);
    if (FAdded)
        FAdded(S);
    return Count() - 1;
}
