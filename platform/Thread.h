#pragma once
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include "platform/Classes.h"
#include "platform/Synchronize.h"
#include "platform/WakeEvent.h"

// A thread object: Execute runs on a thread of its own, started once construction has
// completed (Create does both steps). The object outlives its thread.
class TThread : public TObject {
public:
    explicit TThread(bool CreateSuspended);
    // Ends a running thread first: sets the terminated flag and waits for Execute to
    // return, serving its synchronous calls meanwhile when called on the main thread.
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // new T(CreateSuspended), then starts it unless suspended. A thread the system cannot
    // create raises an Exception, and the object is freed.
    template <class T>
    static T* Create(bool CreateSuspended)
    {
        std::unique_ptr<T> thread(new T(CreateSuspended));
        thread->AfterConstruction();
        return thread.release();
    }

    void Start();
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    bool Finished() const { return FFinished.load(); }
    // Waits until Execute has returned, serving synchronous calls on the main thread.
    void WaitFor();
    // Ends the thread's idle wait at once; safe from any thread.
    void Wake() { FWake.Signal(); }
    // What ended Execute by escaping it, if anything.
    std::exception_ptr FatalException() const;

protected:
    virtual void Execute() = 0;

    template <class T>
    void Synchronize(void (T::*Method)())
    {
        T* self = static_cast<T*>(this);
        const auto call = [self, Method] { (self->*Method)(); };
        // A callable that holds one reference is kept inside the std::function: no allocation per call.
        SynchronizeCall([&call] { call(); });
    }

    TWakeEvent& WakeEvent() { return FWake; }

private:
    void AfterConstruction();
    void Run();

    bool FCreateSuspended;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::exception_ptr FFatalException;
    TWakeEvent FWake;
    std::thread FThread;
};
