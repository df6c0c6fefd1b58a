// Where a player's files go: the desktop's base directories, and the score file's old place.
#include "app/user_dirs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "tests/support/temporary_path.h"

namespace sk {
namespace {

// The lambda keeps its own copy of the map, so it stays usable after the argument is gone. An
// absent variable gives nullopt, while one set to nothing gives an empty string, and the tests
// need that difference.
Environment environment(std::map<std::string, std::string> variables) {
    return [variables](const std::string& name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        if (it == variables.end()) return std::nullopt;
        return it->second;
    };
}

TEST(UserDirs, BaseDirectoriesFromTheEnvironmentOrUnderHome) {
    const UserDirs set = userDirs(
        environment({{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}}));
    // The program's own folder name is appended to the base directory; the variable doesn't name
    // the final folder.
    EXPECT_EQ(set.data, "/d/skordavane");
    EXPECT_EQ(set.config, "/c/skordavane");
    // Unset, empty and relative values are ignored, as the base directories say.
    const UserDirs unset = userDirs(
        environment({{"HOME", "/home/p"}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", "c"}}));
    EXPECT_EQ(unset.data, "/home/p/.local/share/skordavane");
    EXPECT_EQ(unset.config, "/home/p/.config/skordavane");
    // With XDG_CONFIG_HOME ignored, this expects no pictures folder to be named under
    // /home/p/.config.
    EXPECT_EQ(unset.pictures, unset.data);
}

struct PicturesCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    std::string name;
    // Written as it stands into user-dirs.dirs; an empty one leaves a blank line.
    std::string line;
    std::string expected;  // empty: the data folder
};

class PicturesFolder : public testing::TestWithParam<PicturesCase> {};

TEST_P(PicturesFolder, FromUserDirsOrElseTheDataFolder) {
    const std::filesystem::path config = test::temporaryPath("config");
    std::filesystem::create_directories(config);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // userDirs reads it. The comment and the music line must be passed over.
    std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                             << "XDG_MUSIC_DIR=\"$HOME/Music\"\n"
                                             << GetParam().line << "\n";
    // $HOME in the file stands for the HOME given here, not that of the process running the test:
    // "$HOME/Bilder" becomes /home/p/Bilder.
    const UserDirs dirs = userDirs(environment(
        {{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", config.string()}, {"XDG_DATA_HOME", "/d"}}));
    EXPECT_EQ(dirs.pictures,
              GetParam().expected.empty() ? dirs.data : std::filesystem::path(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PicturesFolder,
    testing::Values(PicturesCase{"UnderHome", "XDG_PICTURES_DIR=\"$HOME/Bilder\"",
                                 "/home/p/Bilder"},
                    PicturesCase{"Absolute", "XDG_PICTURES_DIR=\"/srv/pics\"", "/srv/pics"},
                    PicturesCase{"HomeItselfMeansNone", "XDG_PICTURES_DIR=\"$HOME/\"", ""},
                    PicturesCase{"Relative", "XDG_PICTURES_DIR=\"pics\"", ""},
                    PicturesCase{"Missing", "", ""}),
    [](const auto& info) { return info.param.name; });

TEST(ScorePlace, TheOldFileInTheCurrentFolderElseTheDataFolder) {
    const std::filesystem::path here = test::temporaryPath("here");
    std::filesystem::create_directories(here);
    UserDirs dirs;
    dirs.data = "/d/skordavane";
    // Nothing has been written to the folder yet, so the data folder is chosen, and it may still
    // have to be created.
    const ScorePlace fresh = defaultScorePlace(here, dirs);
    EXPECT_EQ(fresh.path, "/d/skordavane/SPSav.dat");
    EXPECT_TRUE(fresh.createFolders);
    std::ofstream(here / "SPSav.dat") << "0,0,0,0,0,0,0,0\r\n";
    const ScorePlace old = defaultScorePlace(here, dirs);
    // The bare name, not here / "SPSav.dat": the path stays relative to the current folder.
    EXPECT_EQ(old.path, "SPSav.dat");
    EXPECT_FALSE(old.createFolders);
}

}  // namespace
}  // namespace sk
