#pragma once
#include <memory>
#include "platform/Controls.h"
#include "platform/MemoLines.h"

class MemoView;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line text control. It always wraps lines at its width, takes Return (and Escape)
// as characters, moves the focus on at Tab and can be edited. Starts empty, without scroll
// bars.
class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* AOwner);
    ~TMemo() override;

    TStrings* Lines() { return FLines.get(); }
    void Clear();

    void SetScrollBars(TScrollStyle Value);

    // For every character a typed key produces; a Key set to 0 is not inserted.
    TKeyPressEvent OnKeyPress;

private:
    MemoView* View() const;

    std::unique_ptr<TStrings> FLines;
};
