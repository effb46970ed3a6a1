#include "platform/ThreadCpus.h"
#include <atomic>
#include <mutex>
#include <sched.h>
#include <unistd.h>

namespace {

struct TKeptOff {
    std::mutex Mutex;   // taken only to start and to end a restriction, once a burst at most
    std::atomic<bool> Active{false};
    pid_t Thread = 0;
    cpu_set_t Cpus;   // what it had before
};

// Never destroyed: a worker may end its restriction while the process ends.
TKeptOff& KeptOff()
{
    static TKeptOff* keptOff = new TKeptOff;
    return *keptOff;
}

} // namespace

pid_t CurrentThreadId()
{
    thread_local const pid_t id = gettid();
    return id;
}

void KeepThreadOffCpu(pid_t Thread, int Cpu)
{
    TKeptOff& k = KeptOff();
    std::lock_guard lock(k.Mutex);
    if (k.Active.load() || Cpu < 0)
        return;
    cpu_set_t had, others;
    if (sched_getaffinity(Thread, sizeof had, &had) != 0)
        return;
    others = had;
    CPU_CLR(Cpu, &others);
    if (CPU_COUNT(&others) == 0 || CPU_EQUAL(&others, &had))
        return;
    if (sched_setaffinity(Thread, sizeof others, &others) != 0)
        return;
    k.Thread = Thread;
    k.Cpus = had;
    k.Active.store(true);
}

bool ThreadKeptOffCpu()
{
    return KeptOff().Active.load(std::memory_order_relaxed);
}

void RestoreThreadCpus()
{
    TKeptOff& k = KeptOff();
    if (!k.Active.load())
        return;
    std::lock_guard lock(k.Mutex);
    if (!k.Active.load())
        return;
    sched_setaffinity(k.Thread, sizeof k.Cpus, &k.Cpus);   // a thread that has ended is not found
    k.Active.store(false);
}
