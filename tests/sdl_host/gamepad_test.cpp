// A game controller's buttons and stick as the game's keys, fed SDL's own event structures.
#include <gtest/gtest.h>

#include "platform/host/shared/key_input.h"
#include "platform/host/window/sdl_gamepad.h"

namespace sk {
namespace {

// The event starts zeroed and its state follows from its type, so the two cannot contradict each
// other.
SDL_Event button(Uint32 type, Uint8 which, SDL_GameControllerButton pressed) {
    SDL_Event event{};
    event.type = type;
    event.cbutton.which = which;
    event.cbutton.button = static_cast<Uint8>(pressed);
    event.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

// Negative values mean left or up, positive ones right or down, from -32768 to 32767.
SDL_Event stick(SDL_GameControllerAxis axis, Sint16 value, SDL_JoystickID which = 0) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.which = which;
    event.caxis.axis = static_cast<Uint8>(axis);
    event.caxis.value = value;
    return event;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct ButtonCase {
    std::string name;
    SDL_GameControllerButton button;
    std::string key;
};

class PadButton : public testing::TestWithParam<ButtonCase> {};

// The release must carry the same physicalKey as the press, because KeyInput::released() is given
// nothing else to find the held key by.
TEST_P(PadButton, PressesAndReleasesItsKey) {
    PadKeys keys;
    const auto down = keys.changes(button(SDL_CONTROLLERBUTTONDOWN, 0, GetParam().button));
    ASSERT_EQ(down.size(), 1u);
    EXPECT_TRUE(down[0].down);
    EXPECT_EQ(down[0].key, GetParam().key);
    const auto up = keys.changes(button(SDL_CONTROLLERBUTTONUP, 0, GetParam().button));
    ASSERT_EQ(up.size(), 1u);
    EXPECT_FALSE(up[0].down);
    EXPECT_EQ(up[0].physicalKey, down[0].physicalKey);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PadButton,
    testing::Values(
        ButtonCase{"DpadUp", SDL_CONTROLLER_BUTTON_DPAD_UP, namedKeyString(NamedKey::Up)},
        ButtonCase{"DpadDown", SDL_CONTROLLER_BUTTON_DPAD_DOWN, namedKeyString(NamedKey::Down)},
        ButtonCase{"DpadLeft", SDL_CONTROLLER_BUTTON_DPAD_LEFT, namedKeyString(NamedKey::Left)},
        ButtonCase{"DpadRight", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, namedKeyString(NamedKey::Right)},
        ButtonCase{"SouthFires", SDL_CONTROLLER_BUTTON_A, " "},
        ButtonCase{"StartIsEnter", SDL_CONTROLLER_BUTTON_START, namedKeyString(NamedKey::Enter)},
        ButtonCase{"BackIsEsc", SDL_CONTROLLER_BUTTON_BACK, namedKeyString(NamedKey::Escape)},
        ButtonCase{"RightShoulderResets", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "k"}),
    [](const auto& info) { return info.param.name; });

// One PadKeys serves all the steps, so their order matters: the release of A has to come before
// its first press, or it would be a real release. The first press then reports one change and the
// repeated one none.
TEST(PadKeys, OtherButtonsAndEventsMeanNothing) {
    PadKeys keys;
    EXPECT_TRUE(keys.changes(button(SDL_CONTROLLERBUTTONDOWN, 0, SDL_CONTROLLER_BUTTON_Y)).empty());
    EXPECT_TRUE(keys.changes(stick(SDL_CONTROLLER_AXIS_RIGHTX, 30000)).empty());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_TRUE(keys.changes(key).empty());
    // A release of what never went down, or a second press, changes nothing either.
    EXPECT_TRUE(keys.changes(button(SDL_CONTROLLERBUTTONUP, 0, SDL_CONTROLLER_BUTTON_A)).empty());
    EXPECT_EQ(keys.changes(button(SDL_CONTROLLERBUTTONDOWN, 0, SDL_CONTROLLER_BUTTON_A)).size(),
              1u);
    EXPECT_TRUE(keys.changes(button(SDL_CONTROLLERBUTTONDOWN, 0, SDL_CONTROLLER_BUTTON_A)).empty());
}

// An axis has two thresholds, so that a stick trembling near one of them does not press and
// release over and over. One step short of kPushed does nothing, -30000 presses Up, one step
// beyond kReleased still holds it, and -100 lets it go.
TEST(PadKeys, TheStickPushesAnArrowUntilItIsLetGo) {
    PadKeys keys;
    EXPECT_TRUE(keys.changes(stick(SDL_CONTROLLER_AXIS_LEFTY, -PadKeys::kPushed + 1)).empty());
    const auto up = keys.changes(stick(SDL_CONTROLLER_AXIS_LEFTY, -30000));
    ASSERT_EQ(up.size(), 1u);
    EXPECT_TRUE(up[0].down);
    EXPECT_EQ(up[0].key, namedKeyString(NamedKey::Up));
    // Still pushed while between the two thresholds: no flutter.
    EXPECT_TRUE(keys.changes(stick(SDL_CONTROLLER_AXIS_LEFTY, -PadKeys::kReleased - 1)).empty());
    const auto released = keys.changes(stick(SDL_CONTROLLER_AXIS_LEFTY, -100));
    ASSERT_EQ(released.size(), 1u);
    EXPECT_FALSE(released[0].down);
    EXPECT_EQ(released[0].physicalKey, up[0].physicalKey);
}

// One axis serves two arrows, so a single event can yield two changes. The release has to come
// first, otherwise both arrows would be down at once for whoever applies the changes in order.
TEST(PadKeys, TheStickSweptAcrossLetsOneArrowGoAndPushesTheOther) {
    PadKeys keys;
    const auto left = keys.changes(stick(SDL_CONTROLLER_AXIS_LEFTX, -32768));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].key, namedKeyString(NamedKey::Left));
    const auto right = keys.changes(stick(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(right[0], (PadKeyChange{false, left[0].physicalKey, left[0].key}));
    EXPECT_TRUE(right[1].down);
    EXPECT_EQ(right[1].key, namedKeyString(NamedKey::Right));
}

// The same button on two controllers types the same key but needs two physicalKey numbers, or
// letting go of one would release the other. Keyboard scancodes lie below SDL_NUM_SCANCODES, so
// numbers from there upwards cannot meet them.
TEST(PadKeys, TwoControllersAndTheKeyboardNeverShareAKey) {
    PadKeys keys;
    const auto first = keys.changes(button(SDL_CONTROLLERBUTTONDOWN, 0, SDL_CONTROLLER_BUTTON_A));
    const auto second = keys.changes(button(SDL_CONTROLLERBUTTONDOWN, 1, SDL_CONTROLLER_BUTTON_A));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(first[0].physicalKey, second[0].physicalKey);
    EXPECT_GE(first[0].physicalKey, SDL_NUM_SCANCODES);
}

// Controller 3 holds a button and a stick direction, and both must be released, since no further
// events will come from it. A second call finds nothing left to release, and controller 4 still
// holds its own button.
TEST(PadKeys, UnpluggedControllerLetsGoOfAllItHeld) {
    PadKeys keys;
    keys.changes(button(SDL_CONTROLLERBUTTONDOWN, 3, SDL_CONTROLLER_BUTTON_A));
    keys.changes(stick(SDL_CONTROLLER_AXIS_LEFTX, 30000, 3));
    keys.changes(button(SDL_CONTROLLERBUTTONDOWN, 4, SDL_CONTROLLER_BUTTON_A));
    const auto released = keys.unplugged(3);
    ASSERT_EQ(released.size(), 2u);
    for (const auto& change : released) EXPECT_FALSE(change.down);
    EXPECT_TRUE(keys.unplugged(3).empty());
    EXPECT_EQ(keys.unplugged(4).size(), 1u);
}

// Held on the controller, a key repeats as a held keyboard key does.
TEST(PadKeys, AHeldButtonRepeatsThroughTheKeyInput) {
    PadKeys pad;
    KeyInput input;
    // Time is passed in by hand, so the test needs no waiting.
    const WallTime start{};
    const auto down =
        pad.changes(button(SDL_CONTROLLERBUTTONDOWN, 0, SDL_CONTROLLER_BUTTON_DPAD_UP));
    input.pressedTyping(down[0].physicalKey, down[0].key, start);
    // Exactly one delay after the press, one repeat is due: the key is typed twice, once by the
    // press and once by the repeat.
    input.repeat(start + KeyInput::kRepeatDelay, true);
    std::vector<std::string> typed;
    input.takeTyped(typed);
    EXPECT_EQ(typed, (std::vector<std::string>{down[0].key, down[0].key}));
    const auto up = pad.changes(button(SDL_CONTROLLERBUTTONUP, 0, SDL_CONTROLLER_BUTTON_DPAD_UP));
    input.released(up[0].physicalKey);
    // Another delay later a key still held would have repeated again; the release must have
    // stopped that.
    input.repeat(start + 2 * KeyInput::kRepeatDelay, true);
    typed.clear();
    input.takeTyped(typed);
    EXPECT_TRUE(typed.empty());
}

}  // namespace
}  // namespace sk
