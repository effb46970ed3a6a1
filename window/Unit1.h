#pragma once
#include <cstdint>
#include "platform/Forms.h"
#include "platform/Memo.h"
#include "platform/StdCtrls.h"

class TSerial;

// The operator's terminal window. The worker reaches its fields only through the
// synchronous calls that run on the main thread, so none of them is locked.
class TMainForm : public TForm {
public:
    static constexpr int LineBufSize = 256;
    // Keys typed faster than the worker takes them wait here; far more than a typist can
    // get ahead of a worker that takes them every pass.
    static constexpr int KeyBufSize = 4096;

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TComboBox* SerialList = nullptr;
    TLabeledEdit* StaTxt = nullptr;
    TUpDown* StaUD = nullptr;
    TLabel* Label4 = nullptr;
    TRadioGroup* BaudRadio = nullptr;
    TButton* ExitBtn = nullptr;
    TButton* ClearBtn = nullptr;
    TButton* LogBtn = nullptr;
    TMemo* Display = nullptr;

    void ExitBtnClick(TObject* Sender);
    void FormCreate(TObject* Sender);
    void StaTxtChange(TObject* Sender);
    void SerialListChange(TObject* Sender);
    void BaudRadioClick(TObject* Sender);
    void LogBtnClick(TObject* Sender);
    void ClearBtnClick(TObject* Sender);
    void DisplayKeyPress(TObject* Sender, WideChar& Key);
    void FormCloseQuery(TObject* Sender, bool& CanClose);

    std::int32_t LineNo = 0;
    std::uint8_t LineBuf[LineBufSize] = {};
    TSerial* Serial = nullptr;
    std::int32_t Command = 0;
    std::int32_t StaChar = 0;
    std::int32_t StaNum = 0;
    std::int32_t Baud = 0;
    std::uint8_t KeyChar = 0;
    // The keys of a pending command 1, in the order typed: a key typed while one is still
    // pending goes after it instead of replacing it. Any other post replaces them all.
    std::uint8_t KeyBuf[KeyBufSize] = {};
    std::int32_t KeyCount = 0;

    explicit TMainForm(TComponent* AOwner);
    // Neither stops nor frees the worker: it ends with the process.
    ~TMainForm() override;

    // Adds one read of received bytes to the display.
    void DisplayRx(const std::uint8_t* Text, int Count);

private:
    void WakeWorker();
    void WriteSegment(int SegmentLength);
};

extern TMainForm* MainForm;

// Builds the window from its description and binds the handlers.
void LoadFormResource(TMainForm& Form);
