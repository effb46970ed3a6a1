#pragma once

// The program entry: the main window and its message loop. Always returns 0.
int WinMain();
