// The runs the window keeps: named by the date and time, never one over another, every run that
// set a best score and the newest 50 others, nothing else in the folder touched, and a folder
// that cannot be written costs the game nothing.
#include "app/runs/kept_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/support/temporary_path.h"

namespace sk {
namespace {

namespace fs = std::filesystem;

std::tm christmasMorning(int minute) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 25;
    local.tm_hour = 10;
    local.tm_min = minute;
    local.tm_sec = 46;
    return local;
}

void write(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

std::string run(bool best) {
    return std::string("# skordavane run 1\nclock 12:00:00\n100 n\n# round 1 minigame 2 level 1 ") +
           (best ? "score 12 best yes" : "score 3 best no") + " start 10 end 20\n# end 30 quit\n";
}

TEST(KeptRuns, ARunIsNamedByTheDateAndTimeItBegan) {
    EXPECT_EQ(keptRunName(christmasMorning(13)), "2026-12-25T10-13-46.keys");
    EXPECT_EQ(keptRunName(christmasMorning(13), 2), "2026-12-25T10-13-46-2.keys");
}

TEST(KeptRuns, TwoGamesInOneSecondKeepTwoRuns) {
    const fs::path folder = fs::path(test::temporaryPath("runs")) / "deeper";
    KeptRunText first(folder, christmasMorning(13));
    KeptRunText second(folder, christmasMorning(13));
    ASSERT_TRUE(first.path() && second.path());
    EXPECT_EQ(fs::path(*first.path()).filename(), "2026-12-25T10-13-46.keys");
    EXPECT_EQ(fs::path(*second.path()).filename(), "2026-12-25T10-13-46-2.keys");
    first.append("one\n");
    second.append("two\n");
    std::ifstream in(*first.path());
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "one");
}

TEST(KeptRuns, AFolderThatCannotBeMadeKeepsNothingAndThrowsNothing) {
    const fs::path blocked = test::temporaryPath("a-file");
    write(blocked, "not a folder");
    KeptRunText text(blocked / "runs", christmasMorning(13));
    EXPECT_FALSE(text.path());
    text.append("ignored\n");
    EXPECT_TRUE(fs::is_regular_file(blocked));
}

TEST(KeptRuns, EveryBestRunAndTheNewestFiftyOthersStay) {
    const fs::path folder = fs::path(test::temporaryPath("runs"));
    fs::create_directories(folder);
    // 53 ordinary runs a minute apart (three of them in the same second), two best runs among
    // the oldest, and files that are not the game's runs.
    for (int minute = 0; minute < 52; ++minute)
        write(folder / keptRunName(christmasMorning(minute)), run(false));
    write(folder / keptRunName(christmasMorning(0), 2), run(false));
    write(folder / keptRunName(christmasMorning(0), 10), run(false));
    write(folder / keptRunName(christmasMorning(1), 3), run(true));
    write(folder / "2026-12-24T09-00-00.keys", run(true));
    write(folder / "notes.keys", run(false));
    write(folder / "2026-12-24T09-00-00.txt", run(false));
    fs::create_directories(folder / "2026-12-23T09-00-00.keys");
    std::vector<fs::path> removed = runsToRemove(folder);
    std::sort(removed.begin(), removed.end());
    const std::vector<fs::path> expected = {
        folder / "2026-12-25T10-00-46-10.keys", folder / "2026-12-25T10-00-46-2.keys",
        folder / "2026-12-25T10-00-46.keys", folder / "2026-12-25T10-01-46.keys"};
    EXPECT_EQ(removed, expected);
}

}  // namespace
}  // namespace sk
