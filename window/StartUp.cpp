/*
 * Sets the window's start state when it is created, reads the port and baud rate from
 * Halverine.ini in the current directory, selects them in the controls, and then starts the serial
 * worker. Every field is set before the worker is created.
 */
#include "platform/CurrentDir.h"
#include "platform/IniFiles.h"
#include "serial/TSerial.h"
#include "window/StationAddress.h"
#include "window/Unit1.h"

void TMainForm::FormCreate(TObject*)
{
    StaNum = 1;
    Command = 0;
    // 0x7B is StationAddressChar(1), which is 1 + 0x7A and matches StaNum 1.
    StaChar = 0x7B;
    LineNo = 0;
    LineBuf[0] = 0;
    Label2->SetCaption(StationLabelText(StaChar));

    // A backslash is no path separator here, so the file's name follows a slash.
    const UnicodeString path = GetCurrentDir() + "/Halverine.ini";
    std::int32_t portNumber = 1;
    {
        const TIniFile ini(path);
        portNumber = ini.ReadInteger("Config", "Com Port", 1);
        Baud = ini.ReadInteger("Config", "Baud Rate", 9600);
    }

    // The subtraction is unsigned so it cannot overflow: Com Port 3 selects item 2, "Com 3"; Com
    // Port 0 gives -1.
    SerialList->SetItemIndex(std::int32_t(std::uint32_t(portNumber) - 1u));
    switch (Baud) {
    case 1200: BaudRadio->SetItemIndex(0); break;
    case 2400: BaudRadio->SetItemIndex(1); break;
    case 9600: BaudRadio->SetItemIndex(2); break;
    default: break;
    }
    Command = 0;
    Serial = TThread::Create<TSerial>(false);
}
