/*
 * Declares the root object class, the event callback types, and the owning component. The owning
 * component keeps raw pointers to the components it owns and deletes them when it is destroyed.
 */
#pragma once
#include <functional>
#include <vector>
#include "platform/UnicodeString.h"

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyPressEvent = std::function<void(TObject* Sender, WideChar& Key)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A component frees the components it owns when it is freed, newest first.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    // Copying is forbidden because two objects listing the same children would delete them twice.
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    UnicodeString Name() const { return FName; }
    void SetName(const UnicodeString& Value) { FName = Value; }
    int ComponentCount() const { return int(FComponents.size()); }
    // Checked by vector::at, so an out-of-range or negative index throws std::out_of_range.
    TComponent* Components(int Index) const { return FComponents.at(size_t(Index)); }
    // Frees every owned component, newest first.
    void DestroyComponents();

private:
    TComponent* FOwner;
    UnicodeString FName;
    std::vector<TComponent*> FComponents;
};
