/*
 * Tests the reader of the INI-style settings file and the current-directory lookup that start-up
 * uses to find that file. ReadSettings opens the file with TIniFile and reads the port and rate
 * from section Config, with defaults of 1 and 9600. The SettingsFile fixture writes raw bytes into
 * a temporary directory, so each case checks the parsing rules against exact file contents.
 * ReadProfileStringFromBytes is tested directly on bytes for string values. The other tests cover
 * missing, unreadable, FIFO and very large files, and a working directory that is very long or
 * removed.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/CurrentDir.h"
#include "platform/IniFiles.h"
#include "platform/ProfileFile.h"
#include "tests/support/QtPrinters.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Bytes from a literal that may hold zero bytes.
template <size_t N>
QByteArray Bytes(const char (&Literal)[N])
{
    // N counts the literal's terminating zero, so N - 1 drops only that byte and keeps embedded
    // zeros: Bytes("a\0b") has N = 4 and gives 3 bytes.
    return QByteArray(Literal, qsizetype(N - 1));
}

struct Settings {
    int ComPort;
    int BaudRate;
    // Defaulted equality and the stream operator below let EXPECT_EQ compare and print whole
    // settings.
    bool operator==(const Settings&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const Settings& S)
{
    return Out << "{Com Port " << S.ComPort << ", Baud Rate " << S.BaudRate << '}';
}

Settings ReadSettings(const UnicodeString& IniPath)
{
    const TIniFile Ini(IniPath);
    // A missing or invalid key falls back to port 1 and rate 9600, the same values as Defaults.
    return {Ini.ReadInteger("Config", "Com Port", 1), Ini.ReadInteger("Config", "Baud Rate", 9600)};
}

// A working directory with a Halverine.ini in it, named the way start-up names it.
class SettingsFile : public ::testing::Test {
protected:
    // Every path below depends on the temporary directory, so the test stops here if it could not
    // be made.
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }

    // Both functions name the same file: this one as a QString for Qt and POSIX calls, the next as
    // the UnicodeString that the reader takes.
    QString PosixPath() const { return Dir.filePath("Halverine.ini"); }
    UnicodeString SettingsPath() const { return Dir.path() + "/Halverine.ini"; }

    void Write(const QByteArray& Contents) const
    {
        // WriteOnly truncates, so each call replaces the whole file, which lets the case loop
        // reuse one file.
        QFile File(PosixPath());
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        ASSERT_EQ(File.write(Contents), Contents.size());
    }

    Settings Read() const { return ReadSettings(SettingsPath()); }

    QTemporaryDir Dir;
};

const Settings Defaults{1, 9600};

QByteArray Utf16LeWithBom(const UnicodeString& Text)
{
    // Writes the byte order mark, then each UTF-16 code unit with its low byte first.
    QByteArray Out("\xFF\xFE");
    for (QChar C : Text) {
        Out.append(char(C.unicode() & 0xFF));
        Out.append(char(C.unicode() >> 8));
    }
    return Out;
}
} // namespace

TEST_F(SettingsFile, MissingFileGivesTheDefaults)
{
    EXPECT_EQ(Read(), Defaults);
}

TEST_F(SettingsFile, ReadsPortAndRateAsTheReaderRulesSay)
{
    // Names match without regard to case or surrounding blanks. A value is taken whole, inline ';'
    // text included, and one matching pair of quotes is removed. Only the first Config section and
    // the first occurrence of a key count, even when that value is no number. Numbers accept 0x
    // and $ hexadecimal and signs, and leading zeros read as decimal, so 010 gives 10.
    const struct {
        const char* What;
        QByteArray Contents;
        Settings Expected;
    } Cases[] = {
        {"plain", "[Config]\nCom Port=3\nBaud Rate=1200\n", {3, 1200}},
        {"letter case of section and keys", "[config]\ncom port=3\nBAUD RATE=1200\n", {3, 1200}},
        {"blanks around everything", "  [ Config ]  \n  Com Port  =  3  \n\tBaud Rate\t=\t1200\t\n", {3, 1200}},
        {"no final line end", "[Config]\nCom Port=3\nBaud Rate=1200", {3, 1200}},
        {"CRLF", "[Config]\r\nCom Port=3\r\nBaud Rate=1200\r\n", {3, 1200}},
        {"CR only", "[Config]\rCom Port=3\rBaud Rate=1200\r", {3, 1200}},
        {"mixed line ends and empty lines", "\r\n\r[Config]\n\r\nCom Port=3\r\r\nBaud Rate=1200", {3, 1200}},
        {"comments", "; Com Port=5\n[Config]\n;Com Port=5\n  ; Baud Rate=2400\nCom Port=3\n", {3, 9600}},
        {"inline comment is part of the value", "[Config]\nCom Port=3 ; main port\n", Defaults},
        {"keys under another section", "[Other]\nCom Port=3\nBaud Rate=1200\n", Defaults},
        {"keys before any section", "Com Port=3\nBaud Rate=1200\n[Config]\n", Defaults},
        {"keys after the section ended", "[Config]\n[Other]\nCom Port=3\n", Defaults},
        {"only the rate", "[Config]\nBaud Rate=4800\n", {1, 4800}},
        {"only the port", "[Other]\nBaud Rate=1200\n[Config]\nCom Port=20\n", {20, 9600}},
        {"double and single quotes", "[Config]\nCom Port=\"3\"\nBaud Rate='1200'\n", {3, 1200}},
        {"unmatched quotes stay", "[Config]\nCom Port=\"3'\nBaud Rate=\"1200\n", Defaults},
        {"first key wins", "[Config]\nCom Port=3\nCom Port=4\nBaud Rate=1200\nBaud Rate=2400\n", {3, 1200}},
        {"first key wins even when invalid", "[Config]\nCom Port=three\nCom Port=4\n", Defaults},
        {"only the first Config section is searched",
         "[Config]\nCom Port=3\n[Config]\nCom Port=4\nBaud Rate=1200\n", {3, 9600}},
        {"empty values", "[Config]\nCom Port=\nBaud Rate=\n", Defaults},
        {"a line without = is no key", "[Config]\nCom Port 3\nBaud Rate\nBaud Rate=1200\n", {1, 1200}},
        {"= in the value", "[Config]\nCom Port==3\n", Defaults},
        {"hexadecimal and leading zeros", "[Config]\nCom Port=0x0A\nBaud Rate=$12C0\n", {10, 4800}},
        {"dollar and octal-looking", "[Config]\nCom Port=$A\nBaud Rate=010\n", {10, 10}},
        {"negative and zero", "[Config]\nCom Port=-1\nBaud Rate=0\n", {-1, 0}},
        {"not numbers", "[Config]\nCom Port=seven\nBaud Rate=96OO\n", Defaults},
        {"written fast", "[Config]\nBaud Rate=fast\n", Defaults},
        {"unterminated section name", "[Config\nCom Port=3\n", {3, 9600}},
        {"text after the bracket", "[Config] main\nCom Port=3\n", {3, 9600}},
        {"similar section name", "[Config2]\nCom Port=3\n[Conf]\nBaud Rate=1200\n", Defaults},
        {"binary junk around the section",
         Bytes("\0\xFF\x80[\x01\r\0=\0\n\xFE\xFF\0\n[Config]\nCom Port=3\n\0\xC3\x28=\x9D\nBaud Rate=1200\n\0\0\0"),
         {3, 1200}},
        {"zero byte inside a key name", Bytes("[Config]\nCom\0Port=3\n"), Defaults},
        {"zero byte inside a value", Bytes("[Config]\nCom Port=3\0\n"), Defaults},
        {"zero byte inside the section name", Bytes("[Con\0fig]\nCom Port=3\n"), Defaults},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF[Config]\nCom Port=3\nBaud Rate=1200\n", {3, 1200}},
        {"UTF-16LE byte order mark", Utf16LeWithBom(u"[Config]\r\nCom Port=3\r\nBaud Rate=1200\r\n"_s), {3, 1200}},
        {"UTF-16LE with an odd final byte", Utf16LeWithBom(u"[Config]\nCom Port=3\n"_s) + "\x01", {3, 9600}},
        {"empty file", "", Defaults},
    };
    // Line ends may be LF, CR or CRLF in any mix. A UTF-8 or UTF-16LE byte order mark is honoured,
    // and zero bytes break the name or value they sit in. An unterminated section name, or text
    // after the bracket, still opens the section.
    for (const auto& Case : Cases) {
        Write(Case.Contents);
        EXPECT_EQ(Read(), Case.Expected) << Case.What;
    }
}

TEST(ProfileReader, ReadStringGivesTheValueText)
{
    // Sections and keys are requested in lowercase against capitals in the file, so each case also
    // checks case-insensitive matching. Blanks around a value go and those inside it stay. An
    // empty value comes back as empty, not as the default. Without a UTF-8 mark, bytes go through
    // the ANSI code page.
    const struct {
        const char* What;
        QByteArray Contents;
        UnicodeString Section, Key, Expected;
    } Cases[] = {
        {"blanks inside the value stay", "[S]\nK =  a  b  \n", u"s"_s, u"k"_s, u"a  b"_s},
        {"one pair of quotes goes", "[S]\nK=\"'x'\"\n", u"s"_s, u"k"_s, u"'x'"_s},
        {"empty quotes", "[S]\nK=\"\"\n", u"s"_s, u"k"_s, u""_s},
        {"a lone quote stays", "[S]\nK=\"\n", u"s"_s, u"k"_s, u"\""_s},
        {"blanks inside quotes stay", "[S]\nK=' x '\n", u"s"_s, u"k"_s, u" x "_s},
        {"an empty value is no default", "[S]\nK=\n", u"s"_s, u"k"_s, u""_s},
        {"through the ANSI code page", "[S]\nK=\x80\x9D\xE9\n", u"s"_s, u"k"_s, u"\u20AC\u009D\u00E9"_s},
        {"non-ASCII names match without regard to case", "[\xC4\xD6]\n\xC9=1\n", u"\u00E4\u00F6"_s, u"\u00E9"_s,
         u"1"_s},
        {"missing key", "[S]\nOther=1\n", u"s"_s, u"k"_s, u"default"_s},
        {"UTF-8 value", "\xEF\xBB\xBF[S]\nK=\xE2\x82\xAC\n", u"s"_s, u"k"_s, u"\u20AC"_s},
        {"UTF-8 sequence cut by the line end", "\xEF\xBB\xBF[S]\nK=\xE2\nL=1\n", u"s"_s, u"k"_s, u"\uFFFD"_s},
        {"a second byte order mark is part of the line", "\xEF\xBB\xBF\xEF\xBB\xBF[S]\nK=1\n", u"s"_s, u"k"_s,
         u"default"_s},
        {"a byte order mark before a key name is part of it", "\xEF\xBB\xBF[S]\n\xEF\xBB\xBFK=1\n", u"s"_s, u"k"_s,
         u"default"_s},
    };
    // Only a byte order mark at the very start is taken as one; a second mark, or one before a key
    // name, stays in the text, so the name no longer matches and the default comes back.
    for (const auto& Case : Cases)
        EXPECT_EQ(ReadProfileStringFromBytes(Case.Contents, Case.Section, Case.Key, "default"), Case.Expected)
            << Case.What;
}

TEST_F(SettingsFile, UnreadableFileGivesTheDefaults)
{
    // A directory under the file's name acts like a missing file, both for numbers and for
    // ReadString.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("Halverine.ini"));
    EXPECT_EQ(Read(), Defaults);
    EXPECT_EQ(TIniFile(SettingsPath()).ReadString("Config", "Com Port", "none"), "none");
}

TEST_F(SettingsFile, FileWithoutReadPermissionGivesTheDefaults)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their permissions";
    Write("[Config]\nCom Port=3\n");
    // Mode 0 removes every permission, so the open fails for a user who is not root.
    ASSERT_EQ(::chmod(QFile::encodeName(PosixPath()).constData(), 0), 0);
    EXPECT_EQ(Read(), Defaults);
}

TEST_F(SettingsFile, FifoInPlaceOfTheFileIsRefusedWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(PosixPath()).constData(), 0600), 0);
    EXPECT_EQ(Read(), Defaults); // opening it for reading would block until a writer came
}

TEST_F(SettingsFile, ReadingWritesNothing)
{
    {
        // Reading through a TIniFile on a missing path, and letting it go out of scope, must not
        // create the file.
        TIniFile Missing(SettingsPath());
        EXPECT_EQ(Missing.ReadInteger("Config", "Com Port", 1), 1);
    }
    EXPECT_FALSE(QFile::exists(PosixPath()));

    const QByteArray Contents = "[Config]\nBaud Rate=1200\n";
    Write(Contents);
    EXPECT_EQ(Read(), (Settings{1, 1200}));
    QFile File(PosixPath());
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    // After reading, the bytes on disk must be exactly the ones written.
    EXPECT_EQ(File.readAll(), Contents);
}

TEST_F(SettingsFile, StartUpPathIsTheWorkingDirectory)
{
    Write("[Config]\nCom Port=7\nBaud Rate=2400\n");
    const QString Previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    // GetCurrentDir must give the canonical path of the working directory.
    EXPECT_EQ(GetCurrentDir(), QDir(Dir.path()).canonicalPath());
    EXPECT_EQ(ReadSettings(GetCurrentDir() + "/Halverine.ini"), (Settings{7, 2400}));

    QTemporaryDir Elsewhere;
    ASSERT_TRUE(QDir::setCurrent(Elsewhere.path()));
    // In a directory without the file, the same start-up path gives the defaults.
    EXPECT_EQ(ReadSettings(GetCurrentDir() + "/Halverine.ini"), Defaults);
    QDir::setCurrent(Previous);
}

TEST_F(SettingsFile, TenMegabyteFileIsReadToItsEnd)
{
    QByteArray Contents;
    Contents.reserve(10 * 1024 * 1024 + 64);
    // A fixed seed makes the random first half the same on every run.
    std::mt19937 Random(20240601);
    // Binary bytes, then many short sections and keys that do not match.
    while (Contents.size() < 5 * 1024 * 1024)
        Contents.append(char(Random() & 0xFF));
    int N = 0;
    while (Contents.size() < 10 * 1024 * 1024) {
        // Many sections other than Config, each with a Com Port key, must be passed over until the
        // last section, which is the only one that matches.
        Contents.append("\n[Section" + QByteArray::number(N) + "]\nCom Port=" + QByteArray::number(N) + "\r\n");
        ++N;
    }
    Contents.append("\n[Config]\nCom Port=3\nBaud Rate=1200\n");
    Write(Contents);
    EXPECT_EQ(Read(), (Settings{3, 1200}));
}

TEST_F(SettingsFile, MegabyteLinesAreReadWhole)
{
    const qsizetype Megabyte = 1024 * 1024;
    QByteArray Contents = "[Config]\n";
    Contents += "Noise=" + QByteArray(Megabyte, 'a') + "\n";
    Contents += QByteArray(Megabyte, 'k') + "\n"; // a key name without "="
    // A megabyte of blanks before the value, and a megabyte of leading zeros inside quotes, must
    // still give 3 and 1200.
    Contents += "Com Port=" + QByteArray(Megabyte, ' ') + "3\n";
    Contents += "Baud Rate=\"" + QByteArray(Megabyte, '0') + "1200\"\n";
    Write(Contents);
    EXPECT_EQ(Read(), (Settings{3, 1200}));

    // A million nines cannot fit in an int, so the value is invalid and the default comes back.
    Write("[Config]\nCom Port=" + QByteArray(Megabyte, '9') + "\n");
    EXPECT_EQ(Read(), Defaults);
}

TEST(CurrentDir, PathLongerThanPathMaxIsWhole)
{
    QTemporaryDir Base;
    ASSERT_TRUE(Base.isValid());
    const QString Previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Base.path()));
    const std::string Component(200, 'd');
    QString Expected = QDir(Base.path()).canonicalPath();
    const int Depth = 30; // 30 x 201 characters: beyond PATH_MAX (4096)
    for (int I = 0; I < Depth; ++I) {
        ASSERT_EQ(::mkdir(Component.c_str(), 0700), 0);
        ASSERT_EQ(::chdir(Component.c_str()), 0);
        // Expected grows by one '/' and 200 characters per level, which adds 30 x 201 = 6030
        // characters beyond the base.
        Expected += '/' + QString::fromStdString(Component);
    }
    const UnicodeString Current = GetCurrentDir();
    // The result must be longer than 4096 characters, so a fixed PATH_MAX buffer could not have
    // held it.
    EXPECT_GT(Current.size(), 4096);
    EXPECT_EQ(Current, Expected);
    // Relative steps back up: the full path is too long for the removal calls.
    for (int I = 0; I < Depth; ++I) {
        ASSERT_EQ(::chdir(".."), 0);
        ASSERT_EQ(::rmdir(Component.c_str()), 0);
    }
    QDir::setCurrent(Previous);
}

TEST(CurrentDir, RemovedDirectoryIsNamedDot)
{
    QTemporaryDir Base;
    ASSERT_TRUE(Base.isValid());
    const QString Previous = QDir::currentPath();
    const QString Gone = Base.filePath("gone");
    ASSERT_TRUE(QDir().mkdir(Gone));
    ASSERT_TRUE(QDir::setCurrent(Gone));
    // The directory is removed while it is still current, so no path for it can be found any more.
    ASSERT_TRUE(QDir().rmdir(Gone));
    // GetCurrentDir then returns "." instead of failing.
    EXPECT_EQ(GetCurrentDir(), ".");
    // The settings path becomes relative to the removed directory, where no file exists, so the
    // defaults come back.
    EXPECT_EQ(ReadSettings(GetCurrentDir() + "/Halverine.ini"), Defaults);
    QDir::setCurrent(Previous);
}
