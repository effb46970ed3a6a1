/*
 * Opens the numbered COM port by its device name and sets 8 data bits, no parity, one stop bit,
 * DTR and RTS on, and read time-outs, then clears both queues. A failed open is reported in a
 * message dialog shown on the main thread. ChangePort closes any open port before opening the one
 * now selected.
 */
#include <cstdio>
#include "platform/Dialogs.h"
#include "platform/SerialPort.h"
#include "platform/SysErrorMessage.h"
#include "serial/TSerial.h"

int PortName(WCHAR (&Buffer)[TSerial::PortNameSize], std::uint32_t Port)
{
    char narrow[TSerial::PortNameSize];
    const int length = std::snprintf(narrow, sizeof narrow, "\\\\.\\COM%u", unsigned(Port));
    // snprintf returns the full length even when it truncates, so the count is capped at
    // PortNameSize - 1 to leave room for the terminating zero. A negative result gives an empty
    // name. Port 3, for example, gives the 8 characters \\.\COM3.
    const int written = length < 0 ? 0 : (length < TSerial::PortNameSize ? length : TSerial::PortNameSize - 1);
    for (int i = 0; i < written; ++i)
        Buffer[i] = WCHAR(narrow[i]);
    Buffer[written] = 0;
    return written;
}

void TSerial::OpenPort()
{
    PortName(NameBuf, std::uint32_t(Port));
    hPort = CreateFileW(NameBuf, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hPort == INVALID_HANDLE_VALUE) {
        ReportOpenFailure();
        return;
    }
    GetCommState(hPort, &Dcb);
    Dcb.BaudRate = DWORD(Baud);
    Dcb.ByteSize = 8;
    Dcb.Parity = NOPARITY;
    Dcb.StopBits = ONESTOPBIT;
    Dcb.fDtrControl = DTR_CONTROL_ENABLE;
    Dcb.fRtsControl = RTS_CONTROL_ENABLE;
    SetCommState(hPort, &Dcb);
    COMMTIMEOUTS Timeouts = {};
    GetCommTimeouts(hPort, &Timeouts);
    // A read ends once 100 ms pass between bytes, or after the 4000 ms total.
    Timeouts.ReadIntervalTimeout = 100;
    Timeouts.ReadTotalTimeoutConstant = 4000;
    SetCommTimeouts(hPort, &Timeouts);
    PurgeComm(hPort, PURGE_TXCLEAR | PURGE_RXCLEAR);
    ClearCommError(hPort, &Errors, &Stat);
    PortGone = false;
}

void TSerial::ReportOpenFailure()
{
    // Taken before any other call, so it is the failed open's code.
    const DWORD code = GetLastError();
    ErrMsg = "Cannot open serial port: Error " + UnicodeString::asprintf("%i", int(code)) + " "
             + SysErrorMessage(int(code));
    Synchronize(&TSerial::ShowError);
}

void TSerial::ChangePort()
{
    if (HasPort()) {
        CloseHandle(hPort);
        hPort = INVALID_HANDLE_VALUE;
    }
    OpenPort();
}

void TSerial::ShowError()
{
    MessageDlg(ErrMsg, mtCustom, {mbOK}, 0);
}
