#include "platform/host/window/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>

#include "platform/failure.h"
#include "platform/host/shared/frame_pixels.h"
#include "platform/host/shared/host_loop.h"
#include "platform/host/shared/stop_signals.h"
#include "platform/host/shared/window_closed.h"
#include "platform/host/window/sdl_display.h"
#include "platform/host/window/sdl_gamepad.h"
#include "platform/host/window/sdl_keys.h"
#include "platform/host/window/sdl_lost_display.h"
#include "platform/host/window/sdl_sound.h"
#include "platform/host/window/sdl_window_events.h"

namespace sk {

namespace {

// While paused or minimised the window wakes this often (milliseconds), for the cursor's blink.
constexpr int kPausedWakeMs = 50;

// SDL from the first subsystem to the last. The stop signals are the host's (StopSignals).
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
class SdlHost final : public Host, private HostSide {
  public:
    SdlHost(const WindowOptions& options, Speaker& speaker, WindowState& state)
        : speaker_(speaker),
          display_(options, state),
          events_(display_.window()),
          lostDisplay_(options.lastWords),
          sound_(speaker, options.sound),
          state_(state),
          saveScreenshot_(options.saveScreenshot),
          pauseOnFocusLoss_(options.pauseOnFocusLoss),
          spacePauses_(options.spacePauses) {
        state_.volume = sound_.volume().level();
    }

    void timePassed(const HostView& view, std::vector<std::string>& typedKeys) override {
        // The last words save through the machine, which comes here on its way: nothing to show.
        if (lostDisplay_.lost()) return;
        loop_.timePassed(view, typedKeys);
    }
    void ranAhead() override { loop_.ranAhead(); }

  private:
    // What the shared loop asks of the window.
    bool serviceDue(WallTime wall) const override { return wall >= nextFrame_; }
    void serve(const HostView& view, WallTime wall) override;
    bool worthWaiting(WallTime due, WallTime) const override { return due >= nextFrame_; }
    void waitUntil(const HostView& view, WallTime due) override;
    bool hidden() override { return minimised_; }
    void haltedTurn(const HostView& view) override;
    void holdSound(bool held) override { sound_.setPaused(held); }
    void skipSound(MachineTime now) override { sound_.skipTo(now); }
    void toggleFullscreen() override { display_.toggleFullscreen(); }
    void saveScreenshot(const Screen& screen) override;
    void showPaused(bool) override { display_.showTitle(loop_.notes(), wallClock()); }
    Volume& volume() override { return sound_.volume(); }
    void showVolume(const Volume& volume) override;

    bool waitForEvent(WallTime until);
    void feedSound(const HostView& view, WallTime wall);
    void show(const HostView& view, WallTime wall);
    void pumpEvents(WallTime wall);
    // Handles the events SDL has read already.
    void handleQueued(WallTime wall);
    void handle(const SDL_Event& event, WallTime wall);
    void keyDown(const SDL_KeyboardEvent& key, WallTime wall);
    void padKey(const PadKeyChange& change, WallTime wall);
    void windowEvent(const SDL_WindowEvent& window);
    void close(bool bySignal);

