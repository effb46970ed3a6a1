#pragma once
#include "platform/Controls.h"
#include "platform/Label.h"

class QLineEdit;
class TBoundLabel;

enum TLabelPosition { lpAbove, lpLeft };

// A one-line edit with its own label beside it (EditLabel), 3 pixels away.
class TLabeledEdit : public TWinControl {
public:
    explicit TLabeledEdit(TComponent* AOwner);
    ~TLabeledEdit() override;

    UnicodeString Text() const;
    void SetText(const UnicodeString& Value);

    TLabel* EditLabel() const;
    TLabelPosition LabelPosition() const { return FLabelPosition; }
    void SetLabelPosition(TLabelPosition Value);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetVisible(bool Value) override;

    // Raised at every change of the text once the edit has been on screen: typed,
    // pasted or deleted by the operator, or written by the program or an up-down.
    // Changes made before the window was first shown raise nothing.
    TNotifyEvent OnChange;

private:
    friend class TBoundLabel;
    void PlaceLabel();
    void TextChanged();

    QLineEdit* FEdit;
    TBoundLabel* FLabel;
    TLabelPosition FLabelPosition = lpAbove;
};
