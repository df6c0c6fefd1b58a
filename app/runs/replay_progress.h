#pragma once

#include <vector>

#include "runs/round_fingerprint.h"
#include "state/run_observer.h"

namespace sk {

// A replay's rounds as they go: how many have begun, and those played with their fingerprints.
struct ReplayProgress : RunObserver {
    std::vector<RoundRecord> rounds;
    std::vector<std::string> fingerprints;
    int roundsBegun = 0;
    void gameBegan(bool, const PerMinigame<float>&) override {}
    void roundBegan() override { ++roundsBegun; }
    void roundPlayed(const RoundRecord& round, const RoundPlay& play) override {
        rounds.push_back(round);
        fingerprints.push_back(roundFingerprint(round, play));
    }
};

}  // namespace sk
