#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "tests/support/PtyPeer.h"

// One piece of a station's answer: its bytes go out After this long, counted from the
// address byte for the first piece and from the previous piece for the others.
struct TStationPiece {
    std::chrono::milliseconds After;
    std::string Bytes;
};

// A station on the peer side of a pseudo-terminal, on a thread of its own. Every time its
// address byte comes it plays its answer; an empty answer keeps it silent. It records every
// byte it receives. The test may still write to the peer itself (bytes that no answer sends)
// but must not read from it while the station lives.
class TStationSim {
public:
    using Clock = std::chrono::steady_clock;

    TStationSim(TPtyPeer& Peer, std::uint8_t Address, std::vector<TStationPiece> Answer);
    ~TStationSim();
    TStationSim(const TStationSim&) = delete;
    TStationSim& operator=(const TStationSim&) = delete;

    // Everything received so far, the address bytes included.
    std::string Received() const;
    // When each address byte was read, and when each piece went out, in order.
    std::vector<Clock::time_point> AddressTimes() const;
    std::vector<Clock::time_point> PieceTimes() const;

private:
    void Run();

    TPtyPeer& FPeer;
    const std::uint8_t FAddress;
    const std::vector<TStationPiece> FAnswer;

    mutable std::mutex FLock;
    std::string FReceived;
    std::vector<Clock::time_point> FAddressTimes;
    std::vector<Clock::time_point> FPieceTimes;
    bool FStop = false;

    std::thread FThread;
};
