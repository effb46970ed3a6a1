#include <gtest/gtest.h>
#include "tests/support/QtPrinters.h"
#include "tests/support/StationSim.h"
#include "tests/support/Terminal.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const char* const Com1 = "[Config]\nCom Port=1\nBaud Rate=9600\n";

// What the status label shows at one moment.
struct LabelState {
    QString Caption;
    TColor Color = clWindowText;
    bool Visible = false;
    Clock::time_point At{};   // when it was first seen; not compared

    bool operator==(const LabelState& other) const
    {
        return Caption == other.Caption && Color == other.Color && Visible == other.Visible;
    }
    friend void PrintTo(const LabelState& s, std::ostream* os)
    {
        *os << '{' << '"' << s.Caption.toStdString() << "\", "
            << (s.Color == clRed ? "clRed" : s.Color == clWindowText ? "clWindowText" : std::to_string(s.Color))
            << ", " << (s.Visible ? "visible" : "hidden") << '}';
    }
};

LabelState Shown(const QString& caption, TColor color) { return {caption, color, true, {}}; }
LabelState Trying(const QString& n) { return Shown("Trying to connect to station " + n, clWindowText); }
LabelState Connected(const QString& n) { return Shown("Connection established with station " + n, clWindowText); }
LabelState Failed(const QString& n) { return Shown("Error connecting to station " + n, clRed); }

bool Decided(const LabelState& s)
{
    return s.Visible && !s.Caption.startsWith("Trying");
}

// Serves the worker's synchronous calls one at a time and notes every state of Label1
// in between, so that no report is missed however quickly the next one follows.
class TLabelWatch {
public:
    explicit TLabelWatch(TTerminal& t) : FLabel(*t.Form().Label1) { Note(); }

    bool ServeUntil(const std::function<bool(const LabelState&)>& done, std::chrono::milliseconds within)
    {
        return PollUntil(
            [&] {
                Note();
                if (done(FStates.back()))
                    return true;
                if (ServeSynchronizeCalls(1))
                    Note();
                return done(FStates.back());
            },
            within);
    }

    // Every state seen, the one at the start included.
    const std::vector<LabelState>& States() const { return FStates; }
    // The states seen after the one at the start.
    std::vector<LabelState> Changes() const { return {FStates.begin() + 1, FStates.end()}; }
    const LabelState& Last() const { return FStates.back(); }

private:
    void Note()
    {
        LabelState now{FLabel.Caption(), FLabel.Font()->Color(), FLabel.Visible(), Clock::now()};
        if (FStates.empty() || !(FStates.back() == now))
            FStates.push_back(now);
    }

    TLabel& FLabel;
    std::vector<LabelState> FStates;
};

// A started terminal with its port open and the station edit set as the operator sets it.
void StartWithStation(TTerminal& t, const char* station, const char* settings = Com1)
{
    t.WriteSettings(settings);
    t.Start();
    ASSERT_TRUE(t.WaitForPortOpen());
    t.Form().StaTxt->SetText(station);
}

// Sends one marker key and waits until the station has it: whatever the exchange sent
// went out before it, so what the station holds then is all the exchange sent.
std::string ReceivedThroughMarker(TTerminal& t, const TStationSim& station)
{
    t.Type("k");
    WaitUntil([&] { return station.Received().ends_with("k"); });
    return station.Received();
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

struct ExchangeCase {
    const char* name;
    friend void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }
    const char* station;            // typed into the station edit
    std::uint8_t address;           // the byte that goes out, and the station listens for
    std::vector<TStationPiece> answer;
    bool connects;
    const char* displayLine1;       // what the receive poll shows after the exchange
};

class LogOnExchange : public testing::TestWithParam<ExchangeCase> {};

} // namespace

