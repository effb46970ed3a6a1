#include "tests/support/Terminal.h"
#include <QDir>
#include <QFile>
#include <QTest>
#include <dirent.h>
#include <unistd.h>
#include "platform/Application.h"

TTerminal::TTerminal(unsigned peerPort) : FPeer(std::make_unique<TPtyPeer>(FDevices, peerPort))
{
    FSavedDir = QDir::currentPath();
    QDir::setCurrent(FWorkDir.path());
}

TTerminal::~TTerminal()
{
    if (MainForm && MainForm->Serial) {
        TSerial* worker = MainForm->Serial;
        worker->Terminate();
        // A log-on may hold the worker for its read time-outs; boxes keep being closed meanwhile.
        WaitUntil([worker] { return worker->Finished(); }, std::chrono::seconds(20));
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

int TTerminal::OpenDescriptorsOnPeer() const
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir)) {
            char target[256] = {};
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            if (n > 0 && FPeer->SlavePath() == std::string(target, size_t(n)))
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

void TTerminal::Type(const QString& text)
{
    QTest::keyClicks(MainForm->Display->Widget(), text);
}
