#pragma once
#include <sys/types.h>

// Two threads that hand calls to each other in a burst hand them over cheaply only from two
// CPUs (see Synchronize.cpp); when the scheduler has put them on the same one, the worker is
// kept off the main thread's CPU for the rest of the burst. Only for the burst: it gets back
// the CPUs it had when the burst ends (its idle wait) or it ends, so no thread stays restricted
// while the process idles.

// Keeps Thread (a thread id) off Cpu, within the CPUs it may use now (the program may run under
// taskset); nothing when Cpu is the only one it has, or while a thread is kept off already.
void KeepThreadOffCpu(pid_t Thread, int Cpu);

// Whether a thread is kept off a CPU now (lock-free; any thread).
bool ThreadKeptOffCpu();

// Any thread: gives the thread kept off a CPU back the CPUs it had (nothing when there is none).
void RestoreThreadCpus();

// The calling thread's id, as KeepThreadOffCpu takes it.
pid_t CurrentThreadId();
