// Where the game finds skordavane-submit: in an installation's helpers' folder, or beside the
// game in the build tree.
#include "app/submit/submit_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "tests/support/temporary_path.h"

namespace sk {
namespace {

// Builds small folder trees and checks which skordavane-submit is picked for a game at a given
// path. submitProgramFor() gets the game's path and a helpers' folder relative to the game's own;
// that folder wins over a program beside the game, and a folder of the program's name does not
// count. Each Layout lists the files to make, the game to ask for and the answer expected.
struct Layout {
    const char* name;
    std::vector<const char*> files;  // under the scratch folder
    const char* game;
    const char* found;  // nullptr: not found
};

TEST(SubmitProgram, FoundInTheHelpersFolderOrBesideTheGame) {
    const Layout layouts[] = {
        {"installed",
         {"bin/skordavane", "libexec/skordavane/skordavane-submit"},
         "bin/skordavane",
         "bin/../libexec/skordavane/skordavane-submit"},
        {"a Debian game",
         {"games/skordavane", "libexec/skordavane/skordavane-submit"},
         "games/skordavane",
         "games/../libexec/skordavane/skordavane-submit"},
        {"the build tree",
         {"release/skordavane", "release/skordavane-submit"},
         "release/skordavane",
         "release/skordavane-submit"},
        {"both: the installed one",
         {"bin/skordavane", "bin/skordavane-submit", "libexec/skordavane/skordavane-submit"},
         "bin/skordavane",
         "bin/../libexec/skordavane/skordavane-submit"},
        {"neither", {"bin/skordavane", "libexec/skordavane-submit"}, "bin/skordavane", nullptr},
        {"a folder of that name",
         {"bin/skordavane", "bin/skordavane-submit/x"},
         "bin/skordavane",
         nullptr},
    };
    for (const Layout& layout : layouts) {
        const std::filesystem::path folder = test::temporaryPath("prefix");
        for (const char* file : layout.files) {
            // For "bin/skordavane-submit/x" this makes a folder with the program's name.
            std::filesystem::create_directories((folder / file).parent_path());
            std::ofstream(folder / file) << "#!/bin/sh\n";
        }
        // Paths compare by their parts and not by where they lead, so the expected ones keep the
        // "..".
        const auto found = submitProgramFor(folder / layout.game, "../libexec/skordavane");
        if (layout.found)
            EXPECT_EQ(found, folder / layout.found) << layout.name;
        else
            EXPECT_EQ(found, std::nullopt) << layout.name;
    }
}

}  // namespace
}  // namespace sk
