#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <map>
#include <string>
#include <vector>

namespace sk {

// A game's key that a game controller pressed or let go of. `physicalKey` tells the controller's
// buttons and stick directions apart from each other and from the keyboard's keys.
struct PadKeyChange {
    bool down = false;
    int physicalKey = 0;
    std::string key;  // as the keyboard queue holds it
    bool operator==(const PadKeyChange&) const = default;
};

// The game's keys on a game controller: the d-pad and the left stick are the arrows, the south
// button is Space (fire), Start is Enter, Back is Esc and the right shoulder is k (reset).
class PadKeys {
  public:
    // The stick counts as pushed beyond kPushed, and as let go again within kReleased.
    static constexpr int kPushed = 16000;
    static constexpr int kReleased = 8000;

    // What a controller's button or axis event means to the game; nothing for other events.
    std::vector<PadKeyChange> changes(const SDL_Event& event);
    // The controller `instance` went away: everything it held comes up.
    std::vector<PadKeyChange> unplugged(SDL_JoystickID instance);

  private:
    std::vector<PadKeyChange> stickMoved(const SDL_ControllerAxisEvent& axis);

    std::map<int, std::string> held_;  // physical key -> key, of what is down now
};

// The controllers plugged in, opened as they come and closed as they go.
class Gamepads {
  public:
    Gamepads();
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Follows controllers coming and going, and returns what the event means to the game.
    std::vector<PadKeyChange> handle(const SDL_Event& event);
    bool anyOpen() const { return !open_.empty(); }

  private:
    bool available_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> open_;
    PadKeys keys_;
};

}  // namespace sk
