#include "platform/host/page/web_host.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <functional>

#include "platform/failure.h"
#include "platform/host/page/web_display.h"
#include "platform/host/page/web_keys.h"
#include "platform/host/page/web_sound.h"
#include "platform/host/shared/drawn_changes.h"
#include "platform/host/shared/frame_pixels.h"
#include "platform/host/shared/host_loop.h"
#include "platform/host/shared/shown_picture.h"

// What the page does for the game (page.js).
EM_JS(int, webSwitchOffRequested, (), { return Skordavane.switchOffRequested() ? 1 : 0; });
EM_JS(void, webShowPaused, (int paused), { Skordavane.showPaused(!!paused); });
EM_JS(void, webToggleFullscreen, (), { Skordavane.toggleFullscreen(); });
EM_JS(void, webShowVolume, (const char* label, int level),
      { Skordavane.showVolume(UTF8ToString(label), level); });
// Gives the browser its turn for `ms` milliseconds, or until the player's next input (a key, a
// touch, a controller); returns 1 when that came first. `still` while nothing moves or sounds
// (idle, paused or hidden): the page then looks for a newly plugged controller only now and then.
EM_ASYNC_JS(int, webWaitForInput, (int ms, int still),
            { return await Skordavane.waitForInput(ms, !!still); });

namespace sk {

namespace {

// How often the page is served (key repeats, sound, picture) while machine time runs.
constexpr WallTime kServiceInterval = std::chrono::milliseconds(2);
// Each turn given to the browser costs the unwinding and rewinding of the game's call stack, so
// the machine runs this far ahead of the wall clock before it yields, and then yields once;
// while the speaker is silent, a display frame ahead (kSilentYieldAhead, below).
constexpr WallTime kYieldAhead = std::chrono::milliseconds(8);
// While the picture stands still, the speaker is silent and no key is held (a menu waiting for a
// key), the machine runs far ahead, until it draws or plays something, which then waits for its
// moment: the page wakes seldom, and the player's input still wakes it at once.
constexpr WallTime kIdleYieldAhead = std::chrono::seconds(1);
constexpr WallTime kStillBeforeIdle = std::chrono::milliseconds(250);
// The browser draws at the display's rate; a changed picture is handed over at most this often.
constexpr WallTime kFramePeriod = std::chrono::microseconds(16'667);
constexpr WallTime kSilentYieldAhead = kFramePeriod;
// While halted the page waits for input, and wakes by itself for the cursor's blink, as often as
// this while a volume note is to go, and after this long otherwise.
constexpr WallTime kHaltedNoteWake = std::chrono::milliseconds(50);
constexpr WallTime kHaltedWake = std::chrono::seconds(1);

const char* const kWindow = EMSCRIPTEN_EVENT_TARGET_WINDOW;

int milliseconds(WallTime time) {
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(time).count());
}

class WebHost final : public Host, private HostSide {
  public:
    WebHost(Speaker& speaker, const SoundSettings& sound);
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void timePassed(const HostView& view, std::vector<std::string>& typedKeys) override {
        watchWhileIdle(view);
        loop_.timePassed(view, typedKeys);
    }
    void ranAhead() override { loop_.ranAhead(); }