TEST_P(LogOnExchange, ReportsTheOutcomeAndConfirmsOnlyAGoodAnswer)
{
    const ExchangeCase& c = GetParam();
    TTerminal t;
    StartWithStation(t, c.station);
    TStationSim station(t.Peer(), c.address, c.answer);
    TLabelWatch label(t);

    t.Form().LogBtn->Click();
    ASSERT_TRUE(label.ServeUntil(Decided, 15s));

    const QString n = c.station;
    EXPECT_EQ(label.Changes(), (std::vector{Trying(n), c.connects ? Connected(n) : Failed(n)}));
    const std::string address(1, char(c.address));
    EXPECT_EQ(ReceivedThroughMarker(t, station), address + (c.connects ? "END\r" : "") + "k");
    EXPECT_EQ(t.Form().Display->Lines()->Get(1), c.displayLine1);
    EXPECT_LE(t.Form().Display->Lines()->Count(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogOnExchange,
    testing::Values(
        ExchangeCase{"ZeroAndFive", "5", 0x5B, {{20ms, "05x\r"}}, true, ""},
        ExchangeCase{"BlankAndFive", "5", 0x5B, {{20ms, " 5x\r"}}, true, ""},
        ExchangeCase{"PlusAndFive", "5", 0x5B, {{20ms, "+5x\r"}}, true, ""},
        ExchangeCase{"FiveAndLetter", "5", 0x5B, {{20ms, "5ax\r"}}, true, ""},
        ExchangeCase{"FiveAndZeroByte", "5", 0x5B, {{20ms, Bytes({'5', 0, 'x', '\r'})}}, true, ""},
        ExchangeCase{"LetterAndFive", "5", 0x5B, {{20ms, "x5x\r"}}, false, ""},
        ExchangeCase{"OtherStation", "5", 0x5B, {{20ms, "06x\r"}}, false, ""},
        ExchangeCase{"LineFeedFourth", "5", 0x5B, {{20ms, "05x\n"}}, false, ""},
        // The exchange takes four bytes; the receive poll shows the rest.
        ExchangeCase{"SixBytes", "5", 0x5B, {{20ms, "05x\rAB"}}, true, "AB"},
        // Split with pauses under the interval time-out: still one read.
        ExchangeCase{"InPiecesWithShortPauses", "5", 0x5B, {{20ms, "0"}, {10ms, "5"}, {10ms, "x"}, {10ms, "\r"}}, true, ""},
        // The first read ends empty after its total time-out; the second gets the answer.
        ExchangeCase{"WholeDuringSecondRead", "5", 0x5B, {{5000ms, "05x\r"}}, true, ""},
        ExchangeCase{"StationZeroTwoLetters", "0", 0x7A, {{20ms, "abx\r"}}, true, ""},
        ExchangeCase{"StationMinusThree", "-3", 0x77, {{20ms, "-3x\r"}}, true, ""},
        // 170 + 0x56 is 0x100: only its low byte goes out.
        ExchangeCase{"Station170SendsZeroByte", "170", 0x00, {{20ms, "17x\r"}}, false, ""},
        ExchangeCase{"ThreeDigitStation", "100", 0xBA, {{20ms, "10x\r"}}, false, ""}),
    [](const testing::TestParamInfo<ExchangeCase>& info) { return info.param.name; });

TEST(LogOn, PauseAfterThreeBytesFailsAtOnceAndTheLateByteIsShown)
{
    TTerminal t;
    StartWithStation(t, "5");
    TStationSim station(t.Peer(), 0x5B, {{20ms, "05x"}, {1500ms, "Z"}});
    TLabelWatch label(t);

    t.Form().LogBtn->Click();
    ASSERT_TRUE(label.ServeUntil(Decided, 15s));
    EXPECT_EQ(label.Last(), Failed("5"));

    // Decided by the read that ended at the pause: before the fourth byte was even sent,
    // and without a second read's wait.
    const auto pieces = station.PieceTimes();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_LT(label.Last().At - pieces[0], 2s);

    ASSERT_TRUE(WaitUntil([&] { return t.Form().Display->Lines()->Get(1) == "Z"; }, 5s));
    EXPECT_EQ(ReceivedThroughMarker(t, station), "[k");
}

// The one deliberately slow test: two full read time-outs.
TEST(LogOn, SilentStationKeepsTryingShownForBothReadsThenFails)
{
    TTerminal t;
    StartWithStation(t, "5");
    TStationSim station(t.Peer(), 0x5B, {});
    TLabelWatch label(t);

    t.Form().LogBtn->Click();
    ASSERT_TRUE(label.ServeUntil(Decided, 20s));

    EXPECT_EQ(label.Changes(), (std::vector{Trying("5"), Failed("5")}));
    const auto& states = label.States();
    EXPECT_GE(states.back().At - states[states.size() - 2].At, 7500ms);
    EXPECT_EQ(ReceivedThroughMarker(t, station), "[k");
}

TEST(LogOn, WithoutAPortOnlyHidesTheLabelAndIsNotCarriedToALaterPort)
{
    TTerminal t;
    t.WriteSettings("[Config]\nCom Port=0\n");
    t.Start();
    ASSERT_TRUE(WaitUntil([&] { return t.Boxes().size() == 1; }));
    t.Form().StaTxt->SetText("5");
    TStationSim station(t.Peer(), 0x5B, {{20ms, "05x\r"}});
    t.Form().Label1->SetVisible(true);

    t.Form().LogBtn->Click();
    EXPECT_FALSE(t.Form().Label1->Visible());
    ASSERT_TRUE(WaitUntil([&] { return t.Form().Command == 0; }));

    t.Form().SerialList->SetItemIndex(0);
    t.Form().SerialListChange(nullptr);
    ASSERT_TRUE(t.WaitForPortOpen());
    EXPECT_EQ(ReceivedThroughMarker(t, station), "k");
    EXPECT_FALSE(t.Form().Label1->Visible());
    EXPECT_EQ(t.Boxes().size(), 1u);
}

TEST(LogOn, AfterAFailureTheNextTryingIsInTheWindowTextColourAgain)
{
    TTerminal t;
    StartWithStation(t, "5");
    TStationSim station(t.Peer(), 0x5B, {{20ms, "x5x\r"}});
    TLabelWatch label(t);

    t.Form().LogBtn->Click();
    ASSERT_TRUE(label.ServeUntil(Decided, 15s));
    t.Form().LogBtn->Click();
    ASSERT_TRUE(label.ServeUntil([](const LabelState& s) { return !s.Visible; }, 5s));
    ASSERT_TRUE(label.ServeUntil(Decided, 15s));

    LabelState hiddenFailure = Failed("5");
    hiddenFailure.Visible = false;
    EXPECT_EQ(label.Changes(),
              (std::vector{Trying("5"), Failed("5"), hiddenFailure, Trying("5"), Failed("5")}));
}

TEST(LogOn, BytesQueuedBeforeTheAddressStartTheAnswer)
{
    TTerminal t;
    StartWithStation(t, "5");
    TStationSim station(t.Peer(), 0x5B, {{0ms, "x\r"}});
    TLabelWatch label(t);

    t.Form().LogBtn->Click();
    ASSERT_TRUE(t.WorkerParked());
    ASSERT_TRUE(t.Peer().Write("05"));
    ASSERT_TRUE(PollUntil([&] { return t.QueuedOnPort() == 2; }, 5s));

    ASSERT_TRUE(label.ServeUntil(Decided, 15s));
    EXPECT_EQ(label.Last(), Connected("5"));
    EXPECT_EQ(ReceivedThroughMarker(t, station), "[END\rk");
    EXPECT_EQ(t.Form().Display->Lines()->Get(1), "");
}

TEST(LogOn, StationChangedDuringTheExchangeLeavesItsTextsAlone)
{
    TTerminal t;
    StartWithStation(t, "5");
    TStationSim station(t.Peer(), 0x5B, {{300ms, "05x\r"}});
    TLabelWatch label(t);

    t.Form().LogBtn->Click();
    ASSERT_TRUE(label.ServeUntil([](const LabelState& s) { return s.Visible; }, 5s));
    ASSERT_EQ(label.Last(), Trying("5"));
    t.Form().StaTxt->SetText("6");
    ASSERT_EQ(t.Form().StaNum, 6);
    ASSERT_TRUE(label.ServeUntil(Decided, 15s));

    EXPECT_EQ(label.Changes(), (std::vector{Trying("5"), Connected("5")}));
    EXPECT_EQ(ReceivedThroughMarker(t, station), "[END\rk");
}

TEST(LogOn, StationChangedBeforeTheTakeGoesIntoTheExchange)
{
    TTerminal t;
    StartWithStation(t, "3");
    TStationSim station(t.Peer(), 0x5D, {{20ms, "07x\r"}});
    TLabelWatch label(t);

    t.Form().LogBtn->Click();
    ASSERT_TRUE(t.WorkerParked());
    t.Form().StaTxt->SetText("7");
    ASSERT_TRUE(label.ServeUntil(Decided, 15s));

    EXPECT_EQ(label.Changes(), (std::vector{Trying("7"), Connected("7")}));
    EXPECT_EQ(ReceivedThroughMarker(t, station), "]END\rk");
}
