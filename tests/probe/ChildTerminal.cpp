/*
 * Sets up one child run of the terminal. TDeviceDirectory maps COM1 either to a pseudo-terminal
 * whose peer the test plays, or to a path that doesn't exist. FWorkDir holds the settings file and
 * is the working directory Start gives the child.
 */
#include "tests/probe/ChildTerminal.h"
#include <QDir>
#include <QFile>
#include <cstdlib>
#include "tests/support/WaitFor.h"

TChildTerminal::TChildTerminal(TCom1 com1)
{
    if (com1 == Station)
        FPeer = std::make_unique<TPtyPeer>(FDevices, 1);
    else
        // Without an entry COM1 would be the machine's /dev/ttyS0.
        FDevices.Link(1, "/nonexistent/tty");
}

void TChildTerminal::WriteSettings(const QByteArray& contents)
{
    QFile file(QDir(FWorkDir.path()).filePath("Halverine.ini"));
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
}

std::unique_ptr<TChildProgram> TChildTerminal::Start(const QString& program, const QStringList& arguments,
                                                     const std::function<void()>& inChild)
{
    return std::make_unique<TChildProgram>(program, arguments, FWorkDir.path(), inChild);
}

bool TChildTerminal::WaitForPortOpen(TChildProgram& child, std::chrono::milliseconds within)
{
    // Polling stops early if the child ends, and the final Running check turns that case into
    // false. Without a peer the result is false at once.
    return FPeer && PollUntil([&] { return !child.Running() || child.HasOpen(FPeer->SlavePath()); }, within)
           && child.Running();
}

QString RealProgram()
{
    const char* path = std::getenv("PELISKO_BIN");
    return path ? QString::fromLocal8Bit(path) : QString();
}
