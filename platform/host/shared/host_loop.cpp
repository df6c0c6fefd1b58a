/*
 * Runs one turn of the host each time the machine reports its time: serve the host if due, wait
 * for the wall clock, stand still while halted, then hand over the keys. Key presses reach it from
 * the host and either go on to the game, end a pause or run a command. Pause changes pass through
 * one setter, which keeps the flag, the note and the host in agreement.
 */
#include "platform/host/shared/host_loop.h"

namespace sk {

void HostLoop::timePassed(const HostView& view, std::vector<std::string>& typedKeys) {
    view_ = &view;
    // This comes before the pacer is asked, so that the skipped time is neither waited for nor its
    // sound played.
    if (ranAhead_) {
        ranAhead_ = false;
        pacer_.restart();
        side_.skipSound(view.now);
    }
    const WallTime wall = wallClock();
    if (side_.serviceDue(wall)) side_.serve(view, wall);
    const WallTime due = pacer_.dueAt(view.now, wall);
    if (side_.worthWaiting(due, wall)) side_.waitUntil(view, due);
    // Checked after serving and waiting, since either may have read the key that pauses.
    if (halted()) waitWhileHalted(view);
    keys_.takeTyped(typedKeys);
    view_ = nullptr;
}

void HostLoop::waitWhileHalted(const HostView& view) {
    side_.holdSound(true);
    while (halted()) side_.haltedTurn(view);
    side_.holdSound(false);
    // The wall clock ran on during the halt, so the old origin no longer fits.
    pacer_.restart();
}

bool HostLoop::keyDown(HostCommand command) {
    if (command == HostCommand::None && !paused_) return true;
    // Stops any repeat and drops the text that follows this press.
    keys_.pressedForWindow();
    if (paused_ && (command == HostCommand::None || command == HostCommand::Pause))
        setPaused(false);
    else
        run(command);
    return false;
}

bool HostLoop::padKeyDown() {
    if (!paused_) return true;
    setPaused(false);
    return false;
}

void HostLoop::focusLost(bool pause) {
    keys_.releaseAll();
    if (pause) setPaused(true);
}

void HostLoop::run(HostCommand command) {
    switch (command) {
        case HostCommand::ToggleFullscreen:
            side_.toggleFullscreen();
            break;
        case HostCommand::Screenshot:
            // The view is only held during timePassed; a command arriving outside it saves
            // nothing.
            if (view_) side_.saveScreenshot(view_->screen());
            break;
        case HostCommand::Pause:
            setPaused(true);
            break;
        case HostCommand::VolumeDown:
            side_.volume().down();
            volumeChanged();
            break;
        case HostCommand::VolumeUp:
            side_.volume().up();
            volumeChanged();
            break;
        case HostCommand::None:
            break;
    }
}

void HostLoop::volumeChanged() {
    notes_.volumeChanged(side_.volume().label(), wallClock());
    side_.showVolume(side_.volume());
}

void HostLoop::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    notes_.setPaused(paused);
    side_.showPaused(paused);
}

}  // namespace sk
