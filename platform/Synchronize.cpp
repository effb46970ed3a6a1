#include "platform/Synchronize.h"
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

struct TSyncRequest {
    const std::function<void()>* Method;
    std::exception_ptr Error;
    std::atomic<bool> Done = false;
    Clock::time_point Posted = Clock::now();
};

// The main thread usually answers within a fraction of a millisecond; waiting that long on
// the condition variable would add a sleep and a wake-up of the caller to every call.
constexpr auto AnswerSpin = std::chrono::microseconds(200);

// A worker taking in a burst makes its calls a few microseconds apart (two a pass). Going
// back to sleep in the event loop between them would add a wake-up of the main thread to
// every call, which costs more than the calls themselves. So once a call has come this soon
// after the answer to the one before, the main thread waits as long for the next one before
// it returns to its loop (a lone call, such as a key's, is answered without that wait)...
constexpr auto NextCallWait = std::chrono::microseconds(30);
// ...and returns to it at least this often, so that painting and the operator's input go on.
constexpr auto LongestServingRun = std::chrono::milliseconds(10);

// Never destroyed: a worker may still wait on it while the process ends.
struct TSyncQueue {
    std::mutex Mutex;
    std::condition_variable DoneChanged;
    std::deque<TSyncRequest*> Pending;
    bool Serving = true;
    // An event that will serve the waiting calls is on its way through the main thread's loop:
    // one is enough, however many calls come before it runs (or while it runs).
    bool ServeEventPosted = false;
    // Main thread only: when the last call was answered, and whether it came soon after the one before.
    Clock::time_point LastAnswered;
    bool LastFollowedClosely = false;
};

TSyncQueue& Queue()
{
    static TSyncQueue* queue = new TSyncQueue;
    return *queue;
}

bool CallsWaiting()
{
    TSyncQueue& q = Queue();
    std::lock_guard lock(q.Mutex);
    return q.Serving && !q.Pending.empty();
}

// The event loop's way in: serves the waiting calls and those that follow them closely.
void ServeCallsAsTheyFollow()
{
    {
        std::lock_guard lock(Queue().Mutex);
        Queue().ServeEventPosted = false;
    }
    const auto runEnd = Clock::now() + LongestServingRun;
    while (ServeSynchronizeCalls() && Queue().LastFollowedClosely) {
        const auto now = Clock::now();
        if (now >= runEnd)
            return;   // a call that came meanwhile has posted the event that serves it
        const auto waitEnd = std::min(now + NextCallWait, runEnd);
        while (!CallsWaiting() && Clock::now() < waitEnd)
            QThread::yieldCurrentThread();
    }
}

bool OnMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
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
        q.Pending.push_back(&request);
        postEvent = app && !q.ServeEventPosted;
        q.ServeEventPosted = q.ServeEventPosted || postEvent;
    }
    if (postEvent)
        QMetaObject::invokeMethod(app, [] { ServeCallsAsTheyFollow(); }, Qt::QueuedConnection);
    const auto spinEnd = Clock::now() + AnswerSpin;
    while (!request.Done.load(std::memory_order_acquire) && Clock::now() < spinEnd)
        QThread::yieldCurrentThread();
    std::unique_lock lock(q.Mutex);
    q.DoneChanged.wait(lock, [&] { return request.Done.load(); });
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
            if (!q.Serving || q.Pending.empty())
                return ranAny;
            request = q.Pending.front();
            q.Pending.pop_front();
        }
        q.LastFollowedClosely = request->Posted - q.LastAnswered < NextCallWait;
        std::exception_ptr error;
        try {
            (*request->Method)();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(q.Mutex);
            request->Error = error;
            request->Done.store(true, std::memory_order_release);
        }
        q.LastAnswered = Clock::now();
        q.DoneChanged.notify_all();
        ranAny = true;
    }
    return ranAny;
}

void StopServingSynchronize()
{
    std::lock_guard lock(Queue().Mutex);
    Queue().Serving = false;
}

int WaitingSynchronizeCalls()
{
    std::lock_guard lock(Queue().Mutex);
    return int(Queue().Pending.size());
}
