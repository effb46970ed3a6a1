#include "platform/Startup.h"
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include "platform/Application.h"
#include "platform/PortRelease.h"

void RunProgram(int argc, char** argv, int (*Entry)())
{
    ReleasePortsOnTerminatingSignals();
    // Command-line arguments are not the system's: Qt sees only the program's name.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    (void)argc;
    QApplication app(qtArgc, qtArgv);
    const int code = Entry();
    Application->DestroyComponents();
    std::fflush(nullptr);
    // A worker may still hold its port, blocked in a call: the flag its open set must not outlive us.
    ReleaseExclusivePorts();
    // No static destructor may run under a worker that still uses the platform.
    std::_Exit(code);
}
