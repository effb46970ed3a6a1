// The received-text display on arbitrary sequences of reads, through a real main window's
// memo: every byte other than zero and carriage return is shown once, in order, on the
// line that the carriage returns before it give, and the line count follows them.
#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "platform/AnsiCodePage.h"
#include "serial/TSerial.h"
#include "window/Unit1.h"

namespace {

// The window as its description makes it, without its creation handler: no worker, no port.
TMainForm& Window()
{
    static TMainForm* form = [] {
        auto* made = new TMainForm(nullptr);
        LoadFormResource(*made);
        MainForm = made;
        // The first text laid out makes the font machinery's one-time caches; made here, they
        // are not taken for a leak of the first input.
        const std::uint8_t warmUp[] = {'W', '\r', 0xE9};
        made->DisplayRx(warmUp, 3);
        made->ClearBtnClick(nullptr);
        return made;
    }();
    return *form;
}

// The display's lines as the model expects them: after the first read on an empty display,
// line 0 stays empty and text starts on line 1; each carriage return opens the next line.
struct ModelDisplay {
    std::vector<UnicodeString> Lines;
    int LineNo = 0;

    void Read(const std::uint8_t* Bytes, int Count)
    {
        if (Lines.empty()) {
            Lines = {UnicodeString(), UnicodeString()};
            LineNo = 1;
        }
        for (int i = 0; i < Count; ++i) {
            if (Bytes[i] == 0)
                continue;
            if (Bytes[i] == '\r') {
                Lines.emplace_back();
                ++LineNo;
                continue;
            }
            Lines[size_t(LineNo)] += AnsiToUnicode(reinterpret_cast<const char*>(Bytes + i), 1);
        }
    }

    // An empty last line after a final break is not counted.
    int Count() const
    {
        if (Lines.empty())
            return 0;
        return int(Lines.size()) - (Lines.back().isEmpty() ? 1 : 0);
    }
};

void Check(bool Holds)
{
    if (!Holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(*Argc, *Argv);
    (void)app;
    Window();
    return 0;
}

// Input: a length byte (its low 7 bits, 0 to 127), then that many bytes of one read; again
// until the input ends (the last read may be shorter).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TMainForm& form = Window();
    form.ClearBtnClick(nullptr);

    ModelDisplay model;
    UnicodeString shown;
    std::uint8_t rxBuf[TSerial::RxBufSize];
    size_t at = 0;
    while (at < Size) {
        const size_t wanted = Data[at++] & 0x7F;
        const int count = int(wanted < Size - at ? wanted : Size - at);
        // As the worker hands it on: the bytes of the read followed by a zero byte.
        std::memcpy(rxBuf, Data + at, size_t(count));
        rxBuf[count] = 0;
        at += size_t(count);
        form.DisplayRx(rxBuf, count);
        model.Read(rxBuf, count);
        for (int i = 0; i < count; ++i)
            if (rxBuf[i] != 0 && rxBuf[i] != '\r')
                shown += AnsiToUnicode(reinterpret_cast<const char*>(rxBuf + i), 1);
    }

    TStrings* lines = form.Display->Lines();
    UnicodeString joined;
    for (int i = 0; i <= lines->LastIndex(); ++i)
        joined += lines->Get(i);
    Check(joined == shown);

    Check(form.LineNo == model.LineNo);
    Check(lines->Count() == model.Count());
    Check(lines->LastIndex() == (model.Lines.empty() ? 0 : int(model.Lines.size()) - 1));
    for (size_t i = 0; i < model.Lines.size(); ++i)
        Check(lines->Get(int(i)) == model.Lines[i]);
    Check(form.LineBuf[0] == 0);
    // What the program's event loop would do between reads (layout, repaints).
    QCoreApplication::processEvents();
    return 0;
}
