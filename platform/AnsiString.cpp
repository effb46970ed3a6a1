#include "platform/AnsiString.h"
#include <cstring>
#include "platform/AnsiCodePage.h"

AnsiString::AnsiString() = default;

AnsiString::AnsiString(const char* ZeroTerminated)
    : FBytes(ZeroTerminated ? QByteArray(ZeroTerminated, qsizetype(std::strlen(ZeroTerminated))) : QByteArray())
{
}

AnsiString::AnsiString(const char* Bytes, int Count)
    : FBytes(Bytes && Count > 0 ? QByteArray(Bytes, Count) : QByteArray())
{
}

int AnsiString::Length() const
{
    return int(FBytes.size());
}

const char* AnsiString::c_str() const
{
    return FBytes.constData();
}

char& AnsiString::operator[](int Index)
{
    if (Index < 0 || Index >= Length())
        throw ERangeError(QStringLiteral("AnsiString index %1 out of range 0 to %2").arg(Index).arg(Length() - 1));
    return FBytes.data()[Index];
}

UnicodeString AnsiString::ToUnicode() const
{
    return AnsiToUnicode(FBytes.constData(), Length());
}

AnsiString::operator UnicodeString() const
{
    return ToUnicode();
}
