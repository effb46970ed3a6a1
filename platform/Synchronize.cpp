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

struct TSyncRequest {
    const std::function<void()>* Method;
    std::exception_ptr Error;
    std::atomic<bool> Done = false;
};

// The main thread usually answers within a fraction of a millisecond; waiting that long on
// the condition variable would add a sleep and a wake-up of the caller to every call.
constexpr auto AnswerSpin = std::chrono::microseconds(200);

// Never destroyed: a worker may still wait on it while the process ends.
struct TSyncQueue {
    std::mutex Mutex;
    std::condition_variable DoneChanged;
    std::deque<TSyncRequest*> Pending;
    bool Serving = true;
};

TSyncQueue& Queue()
{
    static TSyncQueue* queue = new TSyncQueue;
    return *queue;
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
    {
        std::lock_guard lock(q.Mutex);
        q.Pending.push_back(&request);
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { ServeSynchronizeCalls(); }, Qt::QueuedConnection);
    const auto spinEnd = std::chrono::steady_clock::now() + AnswerSpin;
    while (!request.Done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < spinEnd)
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
