#pragma once
#include <QByteArray>
#include "platform/UnicodeString.h"

// 8-bit text in the system's ANSI code page.
class AnsiString {
public:
    // The text ends at the first zero byte; a null pointer gives the empty text.
    AnsiString(const char* ZeroTerminated);

    // Converts every byte through the ANSI code page.
    UnicodeString ToUnicode() const;

private:
    QByteArray FBytes;
};
