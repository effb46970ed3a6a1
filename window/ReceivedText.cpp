#include "platform/AnsiCodePage.h"
#include "window/Unit1.h"

void TMainForm::DisplayRx(const std::uint8_t* Text, int Count)
{
    TStrings* lines = Display->Lines();
    if (lines->Count() == 0) {
        lines->Append("");
        ++LineNo;
    }
    // Lines the operator removed: received text goes to the last line instead of vanishing.
    if (LineNo > lines->LastIndex())
        LineNo = lines->LastIndex();

    int segmentLength = 0;
    for (int position = 0; position < Count; ++position) {
        const std::uint8_t byte = Text[position];
        if (byte == 0)
            continue;
        if (byte != '\r') {
            LineBuf[segmentLength++] = byte;
            LineBuf[segmentLength] = 0;
            // Never past the buffer, whatever a caller hands in: the line simply goes on.
            if (segmentLength == LineBufSize - 1) {
                WriteSegment(segmentLength);
                segmentLength = 0;
            }
            continue;
        }
        WriteSegment(segmentLength);
        lines->Append("");
        LineBuf[0] = 0;
        ++LineNo;
        segmentLength = 0;
    }
    if (segmentLength > 0)
        WriteSegment(segmentLength);
    LineBuf[0] = 0;
}

// The display line LineNo followed by the segment in LineBuf.
void TMainForm::WriteSegment(int SegmentLength)
{
    TStrings* lines = Display->Lines();
    UnicodeString line = lines->Get(LineNo);
    line += AnsiToUnicode(reinterpret_cast<const char*>(LineBuf), SegmentLength);
    lines->Put(LineNo, line);
}

void TMainForm::ClearBtnClick(TObject*)
{
    Display->Clear();
    LineNo = 0;
    LineBuf[0] = 0;
    Display->SetFocus();
}
