#pragma once
#include <functional>

// Runs Method on the main thread and waits until it has run; an exception that it raises
// there is raised again in the caller. Called on the main thread itself, it runs at once.
// The main thread serves these calls from its event loop (and while it waits for a
// thread to end); once StopServingSynchronize has been called no call is served again
// and a caller waits for ever: a worker must not touch a form that is being destroyed.
void SynchronizeCall(const std::function<void()>& Method);

// Main thread: runs the calls that are waiting, at most MaxCalls of them. Returns whether it ran any.
bool ServeSynchronizeCalls(int MaxCalls = 1 << 30);

// How many calls wait to be served now (any thread).
int WaitingSynchronizeCalls();

// Worker, as it goes idle or ends: no call of its follows soon, so a main thread that waits
// for the next call of a burst returns to its loop at once, and a worker that the burst kept
// off the main thread's CPU gets back the CPUs it had.
void EndCallBurst();

// Main thread, once the application's loop has ended.
void StopServingSynchronize();
