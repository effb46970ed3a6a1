/*
 * Runs Execute on a std::thread of its own and keeps any exception that escapes it. Terminate
 * raises a flag and signals the wake event. Run sets the finished flag last. WaitFor polls that
 * flag, serving synchronous calls when on the main thread, so a worker blocked in Synchronize can
 * still finish.
 */
#include "platform/Thread.h"
#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <system_error>
#include "platform/Exception.h"

TThread::TThread(bool CreateSuspended) : FCreateSuspended(CreateSuspended) {}

TThread::~TThread()
{
    if (FThread.joinable()) {
        Terminate();
        // Waiting first serves the worker's pending synchronous calls, which a bare join would
        // leave blocked for ever.
        WaitFor();
        FThread.join();
    }
}

void TThread::AfterConstruction()
{
    if (!FCreateSuspended)
        Start();
}

void TThread::Start()
{
    if (FThread.joinable())
        return;
    try {
        FThread = std::thread([this] { Run(); });
    } catch (const std::system_error& e) {
        throw Exception(QStringLiteral("Thread creation error: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

void TThread::Run()
{
    try {
        Execute();
    } catch (...) {
        FFatalException = std::current_exception();
    }
    // No call of this thread follows: a main thread waiting for one goes back to its loop.
    EndCallBurst();
    FFinished.store(true);
    // Wakes a WaitFor on the main thread that sleeps between serving calls.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
}

void TThread::Terminate()
{
    FTerminated.store(true);
    Wake();
}

void TThread::WaitFor()
{
    if (!FThread.joinable())
        return;
    QCoreApplication* app = QCoreApplication::instance();
    const bool onMain = app && QThread::currentThread() == app->thread();
    while (!FFinished.load()) {
        if (onMain)
            ServeSynchronizeCalls();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::exception_ptr TThread::FatalException() const
{
    // The pointer is handed out only once Run has finished, so it is never read while Run may
    // still be writing it.
    return FFinished.load() ? FFatalException : nullptr;
}
