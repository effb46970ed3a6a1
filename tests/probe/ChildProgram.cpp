/*
 * Runs a program as a child QProcess and talks to it in lines. Send writes a command to the
 * child's standard input. WaitForReport reads standard output into FLines and takes the first line
 * matching a prefix. Lines that don't match stay queued in FLines, so reports can be awaited in
 * any order. Running, WaitForEnd and HasOpen look at the process's state, its end and its open
 * descriptors under /proc.
 */
#include "tests/probe/ChildProgram.h"
#include <QDir>
#include <csignal>
#include <unistd.h>

TChildProgram::TChildProgram(const QString& program, const QStringList& arguments,
                             const QString& workingDirectory, const std::function<void()>& inChild)
{
    if (inChild)
        FProcess.setChildProcessModifier(inChild);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child's Qt windows work without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    FProcess.setProcessEnvironment(environment);
    FProcess.setWorkingDirectory(workingDirectory);
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(program, arguments);
    FStarted = FProcess.waitForStarted(10000);
}

TChildProgram::~TChildProgram()
{
    if (Running()) {
        FProcess.kill();
        FProcess.waitForFinished(10000);
    }
}

bool TChildProgram::Running()
{
    // waitForFinished(0) lets QProcess notice an end that has already happened; the state alone
    // could still read as running.
    return FProcess.state() != QProcess::NotRunning && !FProcess.waitForFinished(0);
}

std::optional<QString> TChildProgram::TakeReport(const QString& prefix)
{
    while (FProcess.canReadLine())
        FLines.push_back(QString::fromUtf8(FProcess.readLine()).chopped(1));
    for (auto line = FLines.begin(); line != FLines.end(); ++line) {
        // Matching the prefix plus a blank keeps "box" from taking a "box-closed" line. A line
        // that is the prefix alone gives an empty rest.
        if (*line == prefix || line->startsWith(prefix + u' ')) {
            const QString rest = line->mid(prefix.size() + 1);
            FLines.erase(line);
            return rest;
        }
    }
    return std::nullopt;
}

std::optional<QString> TChildProgram::WaitForReport(const QString& prefix, Duration within)
{
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        if (std::optional<QString> report = TakeReport(prefix))
            return report;
        const auto left = std::chrono::duration_cast<Duration>(end - std::chrono::steady_clock::now());
        // When time is up or the child has ended, one last TakeReport still picks up lines written
        // just before the end.
        if (left.count() <= 0 || !Running())
            return TakeReport(prefix);
        FProcess.waitForReadyRead(int(left.count()));
    }
}

void TChildProgram::Send(const QString& command)
{
    FProcess.write((command + u'\n').toUtf8());
    FProcess.waitForBytesWritten(5000);
}

void TChildProgram::Signal(int signal)
{
    ::kill(pid_t(Pid()), signal);
}

bool TChildProgram::WaitForEnd(Duration within)
{
    // waitForFinished also returns false for a child that had already ended, so Running decides
    // between timing out and having ended.
    if (!FProcess.waitForFinished(int(within.count())) && Running())
        return false;
    FEndedAt = MonotonicNanoseconds();
    return true;
}

bool TChildProgram::HasOpen(const std::string& path) const
{
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(Pid()));
    for (const QString& name : descriptors.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        char target[256] = {};
        const std::string link = descriptors.filePath(name).toStdString();
        // readlink doesn't add a terminator, so the returned length n bounds the compared path;
        // one byte of the buffer is kept spare.
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && path == std::string(target, std::size_t(n)))
            return true;
    }
    return false;
}
