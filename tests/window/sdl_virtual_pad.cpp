// Preloaded into the game by the controller window test (LD_PRELOAD): once the game follows game
// controllers, it plugs SDL's virtual controller into the game's own SDL and works it as a
// script says, from a thread of its own, as a player's hands would.
//   SKORDAVANE_TEST_PAD      the script: lines "MS press BUTTON", "MS release BUTTON" or
//                            "MS unplug", MS the wall milliseconds after plugging in, BUTTON as
//                            SDL names it (a, start, back, rightshoulder, dpleft, ...)
//   SKORDAVANE_TEST_PAD_LOG  where it writes "plugged in", then each step as it is done
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/sdl_virtual_controller.h"

namespace {

using Clock = std::chrono::steady_clock;

// The game opens the controller subsystem with its window; the pad waits for it this long.
constexpr auto kGameStartsWithin = std::chrono::seconds(20);

bool controllersFollowed() {
    const auto deadline = Clock::now() + kGameStartsWithin;
    while (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void play(const std::string& script, std::ofstream& log) {
    if (!controllersFollowed()) {
        log << "the game never followed controllers" << std::endl;
        return;
    }
    const int index = sk::test::attachVirtualController("Skordavane test pad");
    SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!joystick) {
        log << "no virtual controller: " << SDL_GetError() << std::endl;
        return;
    }
    const auto pluggedIn = Clock::now();
    log << "plugged in" << std::endl;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        long ms = 0;
        std::string action, name;
        if (!(words >> ms >> action)) continue;
        words >> name;
        std::this_thread::sleep_until(pluggedIn + std::chrono::milliseconds(ms));
        if (action == "unplug") {
            SDL_JoystickClose(joystick);
            SDL_JoystickDetachVirtual(index);
            log << ms << " unplugged" << std::endl;
            return;
        }
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
        SDL_JoystickSetVirtualButton(joystick, button,
                                     action == "press" ? SDL_PRESSED : SDL_RELEASED);
        log << ms << " " << action << " " << name << std::endl;
    }
}

struct Pad {
    Pad() {
        const char* script = std::getenv("SKORDAVANE_TEST_PAD");
        const char* log = std::getenv("SKORDAVANE_TEST_PAD_LOG");
        if (!script || !log) return;
        std::thread([script = std::string(script), path = std::string(log)] {
            std::ofstream out(path);
            play(script, out);
        }).detach();
    }
} pad;

}  // namespace
