#include "platform/host/sdl_host.h"

#include <SDL.h>

#include <filesystem>
#include <iostream>
#include <thread>

#include "platform/failure.h"
#include "platform/host/sdl_display.h"
#include "platform/host/sdl_gamepad.h"
#include "platform/host/sdl_keys.h"
#include "platform/host/sdl_sound.h"
#include "platform/host/shared/frame_pixels.h"
#include "platform/host/shared/key_input.h"
#include "platform/host/shared/pacer.h"
#include "platform/host/shared/screenshot_file.h"
#include "platform/host/shared/stop_signals.h"

namespace sk {

namespace {

// How often the window is served (events, key repeats, sound, picture) while machine time runs.
constexpr WallTime kServiceInterval = std::chrono::milliseconds(2);
// Presenting starts this long before the display's refresh is due, so that a vsync wait is short.
constexpr WallTime kPresentLead = std::chrono::milliseconds(3);
// While paused or minimised the window wakes this often (milliseconds), for the cursor's blink.
constexpr int kPausedWakeMs = 50;

// SDL from the first subsystem to the last. SIGINT and SIGTERM are the host's (StopSignals).
class SdlLibrary {
  public:
    SdlLibrary() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }
    ~SdlLibrary() { SDL_Quit(); }
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;
};

class SdlHost final : public Host {
  public:
    SdlHost(const WindowOptions& options, Speaker& speaker, WindowState& state)
        : display_(options, state),
          sound_(speaker, options.sound),
          state_(state),
          screenshotFolder_(options.screenshotFolder) {
        state_.volume = sound_.volume().level();
    }

    void timePassed(const HostView& view, std::vector<std::string>& typedKeys) override;

  private:
    void serve(const HostView& view, WallTime wall);
    void sleepUntil(const HostView& view, WallTime due);
    void waitWhilePaused(const HostView& view);
    void showIfDue(const Screen& screen, WallTime wall);
    void pumpEvents(WallTime wall);
    void handle(const SDL_Event& event, WallTime wall);
    void keyDown(const SDL_KeyboardEvent& key, WallTime wall);
    void padKey(const PadKeyChange& change, WallTime wall);
    void setPaused(bool paused);
    void windowEvent(const SDL_WindowEvent& window);
    void run(WindowCommand command);
    void saveScreenshot();
    void showVolume();
    void close();
    bool halted() const { return paused_ || minimised_; }

    SdlLibrary library_;
    StopSignals signals_;
    SdlDisplay display_;
    SdlSound sound_;
    Gamepads gamepads_;
    WindowState& state_;
    std::filesystem::path screenshotFolder_;
    KeyInput keys_;
    Pacer pacer_;
    const Screen* screen_ = nullptr;
    WallTime nextService_{};
    WallTime nextFrame_{};
    std::uint64_t shownVersion_ = 0;
    std::vector<std::uint8_t> shownPixels_;
    ScreenMode shownMode_ = ScreenMode::Text;
    bool shownCursor_ = false;
    bool redraw_ = true;
    bool paused_ = false;
    bool minimised_ = false;
    bool closed_ = false;
};

void SdlHost::timePassed(const HostView& view, std::vector<std::string>& typedKeys) {
    screen_ = &view.screen;
    const WallTime wall = wallClock();
    const bool frameWaiting = wall >= nextFrame_ && view.screen.version() != shownVersion_;
    if (wall >= nextService_ || frameWaiting) serve(view, wall);
    const WallTime due = pacer_.dueAt(view.now, wall);
    if (Pacer::shouldSleep(due, wall)) sleepUntil(view, due);
    if (halted()) waitWhilePaused(view);
    keys_.takeTyped(typedKeys);
}

void SdlHost::serve(const HostView& view, WallTime wall) {
    nextService_ = wall + kServiceInterval;
    if (signals_.take()) close();
    pumpEvents(wall);
    keys_.repeat(wall, view.keyQueueEmpty);
    sound_.catchUp(view.now);
    showIfDue(view.screen, wall);
}

// Sleeps, never spins, until machine time is due, serving the window meanwhile.
void SdlHost::sleepUntil(const HostView& view, WallTime due) {
    WallTime wall = wallClock();
    while (wall < due && !halted()) {
        std::this_thread::sleep_for(std::min(due, nextService_) - wall);
        wall = wallClock();
        if (wall >= nextService_) serve(view, wall);
    }
}

// While paused or minimised the machine stands still and the sound holds; afterwards machine
// time goes on in step from the moment it resumes.
void SdlHost::waitWhilePaused(const HostView& view) {
    sound_.setPaused(true);
    while (halted()) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, kPausedWakeMs)) handle(event, wallClock());
        if (signals_.take()) close();
        minimised_ = minimised_ && display_.minimised();
        if (!minimised_) showIfDue(view.screen, wallClock());
    }
    sound_.setPaused(false);
    pacer_.restart();
}

