#pragma once

// The program's start-up and exit processing around its entry point: brings up the
// platform, calls Entry, frees what the application owns, and ends the process with
// Entry's result at once, even while a worker thread is inside a port call or waits for
// a synchronous call that is no longer served. A port still open then, or when SIGTERM,
// SIGINT or SIGHUP ends the process, has the terminal's exclusive flag that its open set
// cleared (platform/PortRelease.h).
[[noreturn]] void RunProgram(int argc, char** argv, int (*Entry)());
