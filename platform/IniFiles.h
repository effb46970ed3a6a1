#pragma once
#include "platform/Classes.h"
#include "platform/UnicodeString.h"

// Read-only access to a settings file through the profile-file reader. Nothing is ever written.
class TIniFile : public TObject {
public:
    // Only records the path; a missing file is no error.
    explicit TIniFile(const UnicodeString& FileName);
    ~TIniFile() override;

    UnicodeString ReadString(const UnicodeString& Section, const UnicodeString& Ident,
                             const UnicodeString& Default) const;
    // The key's text (the empty text when there is none) converted with StrToIntDef.
    int ReadInteger(const UnicodeString& Section, const UnicodeString& Ident, int Default) const;

private:
    UnicodeString FFileName;
};
