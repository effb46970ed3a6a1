/*
 * Logs on to the station over the open port. It sends the station character, reads a four-byte
 * reply with one retry, checks the reply and sends END on success. Each stage stores LogStatus (2
 * trying, 1 connected, 0 failed) and shows it on the main form's label through Synchronize.
 */
#include "platform/SerialPort.h"
#include "serial/LogOnAnswer.h"
#include "serial/TSerial.h"
#include "window/Unit1.h"

void TSerial::LogOn()
{
    const std::uint8_t address = std::uint8_t(StaChar);
    if (!HasPort())
        return;
    LogStatus = 2;
    Synchronize(&TSerial::ShowLogStatus);
    DWORD count = 0;
    WriteFile(hPort, &address, 1, &count, nullptr);

    // Zeroed so that a position no read filled is never read uninitialised.
    char reply[4] = {};
    DWORD got = 0;
    ReadFile(hPort, reply, 4, &got, nullptr);
    // A first read that returns nothing gets one more try before the log-on counts as failed.
    if (got == 0) {
        ReadFile(hPort, reply, 4, &got, nullptr);
        if (got == 0) {
            LogStatus = 0;
            Synchronize(&TSerial::ShowLogStatus);
            return;
        }
    }
    if (LogOnAnswerPasses(reply, got, StaNum)) {
        WriteFile(hPort, "END\r", 4, &count, nullptr);
        LogStatus = 1;
    } else {
        LogStatus = 0;
    }
    Synchronize(&TSerial::ShowLogStatus);
}

void TSerial::ShowLogStatus()
{
    UnicodeString text;
    TColor color = clWindowText;
    switch (LogStatus) {
    case 2: text = "Trying to connect to station "; break;
    case 1: text = "Connection established with station "; break;
    default: text = "Error connecting to station "; color = clRed; break;
    }
    TLabel* label = MainForm->Label1;
    label->SetCaption(text + UnicodeString::asprintf("%i", StaNum));
    label->Font()->SetColor(color);
    label->SetVisible(true);
}
