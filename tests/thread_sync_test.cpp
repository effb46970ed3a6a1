#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QEventLoop>
#include <atomic>
#include <memory>
#include <vector>
#include <sched.h>
#include "platform/Exception.h"
#include "platform/Synchronize.h"
#include "platform/Thread.h"
#include "platform/ThreadCpus.h"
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
    void CallInABurst()
    {
        while (!Terminated()) {
            CallOnMain();
            ++Passes;
        }
    }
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

// The main thread leaves its loop in the middle of a burst: a long handler, or a modal loop of
// its own. The worker's call that comes meanwhile must not be lost to a wait of the burst's
// handoff that the main thread no longer makes: it is served in the modal loop, or once the
// handler returns to the loop.
enum class TMainBusy { LongHandler, ModalLoop };

class BurstWhileTheMainThreadIsElsewhere : public ::testing::TestWithParam<TMainBusy> {};

TEST_P(BurstWhileTheMainThreadIsElsewhere, TheWaitingCallIsServed)
{
    std::unique_ptr<TProbeThread> t(TThread::Create<TProbeThread>(true));
    t->Body = [](TProbeThread& self) { self.CallInABurst(); };
    t->Start();
    ASSERT_TRUE(WaitUntil([&] { return t->Passes > 100; }));
    bool callWaitedMeanwhile = false;
    bool servedInModalLoop = false;
    int passesAfterHandler = 0;
    QTimer::singleShot(0, [&] {
        callWaitedMeanwhile = PollUntil([] { return WaitingSynchronizeCalls() == 1; });
        if (GetParam() == TMainBusy::LongHandler) {
            // Longer than any wait of the handoff: the worker has gone to sleep on its call.
            PollUntil([] { return false; }, std::chrono::milliseconds(30));
        } else {
            const int before = t->Passes;
            QEventLoop modal;
            QTimer check;
            QObject::connect(&check, &QTimer::timeout, [&] {
                if (t->Passes > before + 100)
                    modal.quit();
            });
            check.start(1);
            QTimer::singleShot(std::chrono::seconds(10), &modal, &QEventLoop::quit);
            modal.exec();
            servedInModalLoop = t->Passes > before + 100;
        }
        passesAfterHandler = t->Passes;
    });
    ASSERT_TRUE(WaitUntil([&] { return passesAfterHandler > 0; }));
    EXPECT_TRUE(callWaitedMeanwhile);
    if (GetParam() == TMainBusy::ModalLoop) {
        EXPECT_TRUE(servedInModalLoop);
    }
    EXPECT_TRUE(WaitUntil([&] { return t->Passes > passesAfterHandler + 100; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, BurstWhileTheMainThreadIsElsewhere,
                         ::testing::Values(TMainBusy::LongHandler, TMainBusy::ModalLoop),
                         [](const auto& info) {
                             return info.param == TMainBusy::LongHandler ? "LongHandler" : "ModalLoop";
                         });

// A worker that ends in the middle of a burst leaves no call behind, and the main loop, which
// was serving the burst, goes on with its own events.
TEST(Thread, AWorkerThatEndsInABurstLeavesNoCallWaiting)
{
    constexpr int Calls = 5000;
    std::unique_ptr<TProbeThread> t(TThread::Create<TProbeThread>(true));
    t->Body = [](TProbeThread& self) {
        for (int i = 0; i < Calls; ++i) {
            self.CallOnMain();
            ++self.Passes;
        }
    };
    t->Start();
    ASSERT_TRUE(WaitUntil([&] { return t->Finished(); }));
    EXPECT_EQ(t->Passes, Calls);
    EXPECT_EQ(WaitingSynchronizeCalls(), 0);
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    EXPECT_TRUE(WaitUntil([&] { return timerFired; }));
}

// Calls from several threads at once queue behind each other: each is run once, on the main
// thread, and each caller's calls in the order it made them.
TEST(Thread, CallsFromSeveralThreadsAtOnceAreEachRunOnceInTheirCallersOrder)
{
    constexpr int Callers = 4;
    constexpr int Calls = 2000;
    std::vector<std::vector<int>> ran(Callers);   // touched on the main thread only
    std::atomic<bool> allOnMain{true};
    std::vector<std::unique_ptr<TProbeThread>> threads;
    for (int c = 0; c < Callers; ++c) {
        threads.emplace_back(TThread::Create<TProbeThread>(true));
        threads.back()->Body = [&, c](TProbeThread& self) {
            for (int i = 0; i < Calls; ++i) {
                SynchronizeCall([&, c, i] {
                    allOnMain = allOnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
                    ran[c].push_back(i);
                });
                ++self.Passes;
            }
        };
    }
    for (auto& t : threads)
        t->Start();
    for (auto& t : threads)
        ASSERT_TRUE(WaitUntil([&] { return t->Finished(); }));
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(WaitingSynchronizeCalls(), 0);
    for (int c = 0; c < Callers; ++c) {
        ASSERT_EQ(ran[c].size(), std::size_t(Calls)) << "caller " << c;
        for (int i = 0; i < Calls; ++i)
            ASSERT_EQ(ran[c][i], i) << "caller " << c;
    }
}

// The CPUs a worker may use while a burst keeps it off the main thread's CPU come back as soon as
// it goes idle, and when it ends, so that no thread stays restricted while the process idles.
enum class TBurstEnd { IdleWait, WorkerEnds };

class WorkerKeptOffACpu : public ::testing::TestWithParam<TBurstEnd> {};

TEST_P(WorkerKeptOffACpu, GetsItsCpusBackWhenTheBurstEnds)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2)
        GTEST_SKIP() << "needs two CPUs to keep a thread off one";
    int kept = 0;
    while (!CPU_ISSET(kept, &allowed))
        ++kept;

    std::unique_ptr<TProbeThread> t(TThread::Create<TProbeThread>(true));
    std::atomic<pid_t> worker{0};
    std::atomic<bool> go{false};
    t->Body = [&](TProbeThread& self) {
        worker = CurrentThreadId();
        PollUntil([&] { return go.load(); });
        if (GetParam() == TBurstEnd::IdleWait)
            self.IdleUntilWoken();
    };
    t->Start();
    ASSERT_TRUE(PollUntil([&] { return worker.load() != 0; }));
    KeepThreadOffCpu(worker, kept);
    ASSERT_TRUE(ThreadKeptOffCpu());
    cpu_set_t now;
    CPU_ZERO(&now);
    ASSERT_EQ(sched_getaffinity(worker, sizeof now, &now), 0);
    EXPECT_FALSE(CPU_ISSET(kept, &now));
    go = true;
    if (GetParam() == TBurstEnd::IdleWait) {
        EXPECT_TRUE(PollUntil([] { return !ThreadKeptOffCpu(); }));
        ASSERT_EQ(sched_getaffinity(worker, sizeof now, &now), 0);
        EXPECT_TRUE(CPU_EQUAL(&now, &allowed));
    } else {
        ASSERT_TRUE(WaitUntil([&] { return t->Finished(); }));
        EXPECT_FALSE(ThreadKeptOffCpu());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkerKeptOffACpu, ::testing::Values(TBurstEnd::IdleWait, TBurstEnd::WorkerEnds),
                         [](const auto& info) {
                             return info.param == TBurstEnd::IdleWait ? "IdleWait" : "WorkerEnds";
                         });
