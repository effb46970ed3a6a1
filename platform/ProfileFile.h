#pragma once
#include <QByteArray>
#include "platform/UnicodeString.h"

// Our profile-file (INI) reader, behaving like the Windows one for what the system relies on:
// - lines end at LF, CRLF or CR; blanks (space, tab) around lines, names and values are trimmed;
// - a line whose first non-blank is ";" is a comment;
// - "[name]" opens a section (a missing "]" lets the name run to the line's end);
// - section and key names match without regard to letter case;
// - only the first section with the name is searched, and in it the first key with the name wins;
// - a line without "=" is no key; a value in matching double or single quotes loses one pair;
// - the bytes are 8-bit text in the ANSI code page; a file starting with a UTF-8 or UTF-16LE
//   byte order mark is read as that encoding instead;
// - a zero byte is an ordinary character, and values are not cut at any length.
// A key that is not found, or a file that cannot be read as a regular file of at most 256 MiB,
// gives Default.

// Path is a file-system path: "/" separates directories, and a backslash is an ordinary character.
UnicodeString ReadProfileString(const UnicodeString& Path, const UnicodeString& Section,
                                const UnicodeString& Key, const UnicodeString& Default);

// The same reading applied to a file's contents already in memory.
UnicodeString ReadProfileStringFromBytes(const QByteArray& Contents, const UnicodeString& Section,
                                         const UnicodeString& Key, const UnicodeString& Default);
