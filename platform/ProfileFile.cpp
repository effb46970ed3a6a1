/*
 * Reads one value from an INI-style profile. ReadProfileString loads the whole file through
 * ReadRegularFile, and ReadProfileStringFromBytes picks the encoding from a byte order mark.
 * FindValue then scans the bytes line by line. UTF-16 text is first turned into UTF-8, so the
 * scanner only ever walks 8-bit bytes, and only section names, key names and the found value are
 * decoded. A missing file, section or key yields Default.
 */
#include "platform/ProfileFile.h"
#include <QFile>
#include <QStringDecoder>
#include <QStringView>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/AnsiCodePage.h"

namespace {
enum class TextEncoding { Ansi, Utf8 };

// A stretch of the file's bytes; the reader never copies a line, only the names and the value it decodes.
struct ByteSpan {
    const char* Data;
    qsizetype Size;

    bool Empty() const { return Size == 0; }
    // Mid does no bounds check, so callers keep From + Count within Size.
    ByteSpan Mid(qsizetype From, qsizetype Count) const { return {Data + From, Count}; }
    qsizetype IndexOf(char C) const
    {
        // memchr runs only on a non-empty span.
        const void* Found = Size > 0 ? std::memchr(Data, C, size_t(Size)) : nullptr;
        return Found ? static_cast<const char*>(Found) - Data : -1;
    }
};

bool IsBlank(char C)
{
    return C == ' ' || C == '\t';
}

ByteSpan TrimBlanks(ByteSpan S)
{
    while (S.Size > 0 && IsBlank(S.Data[0])) {
        ++S.Data;
        --S.Size;
    }
    while (S.Size > 0 && IsBlank(S.Data[S.Size - 1]))
        --S.Size;
    return S;
}

ByteSpan StripOnePairOfQuotes(ByteSpan S)
{
    // Only one matching pair is removed, and blanks inside the quotes stay: "'x'" in double quotes
    // gives 'x'.
    if (S.Size >= 2 && (S.Data[0] == '"' || S.Data[0] == '\'') && S.Data[S.Size - 1] == S.Data[0])
        return S.Mid(1, S.Size - 2);
    return S;
}

UnicodeString Decode(ByteSpan S, TextEncoding Encoding)
{
    if (Encoding == TextEncoding::Utf8) {
        // Keeps a U+FEFF at the start as a character: QString::fromUtf8 would drop it silently.
        QStringDecoder Utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return Utf8(QByteArrayView(S.Data, S.Size));
    }
    // A line longer than an int can count is never a name or value we look for.
    if (S.Size > qsizetype(INT_MAX))
        return UnicodeString();
    return AnsiToUnicode(S.Data, int(S.Size));
}

bool NameMatches(ByteSpan Name, const UnicodeString& Wanted, TextEncoding Encoding)
{
    // Names are decoded before comparing, so case is ignored beyond ASCII as well.
    return Decode(Name, Encoding).compare(Wanted, Qt::CaseInsensitive) == 0;
}

std::optional<UnicodeString> FindValue(ByteSpan Text, TextEncoding Encoding, const UnicodeString& Section,
                                       const UnicodeString& Key)
{
    bool InWantedSection = false;
    qsizetype Pos = 0;
    while (Pos < Text.Size) {
        qsizetype End = Pos;
        while (End < Text.Size && Text.Data[End] != '\n' && Text.Data[End] != '\r')
            ++End;
        const ByteSpan Line = TrimBlanks(Text.Mid(Pos, End - Pos));
        Pos = End;
        if (Pos < Text.Size)
            Pos += (Text.Data[Pos] == '\r' && Pos + 1 < Text.Size && Text.Data[Pos + 1] == '\n') ? 2 : 1;

        // Only ';' starts a comment.
        if (Line.Empty() || Line.Data[0] == ';')
            continue;
        if (Line.Data[0] == '[') {
            if (InWantedSection)
                return std::nullopt; // Only the first section of that name is searched.
            const ByteSpan AfterBracket = Line.Mid(1, Line.Size - 1);
            const qsizetype Close = AfterBracket.IndexOf(']');
            // The name runs up to the first ']' and is trimmed, so "[ Main ] x" gives Main; with
            // no ']', the rest of the line is taken.
            const ByteSpan Name = TrimBlanks(Close < 0 ? AfterBracket : AfterBracket.Mid(0, Close));
            InWantedSection = NameMatches(Name, Section, Encoding);
            continue;
        }
        if (!InWantedSection)
            continue;
        // The key ends at the first '=', so "a=b=c" gives the value "b=c"; the first matching key
        // in the section wins.
        const qsizetype Equals = Line.IndexOf('=');
        if (Equals < 0)
            continue;
        if (!NameMatches(TrimBlanks(Line.Mid(0, Equals)), Key, Encoding))
            continue;
        const ByteSpan Value = TrimBlanks(Line.Mid(Equals + 1, Line.Size - Equals - 1));
        // An empty value returns an empty string, not the default.
        return Decode(StripOnePairOfQuotes(Value), Encoding);
    }
    return std::nullopt;
}

// Far beyond any settings file; a larger one is refused rather than read into memory.
constexpr off_t MaxFileSize = off_t(256) * 1024 * 1024;

std::optional<QByteArray> ReadRegularFile(const UnicodeString& Path)
{
    if (Path.isEmpty())
        return std::nullopt;
    // Not blocking: a FIFO in the file's place must not hang the reader; it is refused below.
    const int Fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (Fd < 0)
        return std::nullopt;
    struct stat Info {};
    // Anything other than a regular file, or a file over 256 MiB, is refused.
    if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode) || Info.st_size > MaxFileSize) {
        ::close(Fd);
        return std::nullopt;
    }
    QByteArray Contents(qsizetype(Info.st_size), Qt::Uninitialized);
    qsizetype Done = 0;
    while (Done < Contents.size()) {
        const ssize_t Got = ::read(Fd, Contents.data() + Done, size_t(Contents.size() - Done));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0) {
            ::close(Fd);
            return std::nullopt;
        }
        if (Got == 0)
            break; // Shrunk while we read: keep what there was.
        Done += Got;
    }
    ::close(Fd);
    // The buffer is sized from fstat; a file that shrank is cut to what was read, and a file that
    // grew is read only up to its old size.
    Contents.truncate(Done);
    return Contents;
}
} // namespace

