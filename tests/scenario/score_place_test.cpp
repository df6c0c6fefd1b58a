// Where the best scores go when no --score-file names the file: the old file in the current
// folder if there is one, else the player's data folder, made at the first quit.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/headless_session.h"
#include "tests/support/program_result.h"
#include "tests/support/round_scenario.h"

namespace sk::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOld = "1,2,3,4,5,6,7,8\r\n";
constexpr const char* kZeros = "0,0,0,0,0,0,0,0\r\n";

// A folder to start in, a data home, and what is where before the run.
struct Place {
    fs::path here, dataHome, recording;
};

Place freshPlace() {
    const fs::path root = fs::path(temporaryPath("place")).parent_path();
    Place place{root / "here", root / "data", root / "run.keys"};
    fs::create_directories(place.here);
    return place;
}

ProgramResult quitFromMenu(const Place& place, const std::string& extraArguments = "") {
    const std::string keys = (fs::path(place.here).parent_path() / "quit.keys").string();
    writeFile(keys, std::string(kToTheMenu) + "4000 r\n4200 Esc\n");
    return runProgramIn(
        place.here.string(),
        "HOME=" + quoted(place.here.string()) + " XDG_DATA_HOME=" + quoted(place.dataHome.string()),
        "--headless --keys " + quoted(keys) + " --record " + quoted(place.recording.string()) +
            " " + extraArguments);
}

TEST(ScorePlace, ANamedFileIsUsedWhereverItIs) {
    const Place place = freshPlace();
    const fs::path named = place.here.parent_path() / "elsewhere.dat";
    writeFile(named.string(), kOld);
    writeFile((place.here / "SPSav.dat").string(), kOld);
    const ProgramResult run = quitFromMenu(place, "--score-file " + quoted(named.string()));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(readFile(named.string()), kZeros);
    EXPECT_EQ(readFile((place.here / "SPSav.dat").string()), kOld);
    EXPECT_FALSE(fs::exists(place.dataHome));
}

TEST(ScorePlace, AnOldFileInTheCurrentFolderKeepsWorking) {
    const Place place = freshPlace();
    writeFile((place.here / "SPSav.dat").string(), kOld);
    const ProgramResult run = quitFromMenu(place);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(readFile((place.here / "SPSav.dat").string()), kZeros);
    EXPECT_FALSE(fs::exists(place.dataHome));
}

TEST(ScorePlace, WithoutOneTheDataFolderIsMadeAtTheFirstQuit) {
    const Place place = freshPlace();
    const ProgramResult run = quitFromMenu(place);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(readFile((place.dataHome / "skordavane" / "SPSav.dat").string()), kZeros);
    EXPECT_FALSE(fs::exists(place.here / "SPSav.dat"));
}

TEST(ScorePlace, ADataFolderThatCannotBeMadeIsReportedAtQuitAndNothingElseIsLost) {
    const Place place = freshPlace();
    // Root may write anywhere: a regular file where the folder must be stops it all the same.
    writeFile(place.dataHome.string(), "not a folder");
    const ProgramResult run = quitFromMenu(place);
    EXPECT_EQ(run.exitCode, 1);
    const std::string file = (place.dataHome / "skordavane" / "SPSav.dat").string();
    EXPECT_NE(run.errors.find("Cannot save the best scores to " + file), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("cannot create the folder"), std::string::npos) << run.errors;
    EXPECT_EQ(readFile(place.dataHome.string()), "not a folder");
    // The run's recording is still written, ending with the quit.
    EXPECT_NE(readFile(place.recording.string()).find("Esc"), std::string::npos);
}

}  // namespace
}  // namespace sk::test
