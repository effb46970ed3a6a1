/*
 * Runs the main window through the guarded entry, which returns 0.
 */
#include "window/Pelisko.h"
#include "window/Entry.h"
#include "window/Unit1.h"

int WinMain()
{
    return GuardedEntry(MainForm);
}
