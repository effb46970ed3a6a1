#include "platform/Synchronize.h"
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <mutex>
#include <sched.h>
#include "platform/Futex.h"
#include "platform/ThreadCpus.h"

// A synchronous call is handed over in a few microseconds when the other thread runs on
// another CPU and is about to answer: then the waiting thread watches a word of memory for that
// long, without a system call and without giving its CPU away. A sleep and a wake-up across CPUs
// would cost more than the call, and sched_yield would hand the CPU to any busy task there for a
// whole time slice (a lone call's caller yields only while no yield has come back that late).
// Past that short watch, or at once where watching cannot help (the other thread is on the same
// CPU, or not in its part of the handoff), the waiting thread sleeps on a futex; a thread woken
// from a sleep goes ahead of a busy task.

namespace {

using Clock = std::chrono::steady_clock;

// A call's state is its futex word: the caller sleeps on it until it is Answered.
enum : std::uint32_t { Posted, CallerAsleep, Answered };

// One cache line: the main thread reads it to run the call and writes the answer into it.
struct alignas(64) TSyncRequest {
    const std::function<void()>* Method;
    std::exception_ptr Error;
    std::atomic<std::uint32_t> State = Posted;
    Clock::time_point PostedAt = Clock::now();
    pid_t Caller = CurrentThreadId();
    int CallerCpu = sched_getcpu();
    TSyncRequest* Next = nullptr;   // the call posted after this one
};

// How long a caller watches for its answer before it sleeps: a call in a burst is answered within
// a few microseconds by the main thread in its serving run; a lone call (a key's) once the main
// thread has woken for it.
constexpr auto AnswerWatch = std::chrono::microseconds(100);

// A worker taking in a burst makes its calls a few microseconds apart (two a pass). Going back
// to the event loop between them would add a loop event and a wake-up to every call, so once a
// call has come soon after the answer to the one before (ClosestFollowing), the main thread
// watches for the next one as long as the worker runs its pass, sleeps until this much time has
// passed since the answer, and returns to its loop after that (a lone call is answered without
// that wait)...
constexpr auto NextCallWait = std::chrono::microseconds(200);
// (A call of a burst comes within a few microseconds of the answer before it; a key's calls, one
// after another, come tens of microseconds apart and are no burst.)
constexpr auto ClosestFollowing = std::chrono::microseconds(30);
// ...watching for at most this long (the worker may have lost its CPU to another task)...
constexpr auto NextCallWatch = std::chrono::microseconds(100);
// ...and returns to its loop at least this often, so that painting and the operator's input go on.
constexpr auto LongestServingRun = std::chrono::milliseconds(10);
// A yield that comes back this late gave the CPU to another task; how long that is remembered.
constexpr auto LateYield = std::chrono::microseconds(500);
constexpr auto LateYieldsRemembered = std::chrono::seconds(1);
// This many calls in a row that followed closely, each made on the main thread's own CPU: the
// scheduler keeps the two threads together, and every handoff costs a sleep and a wake-up on
// each side. The worker is then kept off that CPU until the burst ends (ThreadCpus.h); a
// worker's burst ends in its idle wait or as it ends (EndCallBurst).
constexpr int SameCpuCalls = 4;

// Never destroyed: a worker may still wait on it while the process ends.
// Each group of fields has a cache line of its own, so that a call moves as few lines between
// the two CPUs as it can: a line written on one side and read on the other costs a transfer
// each time it is written, and a line shared by fields that only one side uses costs one for nothing.
struct TSyncQueue {
    // Taken by a caller to post and by the main thread to take a call: the line moves once each way.
    alignas(64) std::mutex Mutex;
    TSyncRequest* First = nullptr;
    TSyncRequest* Last = nullptr;
    bool Serving = true;
    // An event that will serve the waiting calls is on its way through the main thread's loop:
    // one is enough, however many calls come before it runs (or while it runs).
    bool ServeEventPosted = false;
    // How many calls wait: read without the mutex; the main thread sleeps on it for the next call.
    std::atomic<std::uint32_t> Waiting{0};
    // Written by callers (only when they change), read by the main thread as it waits for a call.
    // The worker has gone idle (or ended) since its last call: no further call follows soon.
    alignas(64) std::atomic<bool> WorkerIdle{false};
    // The CPU the caller last ran on as it made a call.
    std::atomic<int> CallerCpu{-1};
    // Written by the main thread, read by callers as they wait for an answer.
    alignas(64) std::atomic<bool> MainAwaitsCall{false};
    // The main thread is in its serving run, answering calls as they come.
    std::atomic<bool> MainServing{false};
    // The CPU the main thread last answered a call on (written only when it changes).
    std::atomic<int> MainCpu{-1};
    // Main thread only: when the last call was answered, and whether it came soon after the one before.
    alignas(64) Clock::time_point LastAnswered;
    bool LastFollowedClosely = false;
    int CallsOnMainCpu = 0;
};

// Stores Value unless the word holds it already: a store would take the line from the other side.
template <class T>
void StoreIfChanged(std::atomic<T>& Word, T Value)
{
    if (Word.load(std::memory_order_relaxed) != Value)
        Word.store(Value, std::memory_order_relaxed);
}

TSyncQueue& Queue()
{
    static TSyncQueue* queue = new TSyncQueue;
    return *queue;
}

// A spin step that tells the CPU (and a hyperthread sibling) that this thread only waits.
inline void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Whether the other side, last seen on otherCpu, may be running beside this thread.
bool OnAnotherCpu(const std::atomic<int>& otherCpu)
{
    return otherCpu.load(std::memory_order_relaxed) != sched_getcpu();
}

// Main thread: waits for the worker's next call of a burst, or until it has gone idle.
void AwaitNextCall(Clock::time_point runEnd)
{
    TSyncQueue& q = Queue();
    const auto calledSoonEnough = [&] { return q.Waiting.load() > 0 || q.WorkerIdle.load(); };
    const auto watchEnd = std::min(Clock::now() + NextCallWatch, runEnd);
    while (!calledSoonEnough() && OnAnotherCpu(q.CallerCpu) && Clock::now() < watchEnd)
        Relax();
    const auto sleepEnd = std::min(q.LastAnswered + NextCallWait, runEnd);
    // Callers read whether to wake this thread on every call: the flag is set only to sleep.
    if (calledSoonEnough() || Clock::now() >= sleepEnd)
        return;
    q.MainAwaitsCall.store(true);
    if (!calledSoonEnough())
        FutexWait(q.Waiting, 0, sleepEnd - Clock::now());
    q.MainAwaitsCall.store(false);
}

// The event loop's way in: serves the waiting calls and those that follow them closely.
void ServeCallsAsTheyFollow()
{
    TSyncQueue& q = Queue();
    {
        std::lock_guard lock(q.Mutex);
        q.ServeEventPosted = false;
    }
    const auto runEnd = Clock::now() + LongestServingRun;
    q.MainServing.store(true);
    // A call that comes after the last wait here posts the event that serves it (or has already).
    while (ServeSynchronizeCalls() && q.LastFollowedClosely && Clock::now() < runEnd)
        AwaitNextCall(runEnd);
    q.MainServing.store(false);
}

bool OnMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Lone call: the main thread is woken for it, often onto the caller's own CPU, where a yield lets
// it run at once. But a yield also hands the CPU to a busy task there for a whole time slice:
// once a yield has come back that late, callers sleep at once for a while instead.
bool GiveWay()
{
    // 0: no yield has come back late (the steady clock counts from boot, never 0 here).
    static std::atomic<Clock::rep> lateYieldAt{0};
    const auto before = Clock::now();
    const Clock::rep late = lateYieldAt.load(std::memory_order_relaxed);
    if (late != 0 && before - Clock::time_point(Clock::duration(late)) < LateYieldsRemembered)
        return false;
    sched_yield();
    const auto after = Clock::now();
    if (after - before >= LateYield)
        lateYieldAt.store(after.time_since_epoch().count(), std::memory_order_relaxed);
    return true;
}

bool IsAnswered(const TSyncRequest& request)
{
    return request.State.load(std::memory_order_acquire) == Answered;
}

// The caller's side: waits until the main thread has answered the request.
void AwaitAnswer(TSyncRequest& request)
{
    TSyncQueue& q = Queue();
    const auto watchEnd = Clock::now() + AnswerWatch;
    if (q.MainServing.load()) {
        while (!IsAnswered(request) && OnAnotherCpu(q.MainCpu) && Clock::now() < watchEnd)
            Relax();
    } else {
        while (!IsAnswered(request) && Clock::now() < watchEnd && GiveWay()) {
        }
    }
    std::uint32_t state = Posted;
    if (!request.State.compare_exchange_strong(state, CallerAsleep, std::memory_order_acq_rel))
        return;   // answered meanwhile
    while (!IsAnswered(request))
        FutexWait(request.State, CallerAsleep);
}

} // namespace

