#pragma once
#include <cstdint>
#include "platform/Thread.h"
#include "platform/UnicodeString.h"
#include "platform/WinTypes.h"
#include "window/Unit1.h"

// The worker thread: the only owner of the serial port. It takes one command per pass
// from the main form's mailbox and hands received bytes to the display; every access to
// the form runs on the main thread through Synchronize.
class TSerial : public TThread {
public:
    static constexpr int RxBufSize = 128;
    // "\\.\COM" and the longest 32-bit number, with the terminating zero.
    static constexpr int PortNameSize = 18;

    std::int32_t Port = 0;
    std::int32_t Baud = 0;
    std::int32_t StaNum = 0;
    std::int32_t Command = 0;
    std::int32_t StaChar = 0;
    std::int32_t LogStatus = 0;
    // The keys taken with command 1, sent in this order.
    std::uint8_t KeyBuf[TMainForm::KeyBufSize] = {};
    std::int32_t KeyCount = 0;
    std::uint8_t RxBuf[RxBufSize] = {};
    UnicodeString ErrMsg;

    explicit TSerial(bool CreateSuspended);
    ~TSerial() override;

    // Run on the main thread through Synchronize.
    void GetParams();
    void GetCommand();
    void ShowError();
    void ShowLogStatus();
    void ShowRx();

protected:
    void Execute() override;

private:
    bool HasPort() const { return hPort != INVALID_HANDLE_VALUE; }
    void RunPass();
    void SendKey();
    void SetBaud();
    void OpenPort();
    void ReportOpenFailure();
    void ChangePort();
    void LogOn();
    bool ReceivePoll();
    void IdleWait();

    // The thread body's own state, for the life of the thread.
    HANDLE hPort = INVALID_HANDLE_VALUE;
    DCB Dcb = {};
    COMSTAT Stat = {};
    DWORD Errors = 0;
    WCHAR NameBuf[PortNameSize] = {};
    // Bytes delivered by the last receive read; RxBuf holds them and a zero byte.
    int RxCount = 0;
    // The device reported a hang-up: idle waits no longer watch it (it would wake at once, for ever).
    bool PortGone = false;
};

// Writes "\\.\COM<Port>" and its terminating zero into Buffer; returns the units written.
int PortName(WCHAR (&Buffer)[TSerial::PortNameSize], std::uint32_t Port);