    Speaker& speaker_;
    SdlLibrary library_;
    StopSignals signals_;
    SdlDisplay display_;
    WindowEvents events_;
    LostDisplayWatch lostDisplay_;
    SdlSound sound_;
    Gamepads gamepads_;
    WindowState& state_;
    std::function<void(const Screen&)> saveScreenshot_;
    bool pauseOnFocusLoss_;
    bool spacePauses_;
    HostLoop loop_{*this};
    WallTime nextFrame_{};
    WallTime nextSound_{};
    bool minimised_ = false;
    bool closed_ = false;
};

// Once a display frame: events, key repeats, sound and the picture.
void SdlHost::serve(const HostView& view, WallTime wall) {
    if (signals_.take()) close(true);
    pumpEvents(wall);
    loop_.keys().repeat(wall, view.keyQueueEmpty);
    feedSound(view, wall);
    show(view, wall);
}

// Machine time has reached the next frame: sleeps, never spins, until the frame is due and is
// shown. A key typed meanwhile ends the wait at once, so that it reaches the game without delay.
void SdlHost::waitUntil(const HostView& view, WallTime due) {
    WallTime wall = wallClock();
    while (wall < due && !loop_.halted()) {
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
    const MachineTime until = loop_.pacer().dueBy(wall, view.now);
    sound_.catchUp(until);
    // Silence may run short unheard: the window wakes between frames only while a tone sounds.
    const bool sounding = speaker_.busyUntil() > until;
    nextSound_ = sounding ? wall + display_.framePeriod() / 2 : WallTime::max();
}

// Waits for an event until wall time `until`; handles what comes. Returns whether keys arrived.
bool SdlHost::waitForEvent(WallTime until) {
    if (!events_.wait(millisecondsUntil(until, wallClock()), gamepads_.anyOpen())) return false;
    handleQueued(wallClock());
    return loop_.keys().hasTyped();
}

// While paused or minimised the window wakes now and then, for the cursor's blink.
void SdlHost::haltedTurn(const HostView& view) {
    if (events_.wait(kPausedWakeMs, gamepads_.anyOpen())) handleQueued(wallClock());
    if (signals_.take()) close(true);
    minimised_ = minimised_ && display_.minimised();
    if (!minimised_) show(view, wallClock());
}

// Shows the picture if it changed, and sets when the next frame is due.
void SdlHost::show(const HostView& view, WallTime wall) {
    const Screen& screen = view.screen();
    const bool cursor = screen.mode() == ScreenMode::Text && cursorLit(wall);
    const RowSpan notesChanged = loop_.notes().take(wall, screen.geometry());
    display_.show(screen, cursor, loop_.notes(), notesChanged);
    display_.showTitle(loop_.notes(), wall);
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
            close(false);
            break;
        case SDL_KEYDOWN:
            keyDown(event.key, wall);
            break;
        case SDL_KEYUP:
            loop_.keys().released(event.key.keysym.scancode);
            break;
        case SDL_TEXTINPUT:
            loop_.keys().textTyped(event.text.text);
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
    const bool pause = spacePauses_ && key.keysym.sym == SDLK_SPACE;
    if (loop_.keyDown(pause ? HostCommand::Pause : hostCommandFor(key.keysym)))
        loop_.keys().pressed(key.keysym.scancode, namedKeyFor(key.keysym), wall);
}

// A controller's keys are the keyboard's to the game, repeats and replays alike.
void SdlHost::padKey(const PadKeyChange& change, WallTime wall) {
    if (!change.down)
        loop_.keys().released(change.physicalKey);
    else if (loop_.padKeyDown())
        loop_.keys().pressedTyping(change.physicalKey, change.key, wall);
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
            loop_.focusLost(pauseOnFocusLoss_);
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            display_.readRefreshRate();
            break;
        default:
            break;
    }
}

// The program ends from here the one way: the request is taken once, and the best scores are then
// saved while the window, no longer paused, asks nothing more.
void SdlHost::close(bool bySignal) {
    if (closed_) return;
    closed_ = true;
    loop_.resume();
    minimised_ = false;
    throw WindowClosed{bySignal};
}

void SdlHost::saveScreenshot(const Screen& screen) {
    if (saveScreenshot_) saveScreenshot_(screen);
}

// The window's title tells the player the new volume, for as long as the picture does.
void SdlHost::showVolume(const Volume& volume) {
    state_.volume = volume.level();
    display_.showTitle(loop_.notes(), wallClock());
    std::cerr << "skordavane: " << volume.label() << "\n";
}

}  // namespace

std::unique_ptr<Host> makeSdlHost(const WindowOptions& options, Speaker& speaker,
                                  WindowState& state) {
    return std::make_unique<SdlHost>(options, speaker, state);
}

}  // namespace sk
