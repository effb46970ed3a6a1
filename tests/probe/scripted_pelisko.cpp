// The program itself with a scripted operator: the same start-up, entry, window and exit
// processing as the pelisko executable, its arguments passed on unchanged; only the
// operator's input comes from a test (see ScriptedOperator.h).
#include "platform/Startup.h"
#include "tests/probe/ScriptedOperator.h"
#include "window/Pelisko.h"

namespace {
int ScriptedEntry()
{
    StartScriptedOperator();
    return WinMain();
}
} // namespace

int main(int argc, char** argv)
{
    RunProgram(argc, argv, ScriptedEntry);
}
