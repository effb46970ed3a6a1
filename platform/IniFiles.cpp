/*
 * Reads settings from a file known only by its path. Integers are parsed from the string read.
 */
#include "platform/IniFiles.h"
#include "platform/ProfileFile.h"
#include "platform/StrToInt.h"

TIniFile::TIniFile(const UnicodeString& FileName) : FFileName(FileName) {}

TIniFile::~TIniFile() = default;

UnicodeString TIniFile::ReadString(const UnicodeString& Section, const UnicodeString& Ident,
                                   const UnicodeString& Default) const
{
    // Each call passes the stored path to the profile reader, and the object holds no other state.
    return ReadProfileString(FFileName, Section, Ident, Default);
}

int TIniFile::ReadInteger(const UnicodeString& Section, const UnicodeString& Ident, int Default) const
{
    return StrToIntDef(ReadString(Section, Ident, UnicodeString()), Default);
}
