#pragma once

// The ports whose terminal exclusive flag this process set, so that the flag is cleared
// however the process ends: by the end of the program's entry while a worker still holds
// its port, or by a signal. The flag belongs to the terminal, not to our descriptor, and
// outlives the process while anyone else keeps the device open.
//
// A fixed table of descriptors: a port opened beyond it still works, only without the
// release at the end. Every call is async-signal-safe.

// Far more ports than the program opens at once; it holds one.
constexpr int ExclusivePortSlots = 16;

// Records fd as holding the flag we set; false when the table is full.
bool RegisterExclusivePort(int fd);
// Forgets fd: once its flag is cleared, before it is closed.
void UnregisterExclusivePort(int fd);
// Clears the flag on every recorded port and forgets them; the descriptors stay open.
void ReleaseExclusivePorts();

// For SIGTERM, SIGINT and SIGHUP where they still have their default action (one that is
// ignored, as under nohup, stays ignored): release the ports, then end by the signal as before.
void ReleasePortsOnTerminatingSignals();
