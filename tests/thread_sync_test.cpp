#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include "platform/Exception.h"
#include "platform/Synchronize.h"
#include "platform/Thread.h"
#include "tests/support/WaitFor.h"

namespace {

// A worker whose body the test gives; it records what its synchronous calls saw.
class TProbeThread : public TThread {
public:
    explicit TProbeThread(bool CreateSuspended) : TThread(CreateSuspended) {}
    // The body uses this class's members: the thread must end before they go, which the
    // base destructor would be too late for.
    ~TProbeThread() override
    {
        Terminate();
        WaitFor();
    }
    std::function<void(TProbeThread&)> Body;
    std::atomic<bool> RanOnMainThread{false};
    std::atomic<int> Passes{0};

    void OnMain() { RanOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread(); }
    void Throw() { throw Exception("from the main thread"); }
    void CallOnMain() { Synchronize(&TProbeThread::OnMain); }
    void CallThrow() { Synchronize(&TProbeThread::Throw); }
    void IdleUntilWoken()
    {
        while (!Terminated()) {
            ++Passes;
            WaitForPortInput(nullptr, WakeEvent(), INFINITE);
        }
    }

protected:
    void Execute() override
    {
        if (Body)
            Body(*this);
    }
};

} // namespace

TEST(Thread, StartsOnlyOnceConstructedAndSynchronizeRunsOnTheMainThread)
{
    std::unique_ptr<TProbeThread> t(TThread::Create<TProbeThread>(true));
    t->Body = [](TProbeThread& self) { self.CallOnMain(); };
    EXPECT_FALSE(t->Finished());
    t->Start();
    ASSERT_TRUE(WaitUntil([&] { return t->Finished(); }));
    EXPECT_TRUE(t->RanOnMainThread);
    EXPECT_EQ(t->FatalException(), nullptr);
}

TEST(Thread, ExceptionInASynchronousCallIsRaisedAgainInTheWorkerAndKept)
{
    std::unique_ptr<TProbeThread> t(TThread::Create<TProbeThread>(true));
    t->Body = [](TProbeThread& self) { self.CallThrow(); };
    t->Start();
    ASSERT_TRUE(WaitUntil([&] { return t->Finished(); }));
    ASSERT_NE(t->FatalException(), nullptr);
    try {
        std::rethrow_exception(t->FatalException());
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "from the main thread");
    }
}

TEST(Thread, TerminateWakesAnIdleWaitAndTheDestructorWaitsServingCalls)
{
    auto* t = TThread::Create<TProbeThread>(true);
    t->Body = [](TProbeThread& self) {
        self.IdleUntilWoken();
        self.CallOnMain(); // served by the destructor's wait
    };
    t->Start();
    ASSERT_TRUE(WaitUntil([&] { return t->Passes.load() >= 1; }));
    t->Wake();
    ASSERT_TRUE(WaitUntil([&] { return t->Passes.load() >= 2; }));
    EXPECT_FALSE(t->Finished());
    delete t; // Terminate, then wait; must not hang
    SUCCEED();
}

TEST(Thread, CallsAreNoLongerServedOnceServingHasStopped)
{
    std::unique_ptr<TProbeThread> t(TThread::Create<TProbeThread>(true));
    std::atomic<bool> returned{false};
    t->Body = [&](TProbeThread& self) {
        self.CallOnMain();
        returned = true;
    };
    StopServingSynchronize();
    t->Start();
    // Events are handled, but the call stays unserved; the worker is left waiting.
    EXPECT_FALSE(WaitUntil([&] { return returned.load(); }, std::chrono::milliseconds(300)));
    EXPECT_FALSE(t->Finished());
    t.release(); // a worker waiting for ever is never joined: the process ends with it
}

// A worker calling back to back (a burst of received text) is served by fewer events of the
// main loop than it makes calls: however the calls fall between those events, none is left
// waiting, and the loop's own events (a timer here) still run while the calls go on.
TEST(Thread, CallsBackToBackAreAllServedWhileTheMainLoopGoesOn)
{
    std::unique_ptr<TProbeThread> t(TThread::Create<TProbeThread>(true));
    std::atomic<bool> timerFired{false};
    t->Body = [&](TProbeThread& self) {
        while (!self.Terminated() && !timerFired) {
            self.CallOnMain();
            ++self.Passes;
        }
    };
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { timerFired = true; });
    t->Start();
    ASSERT_TRUE(WaitUntil([&] { return t->Passes > 100; }));
    timer.start(30);
    EXPECT_TRUE(WaitUntil([&] { return timerFired.load(); }));
    EXPECT_TRUE(WaitUntil([&] { return t->Finished(); }));
    EXPECT_TRUE(t->RanOnMainThread);
    EXPECT_EQ(WaitingSynchronizeCalls(), 0);
}
