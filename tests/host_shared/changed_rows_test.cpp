/*
 * Checks that the row tracker reports the screen rows a host must redraw, no fewer and no more. A
 * take compares the screen with what was last taken and returns a count, after which single rows
 * can be queried. Hosts can add rows to that result, hand it back when a picture was not shown, or
 * forget the picture altogether. Random drawing is checked against a slow full compare and against
 * an image that copies only the reported rows. Drawing is followed by touch() before the next
 * take.
 */
#include "platform/host/shared/changed_rows.h"

#include <gtest/gtest.h>

#include <random>

namespace sk {
namespace {

// The rows where two frames differ, by comparing every pixel.
std::vector<int> differingRows(const std::vector<std::uint8_t>& before, const Screen& screen) {
    // `before` must come from a screen of the same size, as it is indexed with the current width;
    // the random drawing never changes mode.
    std::vector<int> rows;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (before[static_cast<std::size_t>(y * screen.width() + x)] != screen.pixel(x, y)) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

// Taking uses the changes up, so a second call without new drawing gives an empty list. The
// returned count is checked against the rows flagged one by one.
std::vector<int> takenRows(ChangedRows& changed, const Screen& screen) {
    const int count = changed.take(screen, false);
    std::vector<int> rows;
    for (int y = 0; y < screen.height(); ++y) {
        if (changed.changed(y)) rows.push_back(y);
    }
    EXPECT_EQ(count, static_cast<int>(rows.size()));
    return rows;
}

// Random drawing, much of it painting what is there already, as the game's passes do.
void drawSomething(Screen& screen, std::mt19937& random) {
    // Positions run past all edges of the 320 by 200 screen, so clipped and wholly invisible
    // drawing occurs too. Four colours make repainting a pixel with its own colour common.
    std::uniform_int_distribution<int> what(0, 9), x(-10, 330), y(-10, 210), colour(0, 3),
        row(1, 25), column(1, 40);
    switch (what(random)) {
        case 0:
            screen.setPixel(x(random), y(random), colour(random));
            break;
        case 1:
            screen.drawCharacter(row(random), column(random), 'A', colour(random), 0);
            break;
        case 2:
            screen.scrollUp();
            break;
        default: {
            const int left = x(random), top = y(random);
            // The remainder keeps the sign of a negative value: x = -10 gives a right edge 10 left
            // of `left`, so reversed rectangles are tried as well.
            screen.fillRect(left, top, left + x(random) % 40, top + y(random) % 30, colour(random));
        }
    }
    screen.touch();
}

TEST(ChangedRows, FindsExactlyTheRowsAFullCompareOfTheFrameFinds) {
    Screen screen;
    screen.setMode(ScreenMode::Mode13);
    ChangedRows changed;
    std::mt19937 random(16);
    std::uniform_int_distribution<int> batch(0, 6);
    EXPECT_EQ(takenRows(changed, screen).size(), 200u) << "the first frame is whole";
    for (int frame = 0; frame < 3000; ++frame) {
        // This is a copy, since the drawing below changes the screen's own pixels.
        const std::vector<std::uint8_t> before = screen.pixels();
        // A batch may be 0, and then both lists must be empty.
        for (int i = batch(random); i > 0; --i) drawSomething(screen, random);
        ASSERT_EQ(takenRows(changed, screen), differingRows(before, screen)) << "frame " << frame;
    }
}

TEST(ChangedRows, AModeChangeOrAForgottenPictureSendsEveryRow) {
    Screen screen;
    ChangedRows changed;
    // Uses up the first, whole frame, so that the next take can show 0 for an untouched screen.
    changed.take(screen, false);
    EXPECT_EQ(changed.take(screen, false), 0);
    screen.setMode(ScreenMode::Mode12);
    EXPECT_EQ(changed.take(screen, false), 480);
    EXPECT_EQ(changed.take(screen, false), 0);
    // Nothing is drawn here; forgetting alone makes all 480 rows due again.
    changed.forget();
    EXPECT_EQ(changed.take(screen, false), 480);
}

TEST(ChangedRows, RowsAddedByTheHostAreReportedWithTheChangedOnes) {
    Screen screen;
    ChangedRows changed;
    changed.take(screen, false);
    screen.fillRect(0, 10, 5, 10, 4);
    screen.touch();
    changed.take(screen, false);
    // Adds to the result of the last take, without a new one. Row 10 stays reported, and row 11
    // shows that nothing between the two was swept in.
    changed.add(398, 420);
    EXPECT_TRUE(changed.changed(10));
    EXPECT_TRUE(changed.changed(398));
    EXPECT_TRUE(changed.changed(399));
    EXPECT_FALSE(changed.changed(11));
}

TEST(ChangedRows, TheCursorsRowsChangeWhenItBlinksOrMoves) {
    Screen screen;  // the text screen, 16 lines a cell: the cursor is its bottom two
    ChangedRows changed;
    changed.take(screen, true);
    EXPECT_EQ(changed.take(screen, true), 0) << "lit as before";
    EXPECT_EQ(changed.take(screen, false), 2) << "gone out";
    EXPECT_TRUE(changed.changed(14));
    EXPECT_TRUE(changed.changed(15));
    EXPECT_EQ(changed.take(screen, true), 2) << "lit again";
    screen.cursorRow = 3;
    EXPECT_EQ(changed.take(screen, true), 4) << "moved: the rows it left and those it covers";
    EXPECT_TRUE(changed.changed(15));
    EXPECT_TRUE(changed.changed(46));
    screen.cursorColumn = 9;
    EXPECT_EQ(changed.take(screen, true), 2) << "along its row";
    screen.setMode(ScreenMode::Mode13);
    EXPECT_EQ(changed.take(screen, true), 200) << "no cursor on a graphics screen";
}

// A window's image that takes the changed rows as a window does, but can refuse a picture (no
// surface, a lock that failed): what it holds must still end up as the screen is.
struct RefusingImage {
    // Shows the screen through `changed`; returns whether the image took the picture.
    bool present(ChangedRows& changed, const Screen& screen, bool refuse) {
        changed.take(screen, false);
        if (refuse) {
            // The take above has already used the changes up, so they must be handed back or these
            // rows would never be sent again.
            changed.notShown();
            return false;
        }
        const auto width = static_cast<std::size_t>(screen.width());
        pixels.resize(screen.pixels().size());
        for (int y = 0; y < screen.height(); ++y) {
            // Skipped rows keep what an earlier picture put there, so a row missed by the tracker
            // stays stale and shows up in the comparison.
            if (!changed.changed(y)) continue;
            const auto row = screen.pixels().begin() + static_cast<std::ptrdiff_t>(y * width);
            std::copy(row, row + static_cast<std::ptrdiff_t>(width),
                      pixels.begin() + static_cast<std::ptrdiff_t>(y * width));
        }
        return true;
    }
    std::vector<std::uint8_t> pixels;
};

TEST(ChangedRows, RowsARefusedPictureHeldArriveWithTheNextOne) {
    Screen screen;
    screen.setMode(ScreenMode::Mode13);
    ChangedRows changed;
    RefusingImage image;
    ASSERT_TRUE(image.present(changed, screen, false));
    screen.fillRect(0, 5, 9, 5, 4);
    screen.touch();
    EXPECT_FALSE(image.present(changed, screen, true));
    screen.fillRect(0, 9, 9, 9, 2);
    screen.touch();
    EXPECT_EQ(changed.take(screen, false), 2) << "row 5, refused, and row 9, changed meanwhile";
    // Handing back a result that already holds an older refused row must keep both rows due.
    changed.notShown();
    EXPECT_EQ(changed.take(screen, false), 2) << "nothing changed, and still both are due";
    changed.notShown();
    ASSERT_TRUE(image.present(changed, screen, false));
    EXPECT_EQ(image.pixels, screen.pixels());
    EXPECT_EQ(changed.take(screen, false), 0) << "shown now";
}

TEST(ChangedRows, AnImageThatRefusesNowAndThenEndsUpAsTheScreen) {
    Screen screen;
    screen.setMode(ScreenMode::Mode13);
    ChangedRows changed;
    RefusingImage image;
    std::mt19937 random(25);
    std::bernoulli_distribution refuse(0.3);
    ASSERT_TRUE(image.present(changed, screen, false));
    for (int frame = 0; frame < 2000; ++frame) {
        // Every fourth frame draws nothing, so rows owed from a refusal must also arrive without
        // new drawing. Refusals can follow one another, and their rows add up.
        for (int i = frame % 4; i > 0; --i) drawSomething(screen, random);
        // Compared only when the picture was taken; after a refusal the image may rightly lag
        // behind the screen.
        if (image.present(changed, screen, refuse(random))) {
            ASSERT_EQ(image.pixels, screen.pixels()) << "frame " << frame;
        }
    }
}

}  // namespace
}  // namespace sk
