#pragma once

#include <cstddef>
#include <vector>

#include "platform/draw_command.h"
#include "platform/touched_tiles.h"

namespace sk {

// The game redraws its picture pass after pass, most often with exactly the commands of the
// pass before. Every drawing command only overwrites pixels with values of its own, so a pass
// that repeats the previous one command for command, drawn over what that one left, changes
// nothing: the memo holds such commands back instead of drawing them. While a pass still
// repeats, the screen is behind by the commands held back so far; they are painted the moment
// anything may look at the screen, and as soon as the pass turns out different. Of those, only
// the ones that would show are painted: a command shows only where the rest of the previous
// pass drew over it, or where it meets one painted since.
class PassMemo {
  public:
    // Disabled, every command is drawn at once (the plain path, kept for comparison).
    PassMemo(Screen& screen, bool enabled) : screen_(screen), enabled_(enabled) {}

    // The result of `command` when the pass so far, this command included, repeats the
    // previous one, so that it need not be drawn; nullptr when it must be drawn now (whatever
    // was held back is then painted first).
    const DrawResult* repeat(const DrawCommand& command) {
        if (repeating_ && matched_ < previous_.size() && previous_[matched_].command == command)
            return &previous_[matched_++].result;
        diverge();
        return nullptr;
    }
    // Keeps a command that was drawn, for the comparison with the next pass.
    void drawn(const DrawCommand& command, const DrawResult& result);
    // Paints what is held back: the screen then shows what the plain path shows.
    void paintHeldBack();
    // A pass ends (the game looks at the keyboard between passes).
    void passEnded();
    // The screen changed other than by overwriting (a scroll, a clear, a new mode): no pass
    // before this point can be repeated over it.
    void screenReset();

  private:
    // This pass is not a repeat (any more): the screen is brought up to date.
    void diverge();
    // The commands matched so far become this pass's own, painted on the screen.
    void keepMatchedAsDrawn();
    // Clears `tiles` and adds where the previous pass drew from its command `from` on.
    void previousPassFrom(std::size_t from, TouchedTiles& tiles) const;
    struct Entry {
        DrawCommand command;
        DrawResult result;
    };

    // Paints the parts of a held-back command that show.
    void paintWhereItShows(const Entry& held);
    bool shows(const PixelBox& box) const;
    // `box` was painted.
    void paint(const PixelBox& box);

    // Passes longer than this are not compared: the game's passes are a few dozen commands.
    static constexpr std::size_t kLongestPass = 4096;

    Screen& screen_;
    bool enabled_;
    std::vector<Entry> previous_;  // the last pass (since the last reset), as drawn
    std::vector<Entry> current_;   // this pass, once it differs from the previous one
    std::size_t matched_ = 0;      // commands of this pass equal to the previous pass's
    std::size_t painted_ = 0;      // of those, the ones painted already
    bool repeating_ = false;       // every command of this pass so far equals the previous's
    bool overlong_ = false;
    TouchedTiles overwritten_;   // where the previous pass drew after the commands matched
    TouchedTiles paintedTiles_;  // where this pass painted held-back commands
    bool paintedAny_ = false;
    SpriteTrace trace_;
};

}  // namespace sk
