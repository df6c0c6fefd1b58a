#pragma once

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host/shared/host_command.h"
#include "platform/host/shared/key_input.h"
#include "platform/host/shared/pacer.h"
#include "platform/host/shared/picture_notes.h"
#include "platform/host/shared/volume.h"
#include "platform/host/shared/wall_clock.h"
#include "platform/screen.h"

namespace sk {

// What a host that plays for a person does in the loop every such host shares: its own events,
// picture and sound, and the player's commands.
class HostSide {
  public:
    virtual ~HostSide() = default;

    // Whether the host is due to be served at `wall`.
    virtual bool serviceDue(WallTime wall) const = 0;
    // Reads what came (keys, the window's changes), repeats the held key, sends the sound and
    // shows the picture.
    virtual void serve(const HostView& view, WallTime wall) = 0;
    // Whether machine time due at `due` lies far enough ahead of `wall` to wait for.
    virtual bool worthWaiting(WallTime due, WallTime wall) const = 0;
    // Waits until `due` or until a key comes, serving the host meanwhile.
    virtual void waitUntil(const HostView& view, WallTime due) = 0;
    // The host is out of sight (a minimised window, a hidden page).
    virtual bool hidden() = 0;
    // One short turn while the machine stands still: waits a moment, reads what came, and shows
    // the picture while in sight (the cursor blinks on).
    virtual void haltedTurn(const HostView& view) = 0;
    // Holds the sound while the machine stands still, and lets it go on after.
    virtual void holdSound(bool held) = 0;
    // Drops the sound up to machine time `now` unheard (the machine ran ahead unseen).
    virtual void skipSound(MachineTime now) = 0;

    virtual void toggleFullscreen() = 0;
    // Saves the screen as the machine has it (no cursor, nothing of the host's).
    virtual void saveScreenshot(const Screen& screen) = 0;
    // Tells the player that the game is paused, or goes on.
    virtual void showPaused(bool paused) = 0;
    // The player's volume, which the volume keys move, and how the host tells its new level.
    virtual Volume& volume() = 0;
    virtual void showVolume(const Volume& volume) = 0;
};

// The run loop, the pause and the commands of every host that plays for a person. The machine
// runs ahead of the wall clock until the host thinks it worth waiting, then the host waits until
// machine time is due; while paused or out of sight the machine stands still and the sound holds,
// and afterwards machine time goes on in step from the moment it resumes. The pause and the
// volume are noted over the picture, and told the host.
class HostLoop {
  public:
    explicit HostLoop(HostSide& side) : side_(side) {}

    // The host's Host::timePassed.
    void timePassed(const HostView& view, std::vector<std::string>& typedKeys);

    // A key went down that the host reads as `command`. Returns whether it goes on to the game:
    // any key but a command ends a pause and goes no further; commands other than Pause are
    // carried out whether paused or not, so that the volume keys leave a pause alone.
    bool keyDown(HostCommand command);
    // A game controller's key went down; returns whether it goes on to the game (it ends a
    // pause, as a key does).
    bool padKeyDown();
    // The game goes on, and says so (the host is closing, or the player asked).
    void resume() { setPaused(false); }
    // The machine ran ahead without the host: at the next call the pace starts in step from
    // there, neither racing nor sleeping for the time skipped, and the skipped sound is dropped.
    void ranAhead() { ranAhead_ = true; }
    // The host lost the keyboard: nothing is held any more, and with `pause` the game pauses
    // until the next key, as after Pause.
    void focusLost(bool pause);

    bool paused() const { return paused_; }
    bool halted() { return paused_ || side_.hidden(); }
    KeyInput& keys() { return keys_; }
    const KeyInput& keys() const { return keys_; }
    // What the host writes over its picture: the pause and the volume.
    PictureNotes& notes() { return notes_; }
    const PictureNotes& notes() const { return notes_; }
    const Pacer& pacer() const { return pacer_; }

  private:
    void run(HostCommand command);
    void setPaused(bool paused);
    void volumeChanged();
    void waitWhileHalted(const HostView& view);

    HostSide& side_;
    KeyInput keys_;
    Pacer pacer_;
    PictureNotes notes_;
    const HostView* view_ = nullptr;  // during timePassed, for a screenshot
    bool paused_ = false;
    bool ranAhead_ = false;
};

}  // namespace sk
