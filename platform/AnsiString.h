#pragma once
#include <QByteArray>
#include "platform/Exception.h"
#include "platform/UnicodeString.h"

// An index outside the text.
class ERangeError : public Exception {
public:
    using Exception::Exception;
};

// 8-bit text in the system's ANSI code page. It may hold zero bytes when built from a count.
class AnsiString {
public:
    AnsiString();
    // The text ends at the first zero byte; a null pointer gives the empty text.
    AnsiString(const char* ZeroTerminated);
    // Exactly Count bytes, zero bytes included; a null pointer or a count below 1 gives the empty text.
    AnsiString(const char* Bytes, int Count);

    int Length() const;
    // Always zero-terminated, also when the text is empty.
    const char* c_str() const;
    // 0-based, unlike the platform's 1-based strings; raises ERangeError outside 0 to Length() - 1.
    char& operator[](int Index);

    // Converts all Length() bytes through the ANSI code page.
    UnicodeString ToUnicode() const;
    operator UnicodeString() const;

private:
    QByteArray FBytes;
};
