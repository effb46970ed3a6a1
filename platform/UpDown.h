#pragma once
#include <QPointer>
#include "platform/Controls.h"

class TLabeledEdit;

// A vertical pair of arrow buttons that steps Position by 1 between Min and Max, without
// wrapping. Bound to an edit (Associate) it stands at the edit's right, writes its
// position into the edit as decimal text, and the Up and Down keys in the edit step it.
// It is no tab stop.
class TUpDown : public TWinControl {
public:
    explicit TUpDown(TComponent* AOwner);
    ~TUpDown() override;

    TLabeledEdit* Associate() const;
    void SetAssociate(TLabeledEdit* Value);
    int Min() const { return FMin; }
    void SetMin(int Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    int Position() const { return FPosition; }
    // Clamped to Min..Max; written into the associated edit.
    void SetPosition(int Value);

    // One step up (+1) or down (-1), as the buttons and arrow keys do. It starts from
    // the edit's text when that is a number within Min..Max.
    void Step(int Delta);

private:
    int Clamped(long long Value) const;
    void TakeAssociateText();
    void WritePosition();

    TLabeledEdit* FAssociate = nullptr;
    // The associated edit's widget: gone when the edit is.
    QPointer<QWidget> FAssociateWidget;
    QObject* FArrowKeys;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
};
