/*
 * Turns game controller events into presses and releases of the game's keys. Gamepads::handle()
 * opens and closes controllers as they come and go and passes other events to PadKeys, which maps
 * buttons and the left stick to keys. PadKeys remembers what is down in held_, so that a press is
 * reported once and its release carries the same key. Each controller has its own range of
 * physical keys, which lets everything it holds be released together when it goes away.
 */
#include "platform/host/window/sdl_gamepad.h"

#include <SDL.h>

#include <optional>

#include "platform/host/shared/key_input.h"

namespace sk {

namespace {

// Physical keys of controllers lie above every keyboard scan code, apart for each controller.
constexpr int kFirstPadKey = 0x10000;
constexpr int kKeysPerPad = 64;
// Buttons use codes below 32 and the stick's directions 32 to 35, all within the 64 of one
// controller.
constexpr int kFirstStickKey = 32;  // after the buttons

// Button 3 of controller 2 gives 65536 + 2 * 64 + 3 = 65667. No controller key is 0, so
// stickMoved() can use 0 for none.
int physicalKey(SDL_JoystickID instance, int code) {
    return kFirstPadKey + static_cast<int>(instance) * kKeysPerPad + code;
}

std::optional<std::string> buttonKey(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return namedKeyString(NamedKey::Up);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return namedKeyString(NamedKey::Down);
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return namedKeyString(NamedKey::Left);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return namedKeyString(NamedKey::Right);
        case SDL_CONTROLLER_BUTTON_A:
            return " ";
        case SDL_CONTROLLER_BUTTON_START:
            return namedKeyString(NamedKey::Enter);
        case SDL_CONTROLLER_BUTTON_BACK:
            return namedKeyString(NamedKey::Escape);
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "k";
        // Other buttons mean nothing to the game, and their events end in changes().
        default:
            return std::nullopt;
    }
}

}  // namespace

std::vector<PadKeyChange> PadKeys::changes(const SDL_Event& event) {
    std::vector<PadKeyChange> result;
    if (event.type == SDL_CONTROLLERAXISMOTION) return stickMoved(event.caxis);
    if (event.type != SDL_CONTROLLERBUTTONDOWN && event.type != SDL_CONTROLLERBUTTONUP)
        return result;
    const auto key = buttonKey(event.cbutton.button);
    if (!key) return result;
    const int physical = physicalKey(event.cbutton.which, event.cbutton.button);
    const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
    // A press the controller repeats, or a release of what never went down, changes nothing.
    if (down == held_.contains(physical)) return result;
    if (down)
        held_[physical] = *key;
    else
        held_.erase(physical);
    result.push_back({down, physical, *key});
    return result;
}

// Each of the left stick's two axes is one pair of arrows; the stick may push one of them.
std::vector<PadKeyChange> PadKeys::stickMoved(const SDL_ControllerAxisEvent& axis) {
    std::vector<PadKeyChange> result;
    const bool across = axis.axis == SDL_CONTROLLER_AXIS_LEFTX;
    if (!across && axis.axis != SDL_CONTROLLER_AXIS_LEFTY) return result;
    // SDL numbers the horizontal axis 0 and the vertical 1, so left, right, up and down become 32,
    // 33, 34 and 35.
    const int base = kFirstStickKey + 2 * axis.axis;
    const int negative = physicalKey(axis.which, base),
              positive = physicalKey(axis.which, base + 1);
    // Up is negative on SDL's vertical axis.
    const std::string towardsNegative = namedKeyString(across ? NamedKey::Left : NamedKey::Up);
    const std::string towardsPositive = namedKeyString(across ? NamedKey::Right : NamedKey::Down);
    int wanted = 0;  // the physical key the stick pushes now, 0 for none
    // A direction already held lasts until the stick is back within kReleased, so a stick
    // trembling near the limit does not repeat the key: -17000 presses left, -9000 keeps it, -7000
    // lets it go.
    if (held_.contains(negative))
        wanted = axis.value < -kReleased ? negative : 0;
    else if (held_.contains(positive))
        wanted = axis.value > kReleased ? positive : 0;
    // Also reached when a held direction was just given up, so a stick thrown from -20000 to 20000
    // in one event releases left and presses right.
    if (wanted == 0 && axis.value < -kPushed) wanted = negative;
    if (wanted == 0 && axis.value > kPushed) wanted = positive;
    // Releases come before the press, so the game does not see both arrows of one axis down
    // together.
    for (const int physical : {negative, positive}) {
        if (physical != wanted && held_.erase(physical))
            result.push_back(
                {false, physical, physical == negative ? towardsNegative : towardsPositive});
    }
    if (wanted != 0 && !held_.contains(wanted)) {
        const std::string& key = wanted == negative ? towardsNegative : towardsPositive;
        held_[wanted] = key;
        result.push_back({true, wanted, key});
    }
    return result;
}

std::vector<PadKeyChange> PadKeys::unplugged(SDL_JoystickID instance) {
    std::vector<PadKeyChange> result;
    const int first = physicalKey(instance, 0), last = physicalKey(instance, kKeysPerPad - 1);
    // The map is sorted by physical key, so one controller's keys lie side by side. erase()
    // returns the next entry, which keeps the walk valid while entries go.
    for (auto it = held_.lower_bound(first); it != held_.end() && it->first <= last;) {
        result.push_back({false, it->first, it->second});
        it = held_.erase(it);
    }
    return result;
}

Gamepads::Gamepads() : available_(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    // Controllers already plugged in arrive as SDL_CONTROLLERDEVICEADDED events too.
}

Gamepads::~Gamepads() {
    // Controllers must be closed while SDL's controller part is still running.
    for (auto& [instance, controller] : open_) SDL_GameControllerClose(controller);
    if (available_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::vector<PadKeyChange> Gamepads::handle(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // On arrival SDL gives a device index, which can shift as devices change; on removal it
        // gives the instance id. Controllers are therefore stored under the instance id.
        if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
            const SDL_JoystickID instance =
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            if (open_.contains(instance))
                SDL_GameControllerClose(controller);  // SDL counts opens: one stays
            else
                open_[instance] = controller;
        }
        return {};
    }
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        const auto instance = static_cast<SDL_JoystickID>(event.cdevice.which);
        if (const auto it = open_.find(instance); it != open_.end()) {
            SDL_GameControllerClose(it->second);
            open_.erase(it);
        }
        // Without these releases an arrow held while the cable was pulled would stay down in the
        // game.
        return keys_.unplugged(instance);
    }
    return keys_.changes(event);
}

}  // namespace sk
