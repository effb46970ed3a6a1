// Prints how fast the memo's line list takes received text: one unbroken line grown in
// 127-character segments (the cost must stay linear in the line's length), and many
// 80-column lines the way the receive display writes them. The figures include the
// widget's layout of the changed text, which happens with every change; painting is left
// out, since the event loop coalesces it.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include "platform/Memo.h"

namespace {

constexpr int SegmentLength = 127;

QString Segment(int Number)
{
    QString text;
    for (int i = 0; i < SegmentLength; ++i)
        text += QChar(u'a' + (Number + i) % 26);
    return text;
}

void AddToLine(TStrings* Lines, int LineNo, const QString& Text)
{
    UnicodeString Line = Lines->Get(LineNo);
    Line += Text;
    Lines->Put(LineNo, Line);
}

double SecondsForOneLine(TMemo& Memo, qsizetype Length)
{
    Memo.Clear();
    TStrings* Lines = Memo.Lines();
    Lines->Append("");
    QElapsedTimer timer;
    timer.start();
    int number = 0;
    for (qsizetype written = 0; written < Length; written += SegmentLength) {
        AddToLine(Lines, 1, Segment(number++));
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (Lines->Get(1).size() < Length)
        std::printf("  (line came back short)\n");
    return seconds;
}

// The receive display's pattern: each received chunk adds to line LineNo, and each line
// end appends an empty line.
double MegabytesPerSecondForLines(TMemo& Memo, qsizetype Total)
{
    Memo.Clear();
    TStrings* Lines = Memo.Lines();
    QString stream;
    for (int line = 0; stream.size() < Total; ++line) {
        stream += Segment(line).left(40) + Segment(line + 7).left(40);
        stream += u'\r';
    }
    QElapsedTimer timer;
    timer.start();
    int LineNo = 0;
    for (qsizetype pos = 0; pos < stream.size(); pos += SegmentLength) {
        if (Lines->Count() == 0) {
            Lines->Append("");
            ++LineNo;
        }
        const QStringView chunk = QStringView(stream).mid(pos, SegmentLength);
        qsizetype start = 0;
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            if (chunk[i] != u'\r')
                continue;
            AddToLine(Lines, LineNo, chunk.mid(start, i - start).toString());
            Lines->Append("");
            ++LineNo;
            start = i + 1;
        }
        if (start < chunk.size())
            AddToLine(Lines, LineNo, chunk.mid(start).toString());
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    return stream.size() / 1048576.0 / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TMemo Memo(nullptr);
    Memo.SetScrollBars(ssBoth);
    Memo.SetBounds(8, 32, 385, 353);
    Memo.Widget()->show();

    SecondsForOneLine(Memo, 64 * 1024);   // warms up fonts and caches
    std::printf("One unbroken line in %d-character segments, word wrap on:\n", SegmentLength);
    const double quarter = SecondsForOneLine(Memo, 256 * 1024);
    std::printf("  256 KiB: %.3f s\n", quarter);
    std::printf("  512 KiB: %.3f s\n", SecondsForOneLine(Memo, 512 * 1024));
    const double whole = SecondsForOneLine(Memo, 1024 * 1024);
    std::printf("  1 MiB:   %.3f s\n", whole);
    std::printf("  1 MiB / 256 KiB: %.2f (linear: 4)\n", whole / quarter);

    std::printf("4 MiB of 80-column lines, %d-character chunks: %.2f MB/s\n", SegmentLength,
                MegabytesPerSecondForLines(Memo, 4 * 1024 * 1024));
    return 0;
}
