/*
 * Plays visits to the menu on a simulated machine with scripted keys and checks what the menu
 * draws and what it hands on. A MenuRun carries out a whole visit in its constructor, so a test
 * prepares a SharedState, names the keys and then reads the screen, the changed state and the next
 * screen. Entry n of the list stands on row 4 + 2n, which puts minigame 1 on row 6 and minigame 8
 * on row 20.
 */
#include "shell/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/shell_machine.h"

namespace sk {
namespace {

using test::keysEvery;
using test::ShellMachine;

// The menu as the title screen opens it: pointer on minigame 1, level 1.
SharedState fromTitle() {
    SharedState shared;
    resetMenuChoice(shared);
    return shared;
}

// The menu with some keys typed, switched off a while after the last one unless it was left.
struct MenuRun {
    // The running time grows with the keys: three of them give 100 + 60 + 200 = 360. The start
    // state is taken by value, so a test can still compare its own copy with what the menu left in
    // shared.
    explicit MenuRun(const std::vector<std::string>& keys, SharedState start = fromTitle())
        : shell(keysEvery(keys, 100, 20), 100 + 20 * static_cast<int>(keys.size()) + 200),
          shared(std::move(start)) {
        next = shell.run([&](Machine& m) { return runMenu(m, shared); });
    }
    const Screen& screen() const { return shell.machine.screen(); }

