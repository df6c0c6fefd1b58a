#pragma once

#include <vector>

#include "state/run_observer.h"

namespace sk {

// A replay's rounds as they go: how many have begun, and those played.
struct ReplayProgress : RunObserver {
    std::vector<RoundRecord> rounds;
    int roundsBegun = 0;
    void gameBegan(bool, const PerMinigame<float>&) override {}
    void roundBegan() override { ++roundsBegun; }
    void roundPlayed(const RoundRecord& round) override { rounds.push_back(round); }
};

}  // namespace sk
