// The settings-file reader on arbitrary bytes, against a plain line-by-line model of its rules.
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>
#include <cstdlib>
#include <optional>
#include "platform/ProfileFile.h"

namespace {
// Each byte becomes one UTF-16 unit: bytes 0x80 to 0x9F go through Row80 and every other byte
// keeps its value, so zero bytes stay and the text is as long as the input.
QString DecodeAnsi(const QByteArray& Bytes)
{
    static const char16_t Row80[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString Text;
    for (char C : Bytes) {
        const unsigned char B = static_cast<unsigned char>(C);
        Text.append(QChar(B >= 0x80 && B < 0xA0 ? Row80[B - 0x80] : char16_t(B)));
    }
    return Text;
}

// A byte order mark after the first stays in the text as U+FEFF.
QString DecodeUtf8(const QByteArray& Bytes)
{
    QStringDecoder Utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return Utf8(Bytes);
}

QString DecodeFile(const QByteArray& Bytes)
{
    // After FF FE the rest is read as 16-bit units in the host's byte order; an odd last byte is
    // dropped, so 7 bytes give 2 units.
    if (Bytes.startsWith("\xFF\xFE")) {
        // Through UTF-8 as the reader does, so unpaired surrogates become U+FFFD alike.
        const QStringView Units(reinterpret_cast<const char16_t*>(Bytes.constData() + 2), (Bytes.size() - 2) / 2);
        return DecodeUtf8(Units.toUtf8());
    }
    // Without either mark the whole input, mark bytes included, is read as ANSI.
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return DecodeUtf8(Bytes.mid(3));
    return DecodeAnsi(Bytes);
}

QString TrimSpaceAndTab(QString S)
{
    while (!S.isEmpty() && (S.front() == u' ' || S.front() == u'\t'))
        S.remove(0, 1);
    while (!S.isEmpty() && (S.back() == u' ' || S.back() == u'\t'))
        S.chop(1);
    return S;
}

bool SameName(const QString& A, const QString& B)
{
    return A.toCaseFolded() == B.toCaseFolded();
}

std::optional<QString> ModelRead(const QByteArray& Bytes, const QString& Section, const QString& Key)
{
    QString Text = DecodeFile(Bytes);
    // CR LF is replaced first so the pair makes one break, not two.
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Before lasts until a matching header, Inside until the next header, and After for the rest,
    // so only the first matching section is searched.
    enum { Before, Inside, After } Where = Before;
    for (const QString& Raw : Text.split(u'\n')) {
        const QString Line = TrimSpaceAndTab(Raw);
        if (Line.isEmpty() || Line.startsWith(u';'))
            continue;
        if (Line.startsWith(u'[')) {
            if (Where == Inside)
                Where = After;
            if (Where == Before)
                Where = SameName(TrimSpaceAndTab(Line.mid(1).section(u']', 0, 0)), Section) ? Inside : Before;
            continue;
        }
        if (Where != Inside || !Line.contains(u'='))
            continue;
        if (!SameName(TrimSpaceAndTab(Line.section(u'=', 0, 0)), Key))
            continue;
        // Everything after the first '=' is the value: "a=b=c" gives "b=c".
        QString Value = TrimSpaceAndTab(Line.section(u'=', 1));
        // One pair of equal quotes is removed; "'x" or "\"x'" stays as it is.
        if (Value.size() >= 2 && (Value.front() == u'"' || Value.front() == u'\'') && Value.back() == Value.front())
            Value = Value.mid(1, Value.size() - 2);
        // The first matching key in the section wins.
        return Value;
    }
    return std::nullopt;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    const QString Missing = QStringLiteral("\x01missing");
    for (const QString& Key : {QStringLiteral("Com Port"), QStringLiteral("Baud Rate")}) {
        // Both sides fall back to Missing, so a key found by one side only shows up as a
        // difference.
        const QString Got = ReadProfileStringFromBytes(Bytes, QStringLiteral("Config"), Key, Missing);
        const QString Expected = ModelRead(Bytes, QStringLiteral("Config"), Key).value_or(Missing);
        if (Got != Expected)
            std::abort();
    }
    return 0;
}
