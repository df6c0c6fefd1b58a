#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace sk {

// The player's volume for the sound a host plays: 0 (silent) to 100 (the speaker's own level),
// moved by the volume keys one step at a time. It never touches what --audio-out records.
class Volume {
  public:
    static constexpr int kSilent = 0;
    static constexpr int kFull = 100;
    static constexpr int kStep = 10;

    // A level outside 0..100 is held at the nearer end.
    explicit Volume(int level = kFull);

    int level() const { return level_; }
    // One step down or up, stopping at silence and at full level.
    void down();
    void up();

    // Scales the samples for playing. The level follows the ear rather than the amplitude:
    // the gain is the square of the level, so 50 plays a quarter as loud in amplitude, some
    // 12 dB down, which sounds about half as loud.
    void apply(std::span<std::int16_t> samples) const;

    // How a host tells the player the volume, such as "volume 60%".
    std::string label() const;

  private:
    int level_;
};

}  // namespace sk
