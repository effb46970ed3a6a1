#include "window/Unit1.h"
#include "serial/TSerial.h"

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) {}

TMainForm::~TMainForm() = default;

// A post must not wait for the worker's idle sleep; before the worker exists there is
// nothing to wake, and its first pass takes what was posted.
void TMainForm::WakeWorker()
{
    if (Serial)
        Serial->Wake();
}
