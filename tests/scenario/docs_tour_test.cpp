// The README's pictures are made from docs/tour.keys; each must still show the screen it is
// named after.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "tests/support/headless_session.h"

namespace sk::test {
namespace {

struct Expected {
    const char* picture;
    int row;
    const char* text;
};

// What each picture's screen shows: its score line, or the title's and the menu's own words.
constexpr Expected kScreens[] = {
    {"title", 1, "SKORDAVANE"},     {"menu", 3, "Minigame Selection"},
    {"minigame-1", 22, "Level:"},   {"minigame-2", 2, "Survival Time:"},
    {"minigame-3", 2, "Deflect:"},  {"minigame-4", 22, "Shots Left:"},
    {"minigame-5", 2, "Lanterns:"}, {"minigame-6", 2, "Score:"},
    {"minigame-7", 22, "Safe:"},    {"minigame-8", 2, "Caught:"},
};

TEST(DocsTour, EveryPictureShowsItsScreen) {
    const std::string tour = readFile(std::string(SKORDAVANE_SOURCE_DIR) + "/docs/tour.keys");
    std::istringstream lines(tour);
    const std::regex screenshot(R"(# screenshot (\d+) (\S+))");
    int checked = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, screenshot)) continue;
        const auto expected =
            std::find_if(std::begin(kScreens), std::end(kScreens),
                         [&](const Expected& e) { return match[2] == e.picture; });
        ASSERT_NE(expected, std::end(kScreens)) << "no expectation for " << match[2];
        const auto result = runHeadless({.keys = tour, .stopAtMs = std::stoll(match[1])});
        EXPECT_NE(rowText(result.screen, expected->row).find(expected->text), std::string::npos)
            << expected->picture << " shows: " << rowText(result.screen, expected->row);
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(std::size(kScreens)));
}

}  // namespace
}  // namespace sk::test
