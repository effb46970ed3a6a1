/*
 * Holds one process-wide exception handler for event dispatch and falls back to a Qt warning when
 * none is set.
 */
#include "platform/EventDispatch.h"
#include <QDebug>

namespace {
TEventExceptionHandler& CurrentHandler()
{
    // Empty until SetEventExceptionHandler is first called.
    static TEventExceptionHandler handler;
    return handler;
}
} // namespace

void SetEventExceptionHandler(TEventExceptionHandler Handler) { CurrentHandler() = std::move(Handler); }

void HandleEventException(TObject* Sender)
{
    if (CurrentHandler())
        CurrentHandler()(Sender);
    else
        qWarning("An event handler raised an exception and no application handles it");
}
