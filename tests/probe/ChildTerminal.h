#pragma once
#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include "tests/probe/ChildProgram.h"
#include "tests/support/PtyPeer.h"

// The setting for a terminal run as a child process: a fresh working directory for its
// settings file and a device directory (XDG_CONFIG_HOME, inherited by the child) whose
// com1 is either a pseudo-terminal played by the test or a device that does not exist.
class TChildTerminal {
public:
    enum TCom1 { Station, NoDevice };
    explicit TChildTerminal(TCom1 com1);

    void WriteSettings(const QByteArray& contents);   // Halverine.ini
    std::unique_ptr<TChildProgram> Start(const QString& program, const QStringList& arguments = {},
                                         const std::function<void()>& inChild = {});
    // Whether the child, still running, has com1's device open by then (the station's
    // pseudo-terminal only).
    bool WaitForPortOpen(TChildProgram& child, std::chrono::milliseconds within = std::chrono::seconds(10));

    TPtyPeer& Peer() { return *FPeer; }

private:
    TDeviceDirectory FDevices;
    std::unique_ptr<TPtyPeer> FPeer;
    QTemporaryDir FWorkDir;
};

// The program with the scripted operator (tests/probe/ScriptedOperator.h).
inline QString ScriptedProgram() { return QStringLiteral(SCRIPTED_PELISKO); }
// The pelisko executable itself.
QString RealProgram();
