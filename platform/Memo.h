#pragma once
#include <memory>
#include "platform/Controls.h"
#include "platform/MemoLines.h"

class TMemoEditor;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line text control. Defaults: no scroll bars, word wrap on, Enter typed as a
// line break, Tab moving the focus on, editable, empty.
class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* AOwner);
    ~TMemo() override;

    TStrings* Lines() { return FLines.get(); }
    void Clear();

    void SetScrollBars(TScrollStyle Value);
    void SetWordWrap(bool Value);
    bool WordWrap() const;
    void SetWantReturns(bool Value);
    void SetWantTabs(bool Value);
    void SetReadOnly(bool Value);

    // For every character a typed key produces; a Key set to 0 is not inserted.
    TKeyPressEvent OnKeyPress;

private:
    TMemoEditor* Editor() const;

    std::unique_ptr<TStrings> FLines;
};