    ShellMachine shell;
    SharedState shared;
    // Stays empty when the machine was switched off while the menu was still waiting.
    std::optional<NextScreen> next;
};

const std::string kPointer = chr(16);

TEST(MenuScreen, ListsTheMinigamesWithTheirScoresInColumnsOfTheirOwn) {
    SharedState shared = fromTitle();
    // Index 0 belongs to no minigame. The other values bring in a sign, a fraction and a two-digit
    // number, which must all line up: the sign in column 31, the first digit or the point in
    // column 32.
    shared.highScores = {0, 5, 0, -3, 0.5f, 12, 0, 0, 7};
    MenuRun run({}, shared);

    struct Row {
        int row;
        std::string text;
    };
    const Row rows[] = {
        {1, std::string(14, ' ') + "Skordavane"},
        {2, std::string(16, ' ') + "Pelvox"},
        {3, std::string(10, ' ') + "Minigame Selection"},
        {4, ""},
        {5, std::string(28, ' ') + "HIGH-SCORE"},
        {6, std::string(7, ' ') + kPointer + " 1) Vurorud Ovodizi    5"},
        {8, std::string(9, ' ') + "2) Zazada Deveraz     0"},
        {10, std::string(9, ' ') + "3) Zoriraz Evazod    -3"},
        {12, std::string(9, ' ') + "4) Reraver            .5"},
        {14, std::string(9, ' ') + "5) Zizevad Oraza!     12"},
        {16, std::string(9, ' ') + "6) Vidida Duzu        0"},
        {18, std::string(9, ' ') + "7) Dareze zod uv Odaz 0"},
        {20, std::string(9, ' ') + "8) Div Iruzuv?        7"},
        {22, std::string(8, ' ') + chr(17) + "/" + kPointer + " to Change Level:  1"},
        {23, std::string(11, ' ') + "Push Enter"},
    };
    for (const Row& r : rows) EXPECT_EQ(test::rowText(run.screen(), r.row), r.text) << r.row;

    EXPECT_EQ(run.screen().characterColourAt(1, 15), 15);
    EXPECT_EQ(run.screen().characterColourAt(5, 29), 4);
    EXPECT_EQ(run.screen().characterColourAt(6, 10), 4);
    EXPECT_EQ(run.screen().characterColourAt(22, 9), 4);
    EXPECT_EQ(run.screen().characterColourAt(23, 12), 12);
    // Column 8 of row 6 holds the pointer and column 31 of row 22 the level number; both differ in
    // colour from the text beside them.
    EXPECT_EQ(run.screen().characterColourAt(6, 8), 14);
    EXPECT_EQ(run.screen().characterColourAt(22, 31), 14);
    EXPECT_FALSE(run.next) << "the menu waits for a key";
}

// The column of the pointer, row by row: where the pointer stands.
std::vector<int> pointerRows(const Screen& screen) {
    std::vector<int> rows;
    // All 25 rows are searched, so a pointer that was not erased from its old row shows up as a
    // second element. The same character in the level line stands in column 11 and is not counted.
    for (int row = 1; row <= 25; ++row)
        if (screen.characterAt(row, 8) == 16) rows.push_back(row);
    return rows;
}

TEST(MenuScreen, ArrowsMoveThePointerOneEntryAndWrapAroundTheList) {
    struct Case {
        std::vector<std::string> keys;
        int row;
    };
    // An entry is two rows high. Seven times Down from row 6 gives 6 + 14 = 20, the last entry,
    // and the eighth wraps to row 6.
    const Case cases[] = {
        {{}, 6},
        {{"Down"}, 8},
        {{"Up"}, 20},
        {{"Up", "Up"}, 18},
        {{"Up", "Down"}, 6},
        {{"Down", "Down", "Down", "Down", "Down", "Down", "Down"}, 20},
        {{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"}, 6},
    };
    for (const Case& c : cases) {
        MenuRun run(c.keys);
        EXPECT_EQ(pointerRows(run.screen()), std::vector<int>{c.row}) << c.keys.size() << " keys";
        EXPECT_EQ(run.shared.menuCursorRow, c.row);
        // The row decides the minigame: row 20 gives (20 - 4) / 2 = 8.
        EXPECT_EQ(run.shared.currentGame, (c.row - 4) / 2);
    }
}

TEST(MenuScreen, ForgetsUpAndDownRequestsLeftOverFromTheArena) {
    SharedState shared = fromTitle();
    // With no key typed, a request that was still obeyed would move the pointer off row 6.
    shared.upDownRequest = 3;
    MenuRun run({}, shared);
    EXPECT_EQ(pointerRows(run.screen()), std::vector<int>{6});
}

TEST(MenuScreen, LeftAndRightStepTheLevelAndWrapAround) {
    struct Case {
        std::vector<std::string> keys;
        int level;
    };
    // There are three levels, so Left three times goes 1, 3, 2, 1.
    const Case cases[] = {
        {{"Right"}, 2}, {{"Right", "Right"}, 3},       {{"Right", "Right", "Right"}, 1},
        {{"Left"}, 3},  {{"Left", "Left", "Left"}, 1}, {{"Right", "Left"}, 1},
    };
    for (const Case& c : cases) {
        MenuRun run(c.keys);
        EXPECT_EQ(run.shell.machine.screen().characterAt(22, 31), '0' + c.level);
        EXPECT_EQ(run.shared.level, c.level);
    }
}

TEST(MenuScreen, EnterStartsTheMinigameBesideThePointerAtTheChosenLevel) {
    struct Case {
        float startRow;
        std::int16_t startLevel;
        std::vector<std::string> keys;
        float game;
        int level;
    };
    // In the second case two Downs lead from row 6 to row 10, which is minigame 3. In the third,
    // Up wraps to row 20 and Left wraps to level 3.
    const Case cases[] = {
        {6, 1, {"Enter"}, 1, 1},
        {6, 1, {"Down", "Down", "Right", "Enter"}, 3, 2},
        {6, 1, {"Up", "Left", "Enter"}, 8, 3},
        {14, 2, {"Enter"}, 5, 2},  // back from a round: the same minigame and level
    };
    for (const Case& c : cases) {
        SharedState shared = fromTitle();
        shared.menuCursorRow = c.startRow;
        shared.level = c.startLevel;
        MenuRun run(c.keys, shared);
        EXPECT_EQ(run.next, NextScreen::Arena);
        EXPECT_EQ(run.shared.currentGame, c.game);
        EXPECT_EQ(run.shared.level, c.level);
    }
}

TEST(MenuScreen, EscQuitsKeepingTheScores) {
    SharedState shared = fromTitle();
    shared.highScores = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    MenuRun run({"Esc"}, shared);
    EXPECT_EQ(run.next, NextScreen::Quit);
    EXPECT_EQ(run.shared.highScores, shared.highScores);
}

TEST(MenuScreen, LowerCaseRClearsEveryScoreOnTheList) {
    SharedState shared = fromTitle();
    shared.highScores = {0, 1, 2, -3, 4, 5, 6, 7, 8};
    MenuRun run({"r"}, shared);
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(run.shared.highScores[n], 0) << n;
        // Column 31 is the place of the sign. Minigame 3 starts with -3 here, so a blank there
        // shows that the minus was erased with the number.
        EXPECT_EQ(run.screen().characterAt(4 + 2 * n, 31), ' ') << n;
        EXPECT_EQ(run.screen().characterAt(4 + 2 * n, 32), '0') << n;
    }
    EXPECT_FALSE(run.next);
}

TEST(MenuScreen, OtherKeysChangeNothing) {
    SharedState shared = fromTitle();
    shared.highScores = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The reference run also types one key, so it lasts exactly as long as the runs it is compared
    // with.
    const MenuRun untouched({"Tab"}, shared);
    ASSERT_FALSE(untouched.next);
    for (const char* key : {"R", "k", "c", "Space", "s", "+", "-", "1", "Backspace"}) {
        MenuRun run({key}, shared);
        EXPECT_FALSE(run.next) << key;
        EXPECT_EQ(run.screen().pixels(), untouched.screen().pixels()) << key;
        EXPECT_EQ(run.shared.highScores, shared.highScores) << key;
        EXPECT_EQ(run.shared.menuCursorRow, 6) << key;
        EXPECT_EQ(run.shared.level, 1) << key;
    }
}

}  // namespace
}  // namespace sk
