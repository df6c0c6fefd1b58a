#include "app/session_settings.h"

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
    atStart.windowWidth = window.windowedSize.width;
    atStart.windowHeight = window.windowedSize.height;
    atStart.volume = window.volume;
    return atStart;
}

}  // namespace sk
