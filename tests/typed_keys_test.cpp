#include <gtest/gtest.h>
#include <QTest>
#include "tests/support/QtPrinters.h"
#include "tests/support/StationSim.h"
#include "tests/support/Terminal.h"

// Keys typed faster than the worker takes them: every one reaches the station, in order.
// A key typed while another is still pending goes after it; any other command replaces
// what is pending, as a command does. A typed character goes out as its byte in the code
// page that the display decodes with.
using namespace std::chrono_literals;

namespace {

const char* const Com1 = "[Config]\nCom Port=1\nBaud Rate=9600\n";

void StartOnCom1(TTerminal& t)
{
    t.WriteSettings(Com1);
    t.Start();
    ASSERT_TRUE(t.WaitForPortOpen());
    ASSERT_TRUE(WaitUntil([&] { return t.Form().Visible(); }));
}

} // namespace

TEST(TypedKeys, ARowTypedWhileTheWorkerIsHeldAllReachTheWireInOrder)
{
    TTerminal t;
    StartOnCom1(t);
    QString row;
    for (int i = 0; i < 50; ++i)
        row += QChar(u'!' + i);
    t.TypeInARow(row.left(1));
    ASSERT_TRUE(t.WorkerParked());   // woken by the first post, it waits for its take
    t.TypeInARow(row.mid(1));
    EXPECT_EQ(t.Form().KeyCount, 50);
    EXPECT_EQ(t.PeerReceives(50), row.toStdString());
    EXPECT_EQ(t.PeerReceives(1, 300ms), "") << "taken once, never again";
}

TEST(TypedKeys, KeysBeyondTheBoundAreDroppedAndTheRestGoOutInOrder)
{
    TTerminal t;
    StartOnCom1(t);
    std::string expected;
    WideChar key = 'a';
    t.Form().DisplayKeyPress(nullptr, key);
    ASSERT_TRUE(t.WorkerParked());
    expected += 'a';
    for (int i = 1; i < TMainForm::KeyBufSize + 100; ++i) {
        key = WideChar(u'a' + i % 26);
        t.Form().DisplayKeyPress(nullptr, key);
        if (i < TMainForm::KeyBufSize)
            expected += char('a' + i % 26);
    }
    EXPECT_EQ(t.Form().KeyCount, TMainForm::KeyBufSize);
    EXPECT_EQ(t.PeerReceives(expected.size()), expected);
    EXPECT_EQ(t.PeerReceives(1, 300ms), "");
}

namespace {

enum class Post { Key, LogOn, PortChange };

struct PostCase {
    const char* name;
    friend void PrintTo(const PostCase& c, std::ostream* os) { *os << c.name; }
    Post first, second;
    const char* wire;   // what the station receives once the worker goes on
};

class PostsBeforeTheTake : public testing::TestWithParam<PostCase> {};

void Make(TTerminal& t, Post post)
{
    switch (post) {
    case Post::Key: t.TypeInARow("a"); break;
    case Post::LogOn: t.Form().LogBtn->Click(); break;
    case Post::PortChange: t.Form().SerialList->SetItemIndex(0); t.Form().SerialListChange(nullptr); break;
    }
}

} // namespace

TEST_P(PostsBeforeTheTake, OnlyKeysAddUpEveryOtherPostReplacesTheSlot)
{
    const PostCase& c = GetParam();
    TTerminal t;
    StartOnCom1(t);
    TStationSim station(t.Peer(), '{', {{0ms, "01x\r"}});   // station 1
    Make(t, c.first);
    ASSERT_TRUE(t.WorkerParked());
    // Queued before the take: a reopen would purge it, a log-on would take it as its answer.
    const bool keyAfterACommand = c.second == Post::Key && c.first != Post::Key;
    if (keyAfterACommand) {
        ASSERT_TRUE(t.Peer().Write("m"));
    }
    Make(t, c.second);
    EXPECT_TRUE(WaitUntil([&] { return station.Received() == c.wire; }))
        << "the station received " << station.Received();
    if (keyAfterACommand) {
        EXPECT_TRUE(WaitUntil([&] { return t.Form().Display->Lines()->Get(1) == "m"; })) << "the port was reopened";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostsBeforeTheTake,
    testing::Values(PostCase{"KeyThenKey", Post::Key, Post::Key, "aa"},
                    PostCase{"KeyThenLogOn", Post::Key, Post::LogOn, "{END\r"},
                    PostCase{"LogOnThenKey", Post::LogOn, Post::Key, "a"},
                    PostCase{"PortChangeThenKey", Post::PortChange, Post::Key, "a"}),
    [](const testing::TestParamInfo<PostCase>& info) { return info.param.name; });

TEST(TypedKeys, KeysTypedDuringALogOnWithASilentStationAllGoOutAfterIt)
{
    TTerminal t;
    StartOnCom1(t);
    TStationSim station(t.Peer(), '{', {});   // never answers: the exchange waits out both reads
    t.Form().LogBtn->Click();
    ASSERT_TRUE(WaitUntil([&] { return station.Received() == "{"; }));
    t.TypeInARow("abcdef");
    EXPECT_TRUE(WaitUntil([&] { return station.Received() == "{abcdef"; }, 20s))
        << "the station received " << station.Received();
    EXPECT_EQ(t.Form().Label1->Caption(), "Error connecting to station 1");
}

namespace {

struct WireCase {
    const char* name;
    friend void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }
    Qt::Key key;
    char16_t text;
    Qt::KeyboardModifiers modifiers;
    std::uint8_t wire;
};

class TypedCharacter : public testing::TestWithParam<WireCase> {};

} // namespace

TEST_P(TypedCharacter, GoesOutAsItsByteInTheDisplaysCodePage)
{
    const WireCase& c = GetParam();
    TTerminal t;
    StartOnCom1(t);
    QTest::sendKeyEvent(QTest::Click, t.Form().Display->Widget(), c.key, QString(QChar(c.text)), c.modifiers);
    EXPECT_EQ(t.Form().KeyChar, c.wire) << "the form keeps the last character typed as its byte";
    // The mark after it shows that the character went out as one byte.
    t.TypeInARow("!");
    EXPECT_EQ(t.PeerReceives(2), std::string(1, char(c.wire)) + '!');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedCharacter,
    testing::Values(WireCase{"A", Qt::Key_A, u'a', Qt::NoModifier, 0x61},
                    WireCase{"EAcute", Qt::Key_Eacute, u'é', Qt::NoModifier, 0xE9},
                    WireCase{"Euro", Qt::Key_unknown, u'€', Qt::NoModifier, 0x80},
                    WireCase{"LWithStrokeHasNoByte", Qt::Key_unknown, u'ł', Qt::NoModifier, '?'},
                    WireCase{"Return", Qt::Key_Return, u'\r', Qt::NoModifier, 0x0D},
                    WireCase{"Escape", Qt::Key_Escape, 0x1B, Qt::NoModifier, 0x1B},
                    WireCase{"CtrlC", Qt::Key_C, 0x03, Qt::ControlModifier, 0x03}),
    [](const testing::TestParamInfo<WireCase>& info) { return info.param.name; });
