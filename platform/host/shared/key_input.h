#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/shared/wall_clock.h"

namespace sk {

// The keys the game reads by name rather than as the character they type.
enum class NamedKey { Enter, Escape, Backspace, Tab, Up, Down, Left, Right };

// The key as the keyboard queue holds it: a control character, or character 0 and the scan code
// character for an arrow.
std::string namedKeyString(NamedKey key);

// Turns the window's key presses and typed text into the keys of the game's queue, and repeats a
// held key as a PC keyboard does: after half a second, about thirty times a second, but only
// while the queue is empty, so that holding a key never builds a backlog.
class KeyInput {
  public:
    static constexpr WallTime kRepeatDelay = std::chrono::milliseconds(500);
    static constexpr WallTime kRepeatInterval = std::chrono::microseconds(33'333);

    // A key went down (never the window system's own repeats). `physicalKey` tells keys apart;
    // `named` is empty for a key whose meaning comes as text right after the press.
    void pressed(int physicalKey, std::optional<NamedKey> named, WallTime now);
    // A key that types `key` as it goes down, with no text from the window to follow (a game
    // controller's button); it repeats as a held key does.
    void pressedTyping(int physicalKey, const std::string& key, WallTime now);
    // A key the window keeps for itself went down: neither it nor its text reaches the game.
    void pressedForWindow();
    // A key came up.
    void released(int physicalKey);
    // Text was typed (UTF-8); each printable ASCII character is a key, the rest is ignored.
    void textTyped(std::string_view text);
    // Nothing is held any more (the window lost the keyboard and will not see the releases).
    void releaseAll();

    // Adds the repeat of the held key when one is due and the machine's queue is empty.
    void repeat(WallTime now, bool queueEmpty);
    // Whether a key is held: its repeats come by the wall clock.
    bool holding() const { return held_.has_value(); }
    // Whether keys were gathered since the last takeTyped().
    bool hasTyped() const { return !typed_.empty(); }
    // Moves the keys gathered since the last call to the end of `keys`.
    void takeTyped(std::vector<std::string>& keys);

  private:
    struct HeldKey {
        int physicalKey = 0;
        std::string key;  // what a repeat types; empty until the key's text arrives
        WallTime nextRepeat{};
    };

    std::optional<HeldKey> held_;
    bool textBelongsToHeld_ = false;  // the last press was of a key that types text
    bool dropText_ = false;           // the last press was kept by the window
    std::vector<std::string> typed_;
};

}  // namespace sk
