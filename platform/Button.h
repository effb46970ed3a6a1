#pragma once
#include "platform/Controls.h"

class QPushButton;

// A push button. A cancel button is clicked by the Escape key (see TForm).
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    ~TButton() override;

    UnicodeString Caption() const;
    void SetCaption(const UnicodeString& Value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }

    // Presses the button: runs OnClick as a press by the operator does.
    void Click();

    TNotifyEvent OnClick;

private:
    QPushButton* FButton;
    bool FCancel = false;
};
