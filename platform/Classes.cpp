/*
 * A component joins its owner's list when built. When destroyed, it first frees the components it
 * owns and then leaves its owner's list.
 */
#include "platform/Classes.h"
#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner)
{
    if (FOwner)
        FOwner->FComponents.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (FOwner) {
        auto& siblings = FOwner->FComponents;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TComponent::DestroyComponents()
{
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        FComponents.pop_back();
        // Cleared first so that the child's destructor skips erasing itself from this list while
        // the list is being emptied.
        last->FOwner = nullptr;
        delete last;
    }
}