UnicodeString ReadProfileStringFromBytes(const QByteArray& Contents, const UnicodeString& Section,
                                         const UnicodeString& Key, const UnicodeString& Default)
{
    std::optional<UnicodeString> Value;
    if (Contents.startsWith("\xFF\xFE")) {
        // The FF FE mark is followed by 16-bit units, and an odd last byte is dropped; converting
        // to UTF-8 lets FindValue scan bytes.
        const QByteArray Utf8 = QStringView(reinterpret_cast<const char16_t*>(Contents.constData() + 2),
                                            (Contents.size() - 2) / 2)
                                    .toUtf8();
        Value = FindValue({Utf8.constData(), Utf8.size()}, TextEncoding::Utf8, Section, Key);
    } else if (Contents.startsWith("\xEF\xBB\xBF")) {
        Value = FindValue({Contents.constData() + 3, Contents.size() - 3}, TextEncoding::Utf8, Section, Key);
    } else {
        // With no byte order mark, the bytes are taken in the ANSI code page.
        Value = FindValue({Contents.constData(), Contents.size()}, TextEncoding::Ansi, Section, Key);
    }
    return Value ? *Value : Default;
}

UnicodeString ReadProfileString(const UnicodeString& Path, const UnicodeString& Section,
                                const UnicodeString& Key, const UnicodeString& Default)
{
    const std::optional<QByteArray> Contents = ReadRegularFile(Path);
    if (!Contents)
        return Default;
    return ReadProfileStringFromBytes(*Contents, Section, Key, Default);
}
