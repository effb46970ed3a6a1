// Prints what the memo's line list costs for received text, driven the way the receive
// display drives it (Get, +=, Put per segment; Append at each line end) on a shown memo:
// - time: one unbroken line grown in 127-character segments (the cost must stay linear in
//   the line's length), and 4 MiB of 80-column lines, with the view refreshed as the
//   event loop refreshes it;
// - memory: resident growth per empty line and per received byte of 80-column lines, and
//   what Clear gives back, also after one 8 MiB line and its carriage return;
// - scrolling: the time a wheel notch takes (the scroll and its repaint) over one long line
//   that has had its carriage return, at 1, 4 and 16 MiB: it must not grow with the line.
// Every case runs in a fresh child process, so that each starts from the same memory.
#include <QApplication>
#include <QElapsedTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "bench/ChildCases.h"
#include "platform/Memo.h"
#include "platform/MemoView.h"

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

double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// The shown memo, its first text laid out and painted so that one-time caches are made.
struct ShownMemo {
    ShownMemo()
    {
        Memo.SetScrollBars(ssBoth);
        Memo.SetBounds(8, 32, 385, 353);
        Memo.Widget()->show();
        Memo.Lines()->Append("warm up");
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        Memo.Clear();
        QCoreApplication::processEvents();
    }
    TMemo Memo{nullptr};
};

// Lets the event loop run until the view has caught up with the text (its coalesced
// refresh is due within 20 ms).
void LetTheViewCatchUp()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 50)
        QCoreApplication::processEvents();
}

// CPU seconds for the line, the view's refreshes on the way and at its end included.
double SecondsForOneLine(TMemo& Memo, qsizetype Length)
{
    Memo.Clear();
    LetTheViewCatchUp();
    TStrings* Lines = Memo.Lines();
    Lines->Append("");
    const double cpu = CpuSeconds();
    int number = 0;
    for (qsizetype written = 0; written < Length; written += SegmentLength) {
        AddToLine(Lines, 1, Segment(number++));
        QCoreApplication::processEvents();
    }
    LetTheViewCatchUp();
    const double seconds = CpuSeconds() - cpu;
    if (Lines->Get(1).size() < Length)
        std::printf("  (line came back short)\n");
    return seconds;
}

QString LinedStream(qsizetype Total, QChar Fill = QChar())
{
    QString stream;
    stream.reserve(Total + 81);
    for (int line = 0; stream.size() < Total; ++line) {
        if (Fill.isNull())
            stream += Segment(line).left(40) + Segment(line + 7).left(39);
        else
            stream += QString(79, Fill);
        stream += u'\r';
    }
    return stream;
}

// The receive display's pattern: each received chunk adds to line LineNo, and each line
// end appends an empty line; the event loop runs between chunks.
void Receive(TMemo& Memo, const QString& Stream, int& LineNo)
{
    TStrings* Lines = Memo.Lines();
    for (qsizetype pos = 0; pos < Stream.size(); pos += SegmentLength) {
        if (Lines->Count() == 0) {
            Lines->Append("");
            ++LineNo;
        }
        const QStringView chunk = QStringView(Stream).mid(pos, SegmentLength);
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
        QCoreApplication::processEvents();
    }
}

// One line of Length characters received in large chunks, then its carriage return.
void ReceiveLongLine(TMemo& Memo, qsizetype Length)
{
    constexpr qsizetype Chunk = 64 * 1024;
    TStrings* Lines = Memo.Lines();
    Lines->Append("");
    const QString chunk = Segment(0).repeated(Chunk / SegmentLength + 1).left(Chunk);
    for (qsizetype written = 0; written < Length; written += Chunk) {
        AddToLine(Lines, 1, chunk.left(std::min(Chunk, Length - written)));
        QCoreApplication::processEvents();
    }
    Lines->Append("");
    LetTheViewCatchUp();
}