void SynchronizeCall(const std::function<void()>& Method)
{
    if (OnMainThread()) {
        Method();
        return;
    }
    TSyncQueue& q = Queue();
    TSyncRequest request{&Method, nullptr};
    QCoreApplication* app = QCoreApplication::instance();
    bool postEvent = false;
    {
        std::lock_guard lock(q.Mutex);
        (q.Last != nullptr ? q.Last->Next : q.First) = &request;
        q.Last = &request;
        q.Waiting.fetch_add(1);
        if (q.WorkerIdle.load())
            q.WorkerIdle.store(false);
        StoreIfChanged(q.CallerCpu, request.CallerCpu);
        postEvent = app && !q.ServeEventPosted;
        q.ServeEventPosted = q.ServeEventPosted || postEvent;
    }
    if (q.MainAwaitsCall.load())
        FutexWakeOne(q.Waiting);
    if (postEvent)
        QMetaObject::invokeMethod(app, [] { ServeCallsAsTheyFollow(); }, Qt::QueuedConnection);
    AwaitAnswer(request);
    if (request.Error)
        std::rethrow_exception(request.Error);
}

bool ServeSynchronizeCalls(int MaxCalls)
{
    TSyncQueue& q = Queue();
    bool ranAny = false;
    for (int served = 0; served < MaxCalls; ++served) {
        TSyncRequest* request = nullptr;
        {
            std::lock_guard lock(q.Mutex);
            if (!q.Serving || q.First == nullptr)
                return ranAny;
            request = q.First;
            q.First = request->Next;
            if (q.First == nullptr)
                q.Last = nullptr;
            q.Waiting.fetch_sub(1);
        }
        q.LastFollowedClosely = request->PostedAt - q.LastAnswered < ClosestFollowing;
        const int mainCpu = sched_getcpu();
        StoreIfChanged(q.MainCpu, mainCpu);
        q.CallsOnMainCpu = q.LastFollowedClosely && request->CallerCpu == mainCpu ? q.CallsOnMainCpu + 1 : 0;
        const pid_t caller = request->Caller;
        std::exception_ptr error;
        try {
            (*request->Method)();
        } catch (...) {
            error = std::current_exception();
        }
        request->Error = error;
        // The caller may return (and the request go) as soon as it sees the answer; waking an
        // address that has been reused costs at most a spurious wake-up, which every wait checks for.
        if (request->State.exchange(Answered, std::memory_order_acq_rel) == CallerAsleep)
            FutexWakeOne(request->State);
        q.LastAnswered = Clock::now();
        if (q.CallsOnMainCpu >= SameCpuCalls && q.MainServing.load()) {
            q.CallsOnMainCpu = 0;
            KeepThreadOffCpu(caller, mainCpu);
        }
        ranAny = true;
    }
    return ranAny;
}

void EndCallBurst()
{
    TSyncQueue& q = Queue();
    RestoreThreadCpus();
    if (q.WorkerIdle.exchange(true))
        return;
    if (q.MainAwaitsCall.load())
        FutexWakeOne(q.Waiting);
}

void StopServingSynchronize()
{
    {
        std::lock_guard lock(Queue().Mutex);
        Queue().Serving = false;
    }
    RestoreThreadCpus();
}

int WaitingSynchronizeCalls()
{
    return int(Queue().Waiting.load());
}
