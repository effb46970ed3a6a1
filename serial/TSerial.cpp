#include "serial/TSerial.h"
#include "platform/SerialPort.h"
#include "window/Unit1.h"

namespace {
// Without a port a pass starts with this wait; a post or Terminate ends it early.
constexpr DWORD NoPortWaitMs = 300;
} // namespace

TSerial::TSerial(bool CreateSuspended) : TThread(CreateSuspended)
{
    ErrMsg = UnicodeString();
}

// Ends a running thread before this object's members go (the base class would be too late).
TSerial::~TSerial()
{
    Terminate();
    WaitFor();
}

void TSerial::Execute()
{
    Synchronize(&TSerial::GetParams);
    OpenPort();
    while (!Terminated())
        RunPass();
    if (HasPort())
        CloseHandle(hPort);
}

void TSerial::RunPass()
{
    if (!HasPort())
        WaitForPortInput(nullptr, WakeEvent(), NoPortWaitMs);
    Synchronize(&TSerial::GetCommand);
    switch (Command) {
    case 1: SendKey(); break;
    case 2: LogOn(); break;
    case 3: SetBaud(); break;
    case 4: ChangePort(); break;
    default: break;
    }
    const bool received = HasPort() && ReceivePoll();
    if (HasPort() && Command == 0 && !received)
        IdleWait();
}

void TSerial::SendKey()
{
    if (!HasPort())
        return;
    DWORD written = 0;
    WriteFile(hPort, KeyBuf, DWORD(KeyCount), &written, nullptr);
}

void TSerial::SetBaud()
{
    Dcb.BaudRate = DWORD(Baud);
    if (HasPort())
        SetCommState(hPort, &Dcb);
}

// Returns whether bytes were queued (and so handed on).
bool TSerial::ReceivePoll()
{
    // A device that has gone away reports nothing queued: no byte is handed on that no read delivered.
    if (!ClearCommError(hPort, &Errors, &Stat))
        Stat.cbInQue = 0;
    const DWORD queued = Stat.cbInQue;
    if (queued == 0)
        return false;
    const DWORD wanted = queued < DWORD(RxBufSize - 1) ? queued : DWORD(RxBufSize - 1);
    DWORD got = 0;
    ReadFile(hPort, RxBuf, wanted, &got, nullptr);
    RxCount = int(got);
    RxBuf[RxCount] = 0;
    Synchronize(&TSerial::ShowRx);
    return true;
}

// A pass that took no command and found nothing queued: sleep until there is input,
// a post, Terminate, or a hang-up, instead of spinning through synchronous calls.
void TSerial::IdleWait()
{
    if (PortGone) {
        WaitForPortInput(nullptr, WakeEvent(), NoPortWaitMs);
        return;
    }
    if (WaitForPortInput(hPort, WakeEvent(), INFINITE) == TPortWait::HungUp)
        PortGone = true;
}

void TSerial::ShowRx()
{
    MainForm->DisplayRx(RxBuf, RxCount);
}
