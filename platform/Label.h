#pragma once
#include "platform/Controls.h"

class QLabel;

// A line of text. It takes the size of its caption in its font and keeps its Left and Top.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);
    // A label that belongs to another control but stands on that control's parent.
    TLabel(TComponent* AOwner, QWidget* AParent);
    ~TLabel() override;

    UnicodeString Caption() const;
    void SetCaption(const UnicodeString& Value);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetWidth(int Value);
    void SetHeight(int Value);

protected:
    void FontChanged(const TFont& Font) override;
    // Runs after every change of the label's size or place.
    virtual void BoundsChanged() {}

private:
    // Sizes the label to its caption, then reports the bounds.
    void AdjustSize();

    QLabel* FLabel;
};
