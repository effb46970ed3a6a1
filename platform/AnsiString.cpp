/*
 * Keeps the bytes up to the first zero and converts them, one unit per byte.
 */
#include "platform/AnsiString.h"
#include <cstring>
#include "platform/AnsiCodePage.h"

AnsiString::AnsiString(const char* ZeroTerminated)
    : FBytes(ZeroTerminated ? QByteArray(ZeroTerminated, qsizetype(std::strlen(ZeroTerminated))) : QByteArray())
{
}

UnicodeString AnsiString::ToUnicode() const
{
    return AnsiToUnicode(FBytes.constData(), int(FBytes.size()));
}
