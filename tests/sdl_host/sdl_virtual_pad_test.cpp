// Gamepads with SDL's own virtual controller: plugged in, pressed, plugged in twice and
// unplugged, no device needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/shared/key_input.h"
#include "platform/host/window/sdl_gamepad.h"
#include "tests/support/sdl_virtual_controller.h"

namespace sk {
namespace {

// SDL's controller subsystem for the test's own use, so that what Gamepads leaves open shows.
struct ControllerSubsystem {
    ControllerSubsystem() { EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0); }
    ~ControllerSubsystem() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
};

// SDL's virtual controller, plugged in until unplugged.
class VirtualPad {
  public:
    VirtualPad() {
        index_ = test::attachVirtualController("test pad");
        EXPECT_GE(index_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index_);
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    void set(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    void unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        SDL_JoystickDetachVirtual(index_);
    }
    int index() const { return index_; }
    SDL_JoystickID instance() const { return SDL_JoystickGetDeviceInstanceID(index_); }

  private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

// Has SDL read the controllers, and hands Gamepads every controller event that came.
std::vector<PadKeyChange> pump(Gamepads& pads) {
    SDL_PumpEvents();
    std::vector<PadKeyChange> changes;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION,
                          SDL_CONTROLLERDEVICEREMAPPED) > 0) {
        for (const PadKeyChange& change : pads.handle(event)) changes.push_back(change);
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    return changes;
}

TEST(VirtualPad, PluggedInItPlaysAndUnpluggedItLetsGoOfWhatItHeld) {
    ControllerSubsystem subsystem;
    Gamepads pads;
    VirtualPad pad;
    pump(pads);
    ASSERT_TRUE(pads.anyOpen()) << "plugged in";
    pad.set(SDL_CONTROLLER_BUTTON_START, true);
    pad.set(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    const auto pressed = pump(pads);
    ASSERT_EQ(pressed.size(), 2u);
    EXPECT_EQ(pressed[0],
              (PadKeyChange{true, pressed[0].physicalKey, namedKeyString(NamedKey::Enter)}));
    EXPECT_EQ(pressed[1],
              (PadKeyChange{true, pressed[1].physicalKey, namedKeyString(NamedKey::Left)}));
    pad.set(SDL_CONTROLLER_BUTTON_START, false);
    const auto released = pump(pads);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], (PadKeyChange{false, pressed[0].physicalKey, pressed[0].key}));

    pad.unplug();
    const auto unplugged = pump(pads);
    EXPECT_FALSE(pads.anyOpen());
    ASSERT_EQ(unplugged.size(), 1u) << "the left arrow, still held";
    EXPECT_EQ(unplugged[0], (PadKeyChange{false, pressed[1].physicalKey, pressed[1].key}));
}

// SDL may announce a controller twice (once for each subsystem that saw it come): it is opened
// once, and closed for good when it goes.
TEST(VirtualPad, AControllerAnnouncedTwiceIsOpenedOnce) {
    ControllerSubsystem subsystem;
    VirtualPad pad;
    SDL_JoystickID instance = -1;
    {
        Gamepads pads;
        pump(pads);
        SDL_Event again{};
        again.type = SDL_CONTROLLERDEVICEADDED;
        again.cdevice.which = pad.index();
        EXPECT_TRUE(pads.handle(again).empty());
        instance = pad.instance();
        ASSERT_NE(SDL_GameControllerFromInstanceID(instance), nullptr) << "open while it plays";
    }
    EXPECT_EQ(SDL_GameControllerFromInstanceID(instance), nullptr)
        << "Gamepads gone, nothing of it left open";
}

}  // namespace
}  // namespace sk
