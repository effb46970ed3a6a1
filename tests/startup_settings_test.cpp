/*
 * Checks how start-up picks the serial port and baud rate from a settings file in the working
 * directory. It starts the terminal against a pseudo-terminal peer and then reads the form's
 * state. Each StartCase row gives the settings text and the expected port index, baud index and
 * rate, or says the open fails with one message box. A second test puts a competing settings file
 * beside the program to show that only the working directory's file is read.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include "tests/support/QtPrinters.h"
#include "tests/support/Terminal.h"

namespace {

struct StartCase {
    const char* name;
    const char* settings;      // nullptr: no settings file
    int selectedPort;          // SerialList's item index after start-up
    int selectedBaud;          // BaudRadio's item index
    int baud;                  // the form's Baud and the rate the line is opened at
    bool openFails;            // the open-failure box at start (port 0)
    // Prints only the case's name, so GoogleTest names a failing row instead of dumping it field
    // by field.
    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

class StartUp : public testing::TestWithParam<StartCase> {};

} // namespace

TEST_P(StartUp, SelectsPortAndBaudFromTheSettingsFile)
{
    const StartCase& c = GetParam();
    // The peer stands at the port the case selects, so the first open can be seen on it.
    const unsigned peerPort = c.selectedPort >= 0 ? unsigned(c.selectedPort + 1) : 1;
    TTerminal t(peerPort);
    if (c.settings)
        t.WriteSettings(c.settings);
    t.Start();
    TMainForm& f = t.Form();
    EXPECT_EQ(f.SerialList->ItemIndex(), c.selectedPort);
    EXPECT_EQ(f.BaudRadio->ItemIndex(), c.selectedBaud);
    EXPECT_EQ(f.Baud, c.baud);
    EXPECT_EQ(f.Command, 0);   // the start-up's own command 3 is never taken
    // Start-up also leaves the station state at its first values; 0x7B is '{', the character the
    // label shows.
    EXPECT_EQ(f.StaNum, 1);
    EXPECT_EQ(f.StaChar, 0x7B);
    EXPECT_EQ(f.LineNo, 0);
    EXPECT_EQ(f.LineBuf[0], 0);
    EXPECT_EQ(f.Label2->Caption(), "Character for Station is  {");
    ASSERT_NE(f.Serial, nullptr);
    if (c.openFails) {
        // A port that cannot be opened must show exactly one box.
        ASSERT_TRUE(WaitUntil([&] { return t.Boxes().size() == 1; }));
        EXPECT_EQ(t.Boxes()[0].Text, "Cannot open serial port: Error 2 No such file or directory");
    } else {
        ASSERT_TRUE(t.WaitForPortOpen());
        // The rate is read back from the peer's slave through the kernel, and it is polled rather
        // than read once.
        EXPECT_TRUE(WaitUntil([&] { return t.Peer().SlaveSpeed() == unsigned(c.baud); }))
            << t.Peer().SlaveSpeed();
        EXPECT_TRUE(t.Boxes().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUp,
    testing::Values(
        StartCase{"NoFile", nullptr, 0, 2, 9600, false},
        StartCase{"Port3At1200", "[Config]\nCom Port=3\nBaud Rate=1200\n", 2, 0, 1200, false},
        StartCase{"Port9", "[Config]\nCom Port=9\n", 8, 2, 9600, false},
        StartCase{"Port10", "[Config]\nCom Port=10\n", 9, 2, 9600, false},
        StartCase{"Port20", "[Config]\nCom Port=20\n", 19, 2, 9600, false},
        StartCase{"Baud2400", "[Config]\nBaud Rate=2400\n", 0, 1, 2400, false},
        StartCase{"Baud4800", "[Config]\nBaud Rate=4800\n", 0, 1, 4800, false},
        StartCase{"BaudEmpty", "[Config]\nBaud Rate=\n", 0, 2, 9600, false},
        StartCase{"BaudWord", "[Config]\nBaud Rate=fast\n", 0, 2, 9600, false},
        StartCase{"BaudLetterO", "[Config]\nBaud Rate=96OO\n", 0, 2, 9600, false},
        StartCase{"PortHex", "[Config]\nCom Port=0x0A\n", 9, 2, 9600, false},
        StartCase{"PortDollar", "[Config]\nCom Port=$A\n", 9, 2, 9600, false},
        StartCase{"PortLeadingZero", "[Config]\nCom Port=010\n", 9, 2, 9600, false},
        StartCase{"Port0", "[Config]\nCom Port=0\n", -1, 2, 9600, true},
        StartCase{"PortMinus1", "[Config]\nCom Port=-1\n", -1, 2, 9600, true},
        StartCase{"Port21", "[Config]\nCom Port=21\n", -1, 2, 9600, true},
        StartCase{"OnlyBaud", "[Config]\nBaud Rate=1200\n", 0, 0, 1200, false},
        StartCase{"OtherSection", "[Other]\nCom Port=3\nBaud Rate=1200\n", 0, 2, 9600, false}),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

TEST(StartUp, ReadsTheSettingsOfTheWorkingDirectoryOnly)
{
    // A settings file beside the program is not read; the working directory's is.
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath("Halverine.ini");
    QFile beside(besideProgram);
    // The file is made only when none is there, and it is removed at the end only if this test
    // made it, so an existing file is never overwritten or deleted.
    const bool madeBeside = !beside.exists() && beside.open(QIODevice::WriteOnly);
    if (madeBeside) {
        beside.write("[Config]\nCom Port=7\nBaud Rate=1200\n");
        beside.close();
    }
    TTerminal t(2);
    // A lower-case section and key still select port 2 (index 1) with the baud at 9600. So the
    // names match regardless of case, and the 7 and 1200 in the file beside the program are not
    // taken.
    t.WriteSettings("[config]\ncom port=2\n");
    t.Start();
    EXPECT_EQ(t.Form().SerialList->ItemIndex(), 1);
    EXPECT_EQ(t.Form().Baud, 9600);
    EXPECT_TRUE(t.WaitForPortOpen());
    if (madeBeside)
        QFile::remove(besideProgram);
}
