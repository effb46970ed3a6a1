#pragma once
#include <csignal>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The cores this process may run on (its affinity mask), e.g. "0-3" or "0,2".
inline std::string AllowedCoresText()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) != 0)
        return "unknown";
    std::string text;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &mask))
            continue;
        int last = cpu;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &mask))
            ++last;
        text += (text.empty() ? "" : ",") + std::to_string(cpu) + (last > cpu ? "-" + std::to_string(last) : "");
        cpu = last;
    }
    return text;
}

// Busy loops as other programs make them, at this process's nice value: one child process per
// core this process may run on, each pinned to its core, running until this object goes (or
// this process ends).
class TBusyLoops {
public:
    TBusyLoops()
    {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        if (sched_getaffinity(0, sizeof mask, &mask) != 0)
            return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &mask))
                continue;
            const pid_t child = fork();
            if (child == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                sched_setaffinity(0, sizeof one, &one);
                for (;;)
                    asm volatile("" ::: "memory");
            }
            if (child > 0)
                FChildren.push_back(child);
        }
    }
    ~TBusyLoops()
    {
        for (const pid_t child : FChildren)
            kill(child, SIGKILL);
        for (const pid_t child : FChildren)
            waitpid(child, nullptr, 0);
    }
    TBusyLoops(const TBusyLoops&) = delete;
    TBusyLoops& operator=(const TBusyLoops&) = delete;

    int Count() const { return int(FChildren.size()); }

private:
    std::vector<pid_t> FChildren;
};