// Milliseconds a wheel notch takes on the main thread, its repaint included: the median and
// the slowest of 20 notches up and 20 down, over the long line's last rows.
void PrintWheelNotchCost(TMemo& Memo, const char* Label)
{
    auto* view = static_cast<MemoView*>(Memo.Widget());
    QWidget* viewport = view->viewport();
    std::vector<double> ms;
    for (int notch = 0; notch < 40; ++notch) {
        const int delta = notch < 20 ? 120 : -120;
        const QPointF at(50, 50);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QElapsedTimer timer;
        timer.start();
        QApplication::sendEvent(viewport, &wheel);
        viewport->repaint();
        QCoreApplication::processEvents();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %s: %.2f ms per notch (median), %.2f ms slowest\n", Label, ms[ms.size() / 2], ms.back());
}

int RunCase(int, char** argv)
{
    ShownMemo shown;
    TMemo& Memo = shown.Memo;
    const std::string which = argv[1];
    if (which == "unbroken") {
        SecondsForOneLine(Memo, 64 * 1024);   // warms up fonts and caches
        std::printf("One unbroken line in %d-character segments, shown (CPU time):\n", SegmentLength);
        const double quarter = SecondsForOneLine(Memo, 256 * 1024);
        std::printf("  256 KiB: %.3f s\n", quarter);
        std::printf("  512 KiB: %.3f s\n", SecondsForOneLine(Memo, 512 * 1024));
        const double whole = SecondsForOneLine(Memo, 1024 * 1024);
        std::printf("  1 MiB:   %.3f s\n", whole);
        std::printf("  1 MiB / 256 KiB: %.2f (linear: 4)\n", whole / quarter);
    } else if (which == "lined") {
        const QString stream = LinedStream(4 * 1024 * 1024);
        int LineNo = 0;
        const double cpu = CpuSeconds();
        QElapsedTimer timer;
        timer.start();
        Receive(Memo, stream, LineNo);
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("4 MiB of 80-column lines, %d-character chunks, shown: %.2f MB/s, %.3f s CPU per MiB\n",
                    SegmentLength, stream.size() / 1e6 / seconds, (CpuSeconds() - cpu) / 4);
    } else if (which == "empty") {
        constexpr int EmptyLines = 2000000;
        const QString stream(EmptyLines, u'\r');
        const double start = ResidentBytes();
        int LineNo = 0;
        Receive(Memo, stream, LineNo);
        std::printf("Memory, shown memo (resident growth):\n");
        std::printf("  %d empty lines: %.1f bytes per line\n", EmptyLines, (ResidentBytes() - start) / EmptyLines);
        Memo.Clear();
        std::printf("    after Clear: %.1f MB above the start\n", (ResidentBytes() - start) / 1e6);
    } else if (which == "scroll") {
        std::printf("A wheel notch over one long line after its carriage return, shown (main thread):\n");
        for (const int mib : {1, 4, 16}) {
            Memo.Clear();
            ReceiveLongLine(Memo, qsizetype(mib) * 1024 * 1024);
            PrintWheelNotchCost(Memo, (std::to_string(mib) + " MiB").c_str());
        }
    } else if (which == "clearlong") {
        constexpr qsizetype LongLine = 8 * 1024 * 1024;
        const double start = ResidentBytes();
        ReceiveLongLine(Memo, LongLine);
        const double held = ResidentBytes() - start;
        Memo.Clear();
        LetTheViewCatchUp();
        std::printf("  one 8 MiB line and its carriage return: %.1f MB; after Clear: %.1f MB above the start\n",
                    held / 1e6, (ResidentBytes() - start) / 1e6);
    } else if (which == "memory") {
        constexpr qsizetype LinedBytes = 64 * 1024 * 1024;
        const QString stream = LinedStream(LinedBytes);
        const double start = ResidentBytes();
        int LineNo = 0;
        Receive(Memo, stream, LineNo);
        std::printf("  %lld MiB of 80-column lines: %.2f bytes per received byte\n",
                    (long long)(LinedBytes >> 20), (ResidentBytes() - start) / double(LinedBytes));
        Memo.Clear();
        std::printf("    after Clear: %.1f MB above the start\n", (ResidentBytes() - start) / 1e6);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmark(argc, argv, RunCase, [](const std::string& self) {
        RunInChild(self, "empty");
        RunInChild(self, "memory");
        RunInChild(self, "clearlong");
        RunInChild(self, "lined");
        RunInChild(self, "unbroken");
        RunInChild(self, "scroll");
        return 0;
    });
}
