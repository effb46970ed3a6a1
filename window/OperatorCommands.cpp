#include "platform/AnsiCodePage.h"
#include "platform/StrToInt.h"
#include "platform/SystemServices.h"
#include "serial/TSerial.h"
#include "window/StationAddress.h"
#include "window/Unit1.h"

namespace {
const std::int32_t BaudRates[3] = {1200, 2400, 9600};
}

void TMainForm::ExitBtnClick(TObject*)
{
    // Without a worker (its creation failed) there is nothing to stop.
    if (Serial)
        Serial->Terminate();
    Sleep(500);
    Close();
}

// The window manager's close button ends the program as Exit does; Exit closes the window itself.
void TMainForm::FormCloseQuery(TObject*, bool& CanClose)
{
    CanClose = false;
    ExitBtnClick(ExitBtn);
}

void TMainForm::StaTxtChange(TObject*)
{
    StaNum = StrToIntDef(StaTxt->Text(), 1);
    StaChar = StationAddressChar(StaNum);
    Label2->SetCaption(StationLabelText(StaChar));
    // A focus request on a hidden window would fail; the edit can change before the window shows.
    if (!Trim(StaTxt->Text()).isEmpty() && MainForm->Visible())
        Display->SetFocus();
}

void TMainForm::SerialListChange(TObject*)
{
    Command = 4;
    WakeWorker();
    if (MainForm->Visible())
        Display->SetFocus();
}

void TMainForm::BaudRadioClick(TObject*)
{
    const std::int32_t i = BaudRadio->ItemIndex();
    if (i >= 0 && i <= 2)
        Baud = BaudRates[i];
    Command = 3;
    WakeWorker();
    if (MainForm->Visible())
        Display->SetFocus();
}

void TMainForm::LogBtnClick(TObject*)
{
    Command = 2;
    WakeWorker();
    Label1->SetVisible(false);
    Display->SetFocus();
}

void TMainForm::DisplayKeyPress(TObject*, WideChar& Key)
{
    KeyChar = UnicodeToAnsiChar(Key);
    if (Command != 1)
        KeyCount = 0;
    // Past the bound a key is dropped rather than written outside the buffer.
    if (KeyCount < KeyBufSize)
        KeyBuf[KeyCount++] = KeyChar;
    Command = 1;
    WakeWorker();
    Key = 0;
}
