#pragma once
#include <functional>
#include "platform/Classes.h"

// No exception may cross Qt's event dispatch: every event handler of the system runs
// through DispatchEvent, which hands an escaping exception to the application's handler
// (shown to the operator, and the loop goes on).
using TEventExceptionHandler = std::function<void(TObject* Sender)>;
void SetEventExceptionHandler(TEventExceptionHandler Handler);
void HandleEventException(TObject* Sender);   // call inside a catch block

template <class Handler, class... Args>
void DispatchEvent(TObject* Sender, const Handler& handler, Args&&... args)
{
    if (!handler)
        return;
    try {
        handler(Sender, std::forward<Args>(args)...);
    } catch (...) {
        HandleEventException(Sender);
    }
}
