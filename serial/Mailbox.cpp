/*
 * Copies the main form's settings and its pending command into TSerial's fields. The form's
 * Command is then reset to 0, so each command is taken once.
 */
#include <cstring>
#include "serial/TSerial.h"
#include "window/Unit1.h"

void TSerial::GetParams()
{
    Command = 0;
    // The list index starts at 0 and COM numbers at 1, so item 0 selects port 1.
    Port = MainForm->SerialList->ItemIndex() + 1;
    Baud = MainForm->Baud;
    StaNum = MainForm->StaNum;
    StaChar = MainForm->StaChar;
}

void TSerial::GetCommand()
{
    Command = MainForm->Command;
    switch (Command) {
    case 0:
        return;
    case 1:
        KeyCount = MainForm->KeyCount;
        std::memcpy(KeyBuf, MainForm->KeyBuf, std::size_t(KeyCount));
        MainForm->KeyCount = 0;
        break;
    case 2:
        StaNum = MainForm->StaNum;
        StaChar = MainForm->StaChar;
        MainForm->Label1->SetVisible(false);
        break;
    case 3:
        Baud = MainForm->Baud;
        break;
    case 4:
        Port = MainForm->SerialList->ItemIndex() + 1;
        break;
    default:
        break;
    }
    MainForm->Command = 0;
}
