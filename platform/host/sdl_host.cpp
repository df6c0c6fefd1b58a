#include "platform/host/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "platform/failure.h"
#include "platform/host/sdl_display.h"
#include "platform/host/sdl_gamepad.h"
#include "platform/host/sdl_keys.h"
#include "platform/host/sdl_sound.h"
#include "platform/host/sdl_window_events.h"
#include "platform/host/shared/frame_pixels.h"
#include "platform/host/shared/key_input.h"
#include "platform/host/shared/pacer.h"
#include "platform/host/shared/screenshot_file.h"
#include "platform/host/shared/stop_signals.h"

namespace sk {

namespace {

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

// Whole milliseconds to wait from `wall` until `due`, rounded up so that a wait never ends early.
int millisecondsUntil(WallTime due, WallTime wall) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(due - wall).count();
    return static_cast<int>(std::clamp<decltype(ms)>(ms, 0, 1000));
}

// The machine runs ahead of the wall clock until it has computed the next display frame, then
// the thread sleeps until that frame is due, or until an event (a key) comes: it wakes about
// once a display frame, and a key enters the machine the moment it arrives.
class SdlHost final : public Host {
  public:
    SdlHost(const WindowOptions& options, Speaker& speaker, WindowState& state)
        : speaker_(speaker),
          display_(options, state),
          events_(display_.window()),
          sound_(speaker, options.sound),
          state_(state),
          screenshotFolder_(options.screenshotFolder) {
        state_.volume = sound_.volume().level();
    }

    void timePassed(const HostView& view, std::vector<std::string>& typedKeys) override;

  private:
    void serve(const HostView& view, WallTime wall);
    void waitForFrame(const HostView& view, WallTime due);
    bool waitForEvent(WallTime until);
    void feedSound(const HostView& view, WallTime wall);
    void waitWhilePaused(const HostView& view);
    void show(const HostView& view, WallTime wall);
    void pumpEvents(WallTime wall);
    // Handles the events SDL has read already.
    void handleQueued(WallTime wall);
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

    Speaker& speaker_;
    SdlLibrary library_;
    StopSignals signals_;
    SdlDisplay display_;
    WindowEvents events_;
    SdlSound sound_;
    Gamepads gamepads_;
    WindowState& state_;
    std::filesystem::path screenshotFolder_;
    KeyInput keys_;
    Pacer pacer_;
    const HostView* view_ = nullptr;  // during timePassed, for a screenshot
    WallTime nextFrame_{};
    WallTime nextSound_{};
    bool paused_ = false;
    bool minimised_ = false;
    bool closed_ = false;
};

void SdlHost::timePassed(const HostView& view, std::vector<std::string>& typedKeys) {
    view_ = &view;
    const WallTime wall = wallClock();
    if (wall >= nextFrame_) serve(view, wall);
    const WallTime due = pacer_.dueAt(view.now, wall);
    if (due >= nextFrame_) waitForFrame(view, due);
    if (halted()) waitWhilePaused(view);
    keys_.takeTyped(typedKeys);
    view_ = nullptr;
}

// Once a display frame: events, key repeats, sound and the picture.
void SdlHost::serve(const HostView& view, WallTime wall) {
    if (signals_.take()) close();
    pumpEvents(wall);
    keys_.repeat(wall, view.keyQueueEmpty);
    feedSound(view, wall);
    show(view, wall);
}

// Machine time has reached the next frame: sleeps, never spins, until the frame is due and is
// shown. A key typed meanwhile ends the wait at once, so that it reaches the game without delay.
void SdlHost::waitForFrame(const HostView& view, WallTime due) {
    WallTime wall = wallClock();
    while (wall < due && !halted()) {
        const bool typed = waitForEvent(std::min({due, nextFrame_, nextSound_}));
        wall = wallClock();
        if (wall >= nextFrame_)
            serve(view, wall);
        else if (wall >= nextSound_)
            feedSound(view, wall);
        if (typed || wall < nextFrame_) return;
    }
}

// The machine runs ahead by up to a frame; its sound goes to the device in step with the wall
// clock, twice a frame while a tone sounds, so that the device's queue never runs low.
void SdlHost::feedSound(const HostView& view, WallTime wall) {
    const MachineTime until = pacer_.dueBy(wall, view.now);
    sound_.catchUp(until);
    // Silence may run short unheard: the window wakes between frames only while a tone sounds.
    const bool sounding = speaker_.busyUntil() > until;
    nextSound_ = sounding ? wall + display_.framePeriod() / 2 : WallTime::max();
}

// Waits for an event until wall time `until`; handles what comes. Returns whether keys arrived.
bool SdlHost::waitForEvent(WallTime until) {
    if (!events_.wait(millisecondsUntil(until, wallClock()), gamepads_.anyOpen())) return false;
    handleQueued(wallClock());
    return keys_.hasTyped();
}

// While paused or minimised the machine stands still and the sound holds; afterwards machine
// time goes on in step from the moment it resumes.
void SdlHost::waitWhilePaused(const HostView& view) {
    sound_.setPaused(true);
    while (halted()) {
        if (events_.wait(kPausedWakeMs, gamepads_.anyOpen())) handleQueued(wallClock());
        if (signals_.take()) close();
        minimised_ = minimised_ && display_.minimised();
        if (!minimised_) show(view, wallClock());
    }
    sound_.setPaused(false);
    pacer_.restart();
}

// Shows the picture if it changed, and sets when the next frame is due.
void SdlHost::show(const HostView& view, WallTime wall) {
    const Screen& screen = view.screen();
    const bool cursor = screen.mode() == ScreenMode::Text && cursorLit(wall);
    display_.show(screen, cursor);
    // On the display's beat; after a stall the beat starts again from now.
    nextFrame_ += display_.framePeriod();
    if (nextFrame_ <= wall) nextFrame_ = wall + display_.framePeriod();
}

void SdlHost::pumpEvents(WallTime wall) {
    events_.read(gamepads_.anyOpen());
    handleQueued(wall);
}

void SdlHost::handleQueued(WallTime wall) {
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
            display_.redraw();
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
            display_.redraw();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            display_.sizeChanged();
            display_.redraw();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            display_.redraw();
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
    if (!view_) return;
    try {
        std::filesystem::create_directories(screenshotFolder_);
        const auto path = saveNumberedScreenshot(view_->screen(), screenshotFolder_);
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
