#pragma once

#include <cstdint>
#include <optional>

#include "state/minigame_count.h"
#include "state/round_controls.h"

namespace sk {

// One round as the game played it, as a run's summary keeps it.
struct RoundRecord {
    int minigame = 0;
    int level = 0;
    // The score the round end compared with the best, unrounded where the minigame keeps
    // fractions; nothing for a round left with k, c or Esc, which has no round end.
    std::optional<float> score;
    bool newBest = false;  // the round end announced a beaten best
    // Machine milliseconds of the menu's Enter that started the round, and of the Enter that
    // ended its round end (or of the key that left it).
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;

    bool left() const { return !score.has_value(); }
    bool operator==(const RoundRecord&) const = default;
};

// Whoever keeps the run (a recording, a replay being verified) hears from the game here.
class RunObserver {
  public:
    virtual ~RunObserver() = default;
    // The sound was answered and the best scores read: the game proper begins.
    virtual void gameBegan(bool soundOn, const PerMinigame<float>& bestScores) = 0;
    // A round began: the menu's Enter.
    virtual void roundBegan() {}
    // A round ended, by its round end or by a key that left it; `play` is what it
    // played from and came to.
    virtual void roundPlayed(const RoundRecord& round, const RoundPlay& play) = 0;
};

}  // namespace sk
