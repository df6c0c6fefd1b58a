#include "app/session_settings.h"

#include <algorithm>

namespace sk {

Settings sessionSettings(Settings settings, const Options& options) {
    if (options.fullscreen) settings.fullscreen = *options.fullscreen;
    if (options.integerScaling) settings.integerScaling = *options.integerScaling;
    if (options.volume) settings.volume = *options.volume;
    if (options.speaker) settings.speaker = *options.speaker;
    if (options.noRuns) settings.keepRuns = false;
    if (options.scale) {
        settings.windowWidth = *options.scale * kBaseWindow.width;
        settings.windowHeight = *options.scale * kBaseWindow.height;
    }
    return settings;
}

WindowOptions windowOptions(const Settings& settings, const Options& options) {
    WindowOptions window;
    window.fullscreen = settings.fullscreen;
    window.scale = options.scale.value_or(0);
    window.size = {settings.windowWidth, settings.windowHeight};
    window.integerScaling = settings.integerScaling;
    window.sound = {settings.speaker, settings.volume};
    // A key script's keys come whether the window has the keyboard or not.
    window.pauseOnFocusLoss = settings.pauseOnFocusLoss && !options.keysPath;
    return window;
}

Settings settingsAtEnd(Settings atStart, const WindowState& window) {
    atStart.fullscreen = window.fullscreen;
    // A window manager may make the window smaller than the game allows; the size kept is the
    // nearest one the next start takes. 0 x 0 stays: the size is chosen from the desktop.
    const PixelSize size = window.windowedSize;
    const bool chosen = size.width > 0 && size.height > 0;
    atStart.windowWidth =
        chosen ? std::clamp(size.width, kSmallestWindowWidth, kLargestWindowSide) : 0;
    atStart.windowHeight =
        chosen ? std::clamp(size.height, kSmallestWindowHeight, kLargestWindowSide) : 0;
    atStart.volume = window.volume;
    return atStart;
}

}  // namespace sk
