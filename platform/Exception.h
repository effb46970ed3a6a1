#pragma once
#include "platform/UnicodeString.h"

// The platform's base exception class: a message and nothing else.
class Exception {
public:
    explicit Exception(const UnicodeString& Msg) : FMessage(Msg) {}
    virtual ~Exception() = default;
    UnicodeString Message() const { return FMessage; }

private:
    UnicodeString FMessage;
};

// An operation that the object's state does not allow (e.g. focusing a hidden control).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};