// Presents a changed picture at the display's rate: at most once a refresh, and a change waits
// at most one refresh.
void SdlHost::showIfDue(const Screen& screen, WallTime wall) {
    const bool cursor = screen.mode() == ScreenMode::Text && cursorLit(wall);
    if (!redraw_ && screen.version() == shownVersion_ && cursor == shownCursor_) return;
    if (wall < nextFrame_) return;
    shownVersion_ = screen.version();
    // Screens such as the menu redraw the same picture pass after pass: nothing to show then.
    if (!redraw_ && cursor == shownCursor_ && screen.mode() == shownMode_ &&
        screen.pixels() == shownPixels_)
        return;
    display_.show(screen, cursor);
    shownPixels_ = screen.pixels();
    shownMode_ = screen.mode();
    shownCursor_ = cursor;
    redraw_ = false;
    // After a vsync wait the refresh has just happened; without one, count from the call.
    const WallTime presented = wallClock();
    nextFrame_ =
        std::max(wall + display_.framePeriod(), presented + display_.framePeriod() - kPresentLead);
}

void SdlHost::pumpEvents(WallTime wall) {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        handle(event, wall);
    }
}

void SdlHost::handle(const SDL_Event& event, WallTime wall) {
    switch (event.type) {
        case SDL_QUIT:
            close();
            break;
        case SDL_KEYDOWN:
            keyDown(event.key, wall);
            break;
        case SDL_KEYUP:
            keys_.released(event.key.keysym.scancode);
            break;
        case SDL_TEXTINPUT:
            keys_.textTyped(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            windowEvent(event.window);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            for (const PadKeyChange& change : gamepads_.handle(event)) padKey(change, wall);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            redraw_ = true;
            break;
        default:
            break;
    }
}

void SdlHost::keyDown(const SDL_KeyboardEvent& key, WallTime wall) {
    // The window system's repeats are not a PC's: KeyInput repeats held keys itself.
    if (key.repeat || isModifier(key.keysym)) return;
    const WindowCommand command = windowCommandFor(key.keysym);
    // Any key but a window command ends a pause, and goes no further.
    if (paused_ && (command == WindowCommand::None || command == WindowCommand::Pause)) {
        keys_.pressedForWindow();
        setPaused(false);
        return;
    }
    if (command != WindowCommand::None) {
        keys_.pressedForWindow();
        run(command);
        return;
    }
    keys_.pressed(key.keysym.scancode, namedKeyFor(key.keysym), wall);
}

// A controller's keys are the keyboard's to the game, repeats and replays alike.
void SdlHost::padKey(const PadKeyChange& change, WallTime wall) {
    if (!change.down) {
        keys_.released(change.physicalKey);
    } else if (paused_) {
        setPaused(false);  // as any key ends a pause, and goes no further
    } else {
        keys_.pressedTyping(change.physicalKey, change.key, wall);
    }
}

void SdlHost::setPaused(bool paused) {
    paused_ = paused;
    display_.showPaused(paused);
}

void SdlHost::windowEvent(const SDL_WindowEvent& window) {
    switch (window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimised_ = false;
            redraw_ = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            display_.sizeChanged();
            redraw_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            redraw_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            keys_.releaseAll();
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            display_.readRefreshRate();
            break;
        default:
            break;
    }
}

void SdlHost::run(WindowCommand command) {
    switch (command) {
        case WindowCommand::ToggleFullscreen:
            display_.toggleFullscreen();
            break;
        case WindowCommand::Screenshot:
            saveScreenshot();
            break;
        case WindowCommand::Pause:
            setPaused(true);
            break;
        case WindowCommand::VolumeDown:
            sound_.volume().down();
            showVolume();
            break;
        case WindowCommand::VolumeUp:
            sound_.volume().up();
            showVolume();
            break;
        case WindowCommand::None:
            break;
    }
}

// The program ends from here the one way: the request is taken once, and the best scores are then
// saved while the window, no longer paused, asks nothing more.
void SdlHost::close() {
    if (closed_) return;
    closed_ = true;
    paused_ = false;
    minimised_ = false;
    throw WindowClosed{};
}

void SdlHost::saveScreenshot() {
    if (!screen_) return;
    try {
        std::filesystem::create_directories(screenshotFolder_);
        const auto path = saveNumberedScreenshot(*screen_, screenshotFolder_);
        std::cerr << "skordavane: screenshot " << path.string() << "\n";
    } catch (const std::exception& error) {
        std::cerr << "skordavane: no screenshot: " << error.what() << "\n";
    }
}

// The window's title tells the player the new volume.
void SdlHost::showVolume() {
    const std::string label = sound_.volume().label();
    state_.volume = sound_.volume().level();
    display_.setTitleNote(label);
    std::cerr << "skordavane: " << label << "\n";
}

}  // namespace

std::unique_ptr<Host> makeSdlHost(const WindowOptions& options, Speaker& speaker,
                                  WindowState& state) {
    return std::make_unique<SdlHost>(options, speaker, state);
}

}  // namespace sk
