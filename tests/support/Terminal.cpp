/*
 * Drives the whole terminal from inside the test process. The constructor builds the
 * pseudo-terminal peer and enters a fresh working directory. Settings must be written before Start
 * creates the main window and its worker, and the destructor ends the worker and leaves the
 * directory. Helpers that wait either serve main-thread events, which lets the worker's
 * synchronous calls run, or only poll, which leaves a waiting worker parked.
 */
#include "tests/support/Terminal.h"
#include <QDir>
#include <QFile>
#include <QTest>
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include "platform/Application.h"

// FDevices is declared before FPeer, so it is already built when the peer is made over it.
TTerminal::TTerminal(unsigned peerPort) : FPeer(std::make_unique<TPtyPeer>(FDevices, peerPort))
{
    FSavedDir = QDir::currentPath();
    QDir::setCurrent(FWorkDir.path());
}

TTerminal::~TTerminal()
{
    // There is nothing to stop if Start was never called or the worker is already gone.
    if (MainForm && MainForm->Serial) {
        TSerial* worker = MainForm->Serial;
        worker->Terminate();
        // A log-on may hold the worker for its read time-outs; boxes keep being closed meanwhile.
        // The program never frees its worker; a test that has ended it frees it, so that
        // the leak and thread checkers see every finished worker joined and freed.
        if (WaitUntil([worker] { return worker->Finished(); }, std::chrono::seconds(20))) {
            // Cleared before the delete so the form no longer points at a freed worker; after a
            // timed-out wait the worker is neither cleared nor freed.
            MainForm->Serial = nullptr;
            delete worker;
        }
    }
    QDir::setCurrent(FSavedDir);
}

void TTerminal::WriteSettings(const QByteArray& contents)
{
    QFile file(QDir(FWorkDir.path()).filePath("Halverine.ini"));
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
}

void TTerminal::Start()
{
    Application->CreateForm(MainForm);
}

int TTerminal::DescriptorsOn(const std::string& path)
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir)) {
            // readlink does not terminate the text, so only n bytes are compared; entries such as
            // "." fail with n below 1 and are skipped.
            char target[256] = {};
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            if (n > 0 && path == std::string(target, size_t(n)))
                ++count;
        }
        closedir(dir);
    }
    return count;
}

bool TTerminal::WaitForPortOpen(std::chrono::milliseconds within)
{
    // The peer keeps one descriptor of its own; the worker's is the second.
    return WaitUntil([this] { return OpenDescriptorsOnPeer() >= 2; }, within);
}

namespace {
void TypeKey(QChar ch)
{
    const Qt::Key key = ch == u'\r' ? Qt::Key_Return : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, MainForm->Display->Widget(), key, QString(ch), Qt::NoModifier);
}
} // namespace

void TTerminal::Type(const QString& text)
{
    for (const QChar ch : text) {
        TypeKey(ch);
        // Command back at 0 means the worker has taken the key.
        WaitUntil([] { return MainForm->Command == 0; });
    }
}

void TTerminal::TypeInARow(const QString& text)
{
    for (const QChar ch : text)
        TypeKey(ch);
}

std::string TTerminal::PeerReceives(std::size_t count, std::chrono::milliseconds within)
{
    std::string received;
    WaitUntil(
        [&] {
            // A zero wait makes each read non-blocking; on timeout the result may fall short of
            // count.
            received += FPeer->ReadAvailable(std::chrono::milliseconds(0));
            return received.size() >= count;
        },
        within);
    return received;
}

int TTerminal::QueuedOnPort() const
{
    int queued = -1;
    if (::ioctl(FPeer->SlaveFd(), FIONREAD, &queued) != 0)
        return -1;
    return queued;
}

bool TTerminal::WorkerParked(std::chrono::milliseconds within) const
{
    return PollUntil([] { return WaitingSynchronizeCalls() == 1; }, within);
}

bool TTerminal::ServeOneCall(std::chrono::milliseconds within)
{
    return PollUntil([] { return ServeSynchronizeCalls(1); }, within);
}

UnicodeString TTerminal::DisplayText() const
{
    UnicodeString text;
    TStrings* lines = MainForm->Display->Lines();
    // LastIndex is inclusive: the lines "", "first", "kept", "" give "|first|kept|".
    for (int i = 0; i <= lines->LastIndex(); ++i)
        text += lines->Get(i) + (i < lines->LastIndex() ? "|" : "");
    return text;
}
