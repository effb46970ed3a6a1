/*
 * Passes the arguments and WinMain to RunProgram; main's result is 0.
 */
#include "platform/Startup.h"
#include "window/Pelisko.h"

int main(int argc, char** argv)
{
    RunProgram(argc, argv, WinMain);
}
