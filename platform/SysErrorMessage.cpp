#include "platform/SysErrorMessage.h"

#include <cstring>

UnicodeString TrimMessageEnd(const UnicodeString& text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1].unicode() <= 0x20 || text[end - 1] == u'.'))
        --end;
    return text.left(end);
}

UnicodeString SysErrorMessage(int ErrorCode)
{
    char buffer[256];
    // GNU strerror_r: thread-safe, returns the text (possibly a static string rather than buffer).
    const char* text = strerror_r(ErrorCode, buffer, sizeof buffer);
    return TrimMessageEnd(QString::fromLocal8Bit(text));
}
