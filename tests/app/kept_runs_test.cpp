// The runs the window keeps: named by the date and time, never one over another, every run that
// set a best score and the newest 50 others, nothing else in the folder touched (no file the game
// did not make, no run another game is still writing), and a folder that cannot be written costs
// the game nothing.
#include "app/runs/kept_runs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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

std::string read(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A runs folder holding finished runs that set no best, one a minute from `first` to `last`.
fs::path folderWithRuns(int first, int last) {
    const fs::path folder = fs::path(test::temporaryPath("runs"));
    fs::create_directories(folder);
    for (int minute = first; minute <= last; ++minute)
        write(folder / keptRunName(christmasMorning(minute)), run(false));
    return folder;
}

TEST(KeptRuns, EveryBestRunAndTheNewestFiftyOthersStay) {
    // 53 ordinary runs a minute apart (three of them in the same second), two best runs among
    // the oldest, and files that are not the game's runs.
    const fs::path folder = folderWithRuns(0, 51);
    write(folder / keptRunName(christmasMorning(0), 2), run(false));
    write(folder / keptRunName(christmasMorning(0), 10), run(false));
    write(folder / keptRunName(christmasMorning(1), 3), run(true));
    write(folder / "2026-12-24T09-00-00.keys", run(true));
    write(folder / "notes.keys", run(false));
    write(folder / "2026-12-24T09-00-00.txt", run(false));
    fs::create_directories(folder / "2026-12-23T09-00-00.keys");
    const std::vector<std::string> expected = {
        "2026-12-25T10-00-46.keys", "2026-12-25T10-00-46-2.keys", "2026-12-25T10-00-46-10.keys",
        "2026-12-25T10-01-46.keys"};
    EXPECT_EQ(pruneRuns(folder), expected);
    for (const std::string& name : expected) EXPECT_FALSE(fs::exists(folder / name)) << name;
    EXPECT_TRUE(fs::exists(folder / keptRunName(christmasMorning(1), 3)));
    EXPECT_TRUE(fs::exists(folder / "notes.keys"));
}

TEST(KeptRuns, OnlyTheGamesOwnPlainFilesAreRemoved) {
    // Each planted under the oldest name, beside an ordinary run a minute newer and the 50
    // newest: the pruning takes that ordinary run and leaves what the game did not make.
    struct Case {
        const char* name;
        std::function<void(const fs::path& at, const fs::path& outside)> plant;
    };
    const Case cases[] = {
        {"a hand-made key script",
         [](const fs::path& at, const fs::path&) { write(at, "100 n\n"); }},
        {"a run without the game's header",
         [](const fs::path& at, const fs::path&) {
             write(at, run(false).substr(run(false).find('\n') + 1));
         }},
        {"a link to a run",
         [](const fs::path& at, const fs::path& outside) {
             write(outside, run(false));
             fs::create_symlink(outside, at);
         }},
        {"a second name of a run",
         [](const fs::path& at, const fs::path& outside) {
             write(outside, run(false));
             fs::create_hard_link(outside, at);
         }},
        {"a FIFO",
         [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        const fs::path folder = folderWithRuns(1, 51);
        const fs::path planted = folder / keptRunName(christmasMorning(0));
        const fs::path outside = folder.parent_path() / "elsewhere.keys";
        c.plant(planted, outside);
        EXPECT_EQ(pruneRuns(folder), std::vector<std::string>{keptRunName(christmasMorning(1))})
            << c.name;
        EXPECT_TRUE(fs::exists(fs::symlink_status(planted))) << c.name;
        if (fs::exists(outside)) {
            EXPECT_EQ(read(outside), run(false)) << c.name;
        }
    }
}

TEST(KeptRuns, ARunAnotherGameIsWritingIsNeitherRemovedNorCounted) {
    // The oldest name is a game still playing, its header and keys written, no summary yet.
    const fs::path folder = folderWithRuns(1, 51);
    KeptRun playing(folder, christmasMorning(0));
    playing.recorder().gameBegan(true, PerMinigame<float>{});
    playing.recorder().record("clock 12:00:00\n100 n\n");
    EXPECT_EQ(pruneRuns(folder), std::vector<std::string>{keptRunName(christmasMorning(1))});
    EXPECT_TRUE(read(folder / keptRunName(christmasMorning(0))).starts_with(kRunFormatLine));
}

TEST(KeptRuns, AGameThatEndsCountsItsOwnRunAmongTheOthers) {
    const fs::path folder = folderWithRuns(0, 49);
    KeptRun game(folder, christmasMorning(59));
    game.recorder().gameBegan(true, PerMinigame<float>{});
    game.close(GameEnd{});
    EXPECT_FALSE(fs::exists(folder / keptRunName(christmasMorning(0))));
    EXPECT_TRUE(fs::exists(folder / keptRunName(christmasMorning(1))));
    EXPECT_TRUE(read(folder / keptRunName(christmasMorning(59))).ends_with(" quit\n"));
}

}  // namespace
}  // namespace sk
