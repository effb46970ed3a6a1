#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include "tests/probe/MonotonicClock.h"

// A program run as a child of the test, headless, in a working directory of the test's
// choice, with the test's environment (XDG_CONFIG_HOME included). Its standard output is
// read as report lines; its standard error goes to the test's own. A child still running
// when the object goes is killed.
class TChildProgram {
public:
    using Duration = std::chrono::milliseconds;

    // inChild runs in the child just before the program starts (e.g. to set a signal's disposition).
    TChildProgram(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                  const std::function<void()>& inChild = {});
    ~TChildProgram();
    TChildProgram(const TChildProgram&) = delete;
    TChildProgram& operator=(const TChildProgram&) = delete;

    bool Started() const { return FStarted; }
    qint64 Pid() const { return FProcess.processId(); }
    // Looks at the child now (its end is noticed only when asked for).
    bool Running();

    // The rest of the first report line not yet taken that starts with prefix and a blank
    // (or is the prefix alone); it is taken, the lines before it stay for later waits.
    // Nothing when time runs out or the child ends first.
    std::optional<QString> WaitForReport(const QString& prefix, Duration within = Duration(10000));
    void Send(const QString& command);
    // Sends the child a signal, as kill does.
    void Signal(int signal);

    // Waits for the child to end; true when it did within the time.
    bool WaitForEnd(Duration within);
    // MonotonicNanoseconds() when WaitForEnd saw the end.
    long long EndedAt() const { return FEndedAt; }
    bool ExitedNormally() const { return FProcess.exitStatus() == QProcess::NormalExit; }
    int ExitCode() const { return FProcess.exitCode(); }
    // The signal that ended the child; 0 when it exited.
    int EndingSignal() const { return ExitedNormally() ? 0 : FProcess.exitCode(); }

    // Whether the child has the file open (a device, through any of its descriptors).
    bool HasOpen(const std::string& path) const;

private:
    std::optional<QString> TakeReport(const QString& prefix);

    QProcess FProcess;
    std::deque<QString> FLines;
    bool FStarted = false;
    long long FEndedAt = 0;
};
