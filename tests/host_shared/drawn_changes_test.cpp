/*
 * Runs each drawing in a table against a new Screen and a new DrawnChanges, and checks whether
 * changed() reports it. A call to changed() also remembers what it saw, so each look is measured
 * against the one before and the order of the looks is part of the test.
 */
#include "platform/host/shared/drawn_changes.h"

#include <gtest/gtest.h>

#include <functional>

namespace sk {
namespace {

// What the machine does to its screen, and whether a host running ahead must see it.
struct Drawing {
    const char* what;
    ScreenMode mode;
    std::function<void(Screen&)> draw;
    bool shows;
};

TEST(DrawnChanges, SeesWhatMayShowAndNothingElse) {
    const Drawing drawings[] = {
        {"nothing", ScreenMode::Mode12, [](Screen&) {}, false},
        {"the version counted alone, as a repeated pass does", ScreenMode::Mode12,
         [](Screen& s) { s.touch(); }, false},
        {"a pixel, not yet counted", ScreenMode::Mode13, [](Screen& s) { s.setPixel(3, 199, 4); },
         true},
        {"a pixel, then counted", ScreenMode::Mode12,
         [](Screen& s) {
             // Mode 12 is 640 pixels wide, so this is the last column of the first row.
             s.setPixel(639, 0, 4);
             s.touch();
         },
         true},
        {"a character", ScreenMode::Text, [](Screen& s) { s.drawCharacter(25, 80, 'x', 7, 0); },
         true},
        {"the text cursor moved", ScreenMode::Text, [](Screen& s) { s.cursorColumn = 9; }, true},
        {"the cursor moved in graphics, where it is not shown", ScreenMode::Mode13,
         [](Screen& s) { s.cursorRow = 9; }, false},
        {"a new mode", ScreenMode::Text, [](Screen& s) { s.setMode(ScreenMode::Mode13); }, true},
    };
    for (const Drawing& drawing : drawings) {
        Screen screen;
        screen.setMode(drawing.mode);
        DrawnChanges drawn;
        // A new DrawnChanges has seen nothing and reports a change whatever the screen holds. This
        // look uses that up, so that the one after drawing answers for the drawing alone.
        EXPECT_TRUE(drawn.changed(screen)) << drawing.what << ": the first look";
        EXPECT_FALSE(drawn.changed(screen)) << drawing.what << ": nothing since";
        drawing.draw(screen);
        EXPECT_EQ(drawn.changed(screen), drawing.shows) << drawing.what;
        // Once the machine has counted the change and the host has looked, it is old news.
        screen.touch();
        // The result is left unchecked, as this look may still report the change; the next one
        // must not.
        drawn.changed(screen);
        EXPECT_FALSE(drawn.changed(screen)) << drawing.what << ": seen";
    }
}

}  // namespace
}  // namespace sk
