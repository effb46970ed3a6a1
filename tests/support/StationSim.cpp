#include "tests/support/StationSim.h"
#include <algorithm>

namespace {
// How long one wait for input may last: also how soon the station notices it should stop.
constexpr std::chrono::milliseconds LongestWait(20);
} // namespace

TStationSim::TStationSim(TPtyPeer& Peer, std::uint8_t Address, std::vector<TStationPiece> Answer)
    : FPeer(Peer), FAddress(Address), FAnswer(std::move(Answer)), FThread([this] { Run(); })
{
}

TStationSim::~TStationSim()
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        FStop = true;
    }
    FThread.join();
}

std::string TStationSim::Received() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FReceived;
}

std::vector<TStationSim::Clock::time_point> TStationSim::AddressTimes() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FAddressTimes;
}

std::vector<TStationSim::Clock::time_point> TStationSim::PieceTimes() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FPieceTimes;
}

void TStationSim::Run()
{
    // While an answer plays: the next piece to send and when it is due.
    std::size_t next = FAnswer.size();
    Clock::time_point due{};

    for (;;) {
        {
            std::lock_guard<std::mutex> guard(FLock);
            if (FStop)
                return;
        }
        if (next < FAnswer.size() && Clock::now() >= due) {
            FPeer.Write(FAnswer[next].Bytes);
            const Clock::time_point sent = Clock::now();
            {
                std::lock_guard<std::mutex> guard(FLock);
                FPieceTimes.push_back(sent);
            }
            if (++next < FAnswer.size())
                due = sent + FAnswer[next].After;
            continue;
        }

        auto wait = LongestWait;
        if (next < FAnswer.size())
            wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()));
        const std::string bytes = FPeer.ReadAvailable(std::max(wait, std::chrono::milliseconds(0)));
        if (bytes.empty())
            continue;
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> guard(FLock);
        FReceived += bytes;
        // An address byte that comes while an answer plays is only recorded.
        if (next == FAnswer.size() && bytes.find(char(FAddress)) != std::string::npos) {
            FAddressTimes.push_back(now);
            if (!FAnswer.empty()) {
                next = 0;
                due = now + FAnswer[0].After;
            }
        }
    }
}