  private:
    static EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void* host);
    static EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* event, void* host);
    static EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* host);
    static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* host);
    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* host);

    // What the shared loop asks of the page.
    bool serviceDue(WallTime wall) const override { return wall >= nextService_; }
    void serve(const HostView& view, WallTime wall) override;
    bool worthWaiting(WallTime due, WallTime wall) const override {
        if (!idle(wall)) return due - wall >= (sound_.silent() ? kSilentYieldAhead : kYieldAhead);
        return stirred_ ? due > wall : due - wall >= kIdleYieldAhead;
    }
    bool idle(WallTime wall) const {
        return sound_.silent() && !loop_.keys().holding() && loop_.notes().settled(wall) &&
               wall - lastChange_ >= kStillBeforeIdle;
    }
    void watchWhileIdle(const HostView& view);
    void waitUntil(const HostView& view, WallTime due) override;
    bool hidden() override { return hidden_; }
    void haltedTurn(const HostView& view) override;
    void holdSound(bool held) override { sound_.setPaused(held); }
    void skipSound(MachineTime now) override { sound_.skipTo(now); }
    void toggleFullscreen() override { webToggleFullscreen(); }
    void saveScreenshot(const Screen& screen) override { display_.saveScreenshot(screen); }
    void showPaused(bool paused) override { webShowPaused(paused ? 1 : 0); }
    Volume& volume() override { return sound_.volume(); }
    // The page tells the player the new volume, and keeps it for the next visit.
    void showVolume(const Volume& volume) override {
        webShowVolume(volume.label().c_str(), volume.level());
    }

    bool keyDown(const EmscriptenKeyboardEvent& event);
    void showIfDue(const HostView& view, WallTime wall);
    // The page lost its picture: the next one is shown whole.
    void redraw() {
        shown_.redraw();
        display_.redraw();
    }

    Speaker& speaker_;
    WebDisplay display_;
    WebSound sound_;
    HostLoop loop_{*this};
    WallTime nextService_{};
    ShownPicture shown_;
    WallTime lastChange_{};  // when the picture last changed
    // While idle: what the machine drew and played since the wall clock last caught up with it.
    DrawnChanges drawn_;
    MachineTime tonesUntil_ = 0;
    bool stirred_ = false;
    bool hidden_ = false;
};

// Keys of the browser's own (Ctrl+R, F5, ...) are left to it; keys the game or the page takes
// do not scroll the page.
int physicalKeyOf(const EmscriptenKeyboardEvent& event) {
    return static_cast<int>(std::hash<std::string_view>{}(event.code));
}

WebHost::WebHost(Speaker& speaker, const SoundSettings& sound)
    : speaker_(speaker), sound_(speaker, sound) {
    emscripten_set_keydown_callback(kWindow, this, true, onKeyDown);
    emscripten_set_keyup_callback(kWindow, this, true, onKeyUp);
    emscripten_set_blur_callback(kWindow, this, true, onBlur);
    emscripten_set_resize_callback(kWindow, this, true, onResize);
    emscripten_set_visibilitychange_callback(this, true, onVisibility);
    EmscriptenVisibilityChangeEvent visibility{};
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
        hidden_ = visibility.hidden;
}

WebHost::~WebHost() {
    emscripten_set_keydown_callback(kWindow, nullptr, true, nullptr);
    emscripten_set_keyup_callback(kWindow, nullptr, true, nullptr);
    emscripten_set_blur_callback(kWindow, nullptr, true, nullptr);
    emscripten_set_resize_callback(kWindow, nullptr, true, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
    webShowPaused(0);
}

EM_BOOL WebHost::onKeyDown(int, const EmscriptenKeyboardEvent* event, void* host) {
    return static_cast<WebHost*>(host)->keyDown(*event) ? EM_TRUE : EM_FALSE;
}

EM_BOOL WebHost::onKeyUp(int, const EmscriptenKeyboardEvent* event, void* host) {
    static_cast<WebHost*>(host)->loop_.keys().released(physicalKeyOf(*event));
    return EM_FALSE;
}

EM_BOOL WebHost::onBlur(int, const EmscriptenFocusEvent*, void* host) {
    static_cast<WebHost*>(host)->loop_.focusLost(false);
    return EM_FALSE;
}

EM_BOOL WebHost::onResize(int, const EmscriptenUiEvent*, void* host) {
    static_cast<WebHost*>(host)->redraw();
    return EM_FALSE;
}

EM_BOOL WebHost::onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* host) {
    auto& self = *static_cast<WebHost*>(host);
    self.hidden_ = event->hidden;
    self.redraw();
    return EM_FALSE;
}

// Returns whether the page keeps the key from the browser.
bool WebHost::keyDown(const EmscriptenKeyboardEvent& event) {
    const PageKey key =
        pageKeyFor(event.key, event.code, event.ctrlKey, event.altKey, event.metaKey);
    // The browser's repeats are not a PC's: KeyInput repeats held keys itself.
    if (!key.forGame || event.repeat) return key.keptFromPage;
    if (!loop_.keyDown(key.command)) return true;
    loop_.keys().pressed(physicalKeyOf(event), key.named, wallClock());
    if (!key.named) loop_.keys().textTyped(key.text);
    return true;
}

// Something drawn or played while the machine runs ahead idle stops it there (worthWaiting).
void WebHost::watchWhileIdle(const HostView& view) {
    // The wall clock of the last service is near enough, and costs no look at the clock.
    if (!idle(nextService_ - kServiceInterval)) return;
    const bool drew = drawn_.changed(view.drawn());
    const bool played = speaker_.busyUntil() != tonesUntil_;
    tonesUntil_ = speaker_.busyUntil();
    stirred_ = stirred_ || drew || played;
}

void WebHost::serve(const HostView& view, WallTime wall) {
    nextService_ = wall + kServiceInterval;
    if (webSwitchOffRequested()) throw PowerOff{};
    loop_.keys().repeat(wall, view.keyQueueEmpty);
    // Never sound ahead of its time, however far the machine ran ahead idle.
    sound_.catchUp(loop_.pacer().dueBy(wall + kYieldAhead, view.now));
    if (loop_.pacer().dueBy(wall, view.now) == view.now) stirred_ = false;
    // What the machine drew ahead of the wall clock is shown when its moment comes.
    if (!stirred_) showIfDue(view, wall);
}

// The next wall time the picture needs the page by itself: the text cursor's blink.
WallTime nextBlink(const Screen& screen, WallTime wall, WallTime due) {
    if (screen.mode() != ScreenMode::Text) return due;
    return std::min(due, (wall / kCursorBlinkPhase + 1) * kCursorBlinkPhase);
}

// Gives the browser its turn until machine time is due, serving the page meanwhile; the
// player's input ends the wait, so that the machine takes it at once.
void WebHost::waitUntil(const HostView& view, WallTime due) {
    WallTime wall = wallClock();
    const bool idleAhead = idle(wall);
    while (wall < due && !loop_.halted()) {
        const WallTime until = nextBlink(view.drawn(), wall, due);
        const bool input = webWaitForInput(milliseconds(until - wall), idleAhead ? 1 : 0) != 0;
        wall = wallClock();
        if (wall >= nextService_) serve(view, wall);
        if (input) {
            // Nothing of the time run ahead idle was seen or heard: from the key on the pace
            // starts in step, so that the game answers at once.
            if (idleAhead) loop_.ranAhead();
            return;
        }
    }
}

// While paused or hidden the page waits for the player, and wakes now and then by itself.
void WebHost::haltedTurn(const HostView& view) {
    const WallTime wall = wallClock();
    const WallTime wake = wall + (loop_.notes().settled(wall) ? kHaltedWake : kHaltedNoteWake);
    webWaitForInput(milliseconds(nextBlink(view.drawn(), wall, wake) - wall), 1);
    if (webSwitchOffRequested()) throw PowerOff{};
    if (!hidden_) showIfDue(view, wallClock());
}

// Hands a changed picture to the canvas at most once a display frame. The screen is asked for
// only then: drawing the machine holds back is painted when someone looks.
void WebHost::showIfDue(const HostView& view, WallTime wall) {
    if (!shown_.frameDue(wall)) return;
    const Screen& screen = view.screen();
    const std::optional<bool> cursor = shown_.toShow(screen, wall);
    const RowSpan notesChanged = loop_.notes().take(wall, screen.geometry());
    if (!cursor && notesChanged.first > notesChanged.last) return;
    const bool lit = cursor.value_or(screen.mode() == ScreenMode::Text && cursorLit(wall));
    display_.show(screen, lit, loop_.notes(), notesChanged);
    shown_.shown(screen, lit, wall + kFramePeriod);
    // The cursor's blink alone leaves the page idle.
    if ((cursor && shown_.pictureChanged()) || notesChanged.first <= notesChanged.last)
        lastChange_ = wall;
}

}  // namespace

std::unique_ptr<Host> makeWebHost(Speaker& speaker, const SoundSettings& sound) {
    return std::make_unique<WebHost>(speaker, sound);
}

}  // namespace sk
