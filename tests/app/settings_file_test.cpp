// The settings file on disk: read without waiting or filling memory, saved as safely as the
// score file, two games' changes kept when they end together, and a file the game cannot read
// kept for the player.
#include "app/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "services/safe_save.h"
#include "tests/support/headless_session.h"

namespace sk {
namespace {

namespace fs = std::filesystem;

// Runs readSettingsFile() and saveSettingsFile() against real files, links, FIFOs and processes in
// scratch folders. A save is given the settings at a run's start and at its end, and carries only
// the differences between them over to what the file holds at that moment. The tests plant a file,
// save, and then compare the text read back or the whole folder as SettingsFolder::contents()
// lists it, which also shows files left behind. useSaveCalls() swaps system calls the save makes,
// and the swap lasts until the real ones are put back.
std::string readText(const fs::path& path) {
    return test::readFile(path.string());
}

void writeText(const fs::path& path, const std::string& text) {
    test::writeFile(path.string(), text);
}

// A settings folder of its own, and what it holds: each name with its text, or what it is.
struct SettingsFolder {
    // The folder is the parent of the path handed out; nothing is made at that path itself, so
    // contents() starts out empty.
    fs::path folder = fs::path(test::temporaryPath("config")).parent_path();
    // Built from folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    fs::path file = folder / "skordavane.conf";

    // Describes what cannot simply be read instead of opening it: opening a FIFO here could wait
    // for ever, and a device such as /dev/zero has no end.
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // Links are asked about first because is_regular_file() follows them: a link to a
            // plain file would otherwise be listed as that file's text.
            if (entry.is_symlink())
                found[name] = "-> " + fs::read_symlink(entry.path()).string();
            else if (entry.is_regular_file() && entry.file_size() > kLargestSettingsFile)
                found[name] = std::to_string(entry.file_size()) + " bytes";
            else if (entry.is_regular_file())
                found[name] = readText(entry.path());
            else
                found[name] = "(not a file)";
        }
        return found;
    }
};

// Two of these make a start and an end that differ in the volume alone, which is then the one
// change a save has to carry over.
Settings withVolume(int volume) {
    Settings settings;
    settings.volume = volume;
    return settings;
}

TEST(SettingsFileOnDisk, WrittenInFoldersItMakesAndReadBack) {
    // Neither "config" nor "skordavane" exists yet, so the save has to make both folders before it
    // can write the file.
    const fs::path path =
        fs::path(test::temporaryPath("config")) / "skordavane" / "skordavane.conf";
    Settings changed;
    changed.fullscreen = true;
    changed.windowWidth = 1280;
    changed.windowHeight = 960;
    changed.speaker = SpeakerModel::Flat;
    // An empty result means that the save had nothing to tell the player; a save that fails throws
    // instead.
    EXPECT_TRUE(saveSettingsFile(path, Settings{}, changed).empty());
    const SettingsRead read = readSettingsFile(path);
    EXPECT_TRUE(read.found);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.settings, changed);
    EXPECT_EQ(fs::directory_iterator(path.parent_path())->path(), path) << "one file only";
}

TEST(SettingsFileOnDisk, AMissingFileGivesTheDefaultsWithoutAProblem) {
    const SettingsRead missing = readSettingsFile(test::temporaryPath("none.conf"));
    EXPECT_FALSE(missing.found);
    // Missing and unreadable are kept apart: a save may create a missing file, but refuses to
    // touch an unreadable one.
    EXPECT_FALSE(missing.unreadable);
    EXPECT_TRUE(missing.problems.empty());
    EXPECT_EQ(missing.settings, Settings{});
}

// Things in the settings file's place that are not a settings file.
struct NotASettingsFile {
    // Also the last part of the test's name, where GoogleTest takes no spaces or dashes.
    const char* name;
    std::function<void(const SettingsFolder&)> make;
    // Words that must appear in the single problem reported.
    const char* reason;
};

class SettingsFileUnreadable : public ::testing::TestWithParam<NotASettingsFile> {};

TEST_P(SettingsFileUnreadable, GivesTheDefaultsAndIsNeverReplaced) {
    const SettingsFolder place;
    GetParam().make(place);
    // Taken before the first read, so the comparison at the end covers both the read and the
    // refused save.
    const auto before = place.contents();
    const SettingsRead read = readSettingsFile(place.file);
    EXPECT_TRUE(read.unreadable);
    EXPECT_EQ(read.settings, Settings{});
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_NE(read.problems[0].find(GetParam().reason), std::string::npos) << read.problems[0];
    // The message has to stay short whatever the file holds, even a line of ten million digits.
    EXPECT_LT(read.problems[0].size(), 120u) << read.problems[0];
    // Even a run that changed a setting leaves it as it is.
    EXPECT_THROW(saveSettingsFile(place.file, withVolume(100), withVolume(20)), std::runtime_error);
    // The whole folder is compared, not just the file: a refused save may leave no temporary file
    // and no .bad copy either.
    EXPECT_EQ(place.contents(), before);
}

// Each entry would hurt a plain open-and-read in its own way: a FIFO with no writer makes it wait,
// /dev/zero never ends, a folder has no text, and the last two would fill memory.
INSTANTIATE_TEST_SUITE_P(
    Places, SettingsFileUnreadable,
    ::testing::Values(
        NotASettingsFile{
            "Fifo",
            [](const SettingsFolder& place) { ASSERT_EQ(::mkfifo(place.file.c_str(), 0600), 0); },
            "it is a FIFO, not a file"},
        NotASettingsFile{
            "LinkToDevZero",
            [](const SettingsFolder& place) { fs::create_symlink("/dev/zero", place.file); },
            "it is a device, not a file"},
        NotASettingsFile{"Folder",
                         [](const SettingsFolder& place) { fs::create_directory(place.file); },
                         "it is a folder, not a file"},
        NotASettingsFile{"AHugeLine",
                         [](const SettingsFolder& place) {
                             // The setting's name is a valid one, so it is the size of the file
                             // that has to stop the read, not the look of the line.
                             writeText(place.file, "volume = " + std::string(10'000'000, '4'));
                         },
                         "it is larger than 65536 bytes"},
        NotASettingsFile{"SparseAndHuge",
                         [](const SettingsFolder& place) {
                             // resize_file() needs a file that exists. 4ull << 30 is 2^32 bytes,
                             // which would wrap round to 0 in a 32-bit size and pass for an empty
                             // file; the ull is needed because the shift would overflow an int.
                             writeText(place.file, "");
                             fs::resize_file(place.file, 4ull << 30);
                         },
                         "it is larger than 65536 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFileOnDisk, OnlyTheSettingsThisRunChangedAreChanged) {
    const SettingsFolder place;
    writeText(place.file, "volume = 40\n");
    // Another game, ending meanwhile, switched fullscreen on; this one turned the volume down.
    writeText(place.file, "volume = 40\nfullscreen = yes\n");
    // Between start and end only the volume differs (40 to 30). Fullscreen is off in both, so it
    // counts as unchanged and the other game's "yes" stays.
    saveSettingsFile(place.file, withVolume(40), withVolume(30));
    const SettingsRead read = readSettingsFile(place.file);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.settings.volume, 30);
    EXPECT_TRUE(read.settings.fullscreen);
    // A run whose change another game made already writes nothing.
    struct stat before {};
    ::stat(place.file.c_str(), &before);
    saveSettingsFile(place.file, withVolume(40), withVolume(30));
    struct stat after {};
    ::stat(place.file.c_str(), &after);
    // A save that writes puts a new file in the old one's place, which gives the name another
    // inode; the same inode means that nothing was written.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(SettingsFileOnDisk, AFileWithLinesItCannotReadIsKeptAsBadWhenASettingChanges) {
    const SettingsFolder place;
    // "colour" is no setting the game knows, which makes this a file with a problem, though its
    // volume can still be read.
    const std::string old = "volume = 40\ncolour = blue\n";
    writeText(place.file, old);
    // Planted to show that a newer bad file takes the place of an older copy.
    writeText(place.folder / "skordavane.conf.bad", "an older copy\n");
    // Nothing changed: the file stays the player's to mend.
    EXPECT_TRUE(saveSettingsFile(place.file, withVolume(40), withVolume(40)).empty());
    EXPECT_EQ(readText(place.file), old);
    Settings fullscreen = withVolume(40);
    fullscreen.fullscreen = true;
    // The save succeeds; what it returns is a notice for the player about where the old text went.
    const auto told = saveSettingsFile(place.file, withVolume(40), fullscreen);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("its old text is kept in " + place.file.string() + ".bad"),
              std::string::npos)
        << told[0];
    EXPECT_EQ(readText(place.folder / "skordavane.conf.bad"), old);
    const SettingsRead read = readSettingsFile(place.file);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.settings, fullscreen);
}

// The player's own lines stay where they were: comments, blank lines, the order of the settings
// and a line's own ending. A line the game cannot read goes (its old text is kept as .bad), and
// the settings the file lacked follow at its end.
TEST(SettingsFileOnDisk, ThePlayersOwnLinesStayWhenTheFileIsRewritten) {
    const SettingsFolder place;
    // Each line tests one thing: spaces round a value that will change, a CRLF on one that will
    // not, an unknown name, and a last line with no newline.
    const std::string old =
        "# mended by hand\n"
        "  volume = 40  \n"
        "# the big window, for the evening\n"
        "window_size = 1280x960\r\n"
        "colour = blue\n"
        "\n"
        "fullscreen = no";
    writeText(place.file, old);
    // The start matches what the file says, so that only the volume and fullscreen count as
    // changed. The window size must be set here too, or it would not agree with the file's
    // 1280x960.
    Settings atStart = withVolume(40);
    atStart.windowWidth = 1280;
    atStart.windowHeight = 960;
    Settings atEnd = atStart;
    atEnd.volume = 30;
    atEnd.fullscreen = true;
    saveSettingsFile(place.file, atStart, atEnd);
    // The changed volume line loses its outer spaces, the unchanged size keeps its CRLF, and the
    // last line gains a newline. The text stops at "# ", where the comment above the first added
    // setting begins, so its wording is left open.
    const std::string kept =
        "# mended by hand\n"
        "volume = 30\n"
        "# the big window, for the evening\n"
        "window_size = 1280x960\r\n"
        "\n"
        "fullscreen = yes\n"
        "\n# ";
    const std::string text = readText(place.file);
    EXPECT_EQ(text.substr(0, kept.size()), kept) << text;
    EXPECT_EQ(text.find("colour"), std::string::npos) << text;
    EXPECT_EQ(readText(place.folder / "skordavane.conf.bad"), old);
    const SettingsRead read = readSettingsFile(place.file);
    // front() is reached only if the expectation fails, and then the list is not empty.
    EXPECT_TRUE(read.problems.empty()) << read.problems.front();
    EXPECT_EQ(read.settings, atEnd);
    // The settings the file lacked, at their defaults. Each must fill a line of its own; their
    // order is not checked.
    for (const char* key :
         {"integer_scaling = no", "speaker = cone", "pause_on_focus_loss = yes", "keep_runs = yes"})
        EXPECT_NE(text.find(std::string("\n") + key + "\n"), std::string::npos) << key;
}

TEST(SettingsFileOnDisk, ALinkedSettingsFileStaysALinkAndItsTargetIsUpdated) {
    const SettingsFolder place;
    const fs::path dotfiles = fs::path(test::temporaryPath("dotfiles")).parent_path();
    const fs::path real = dotfiles / "skordavane.conf";
    writeText(real, "volume = 40\n");
    ::chmod(real.c_str(), 0640);
    fs::create_symlink(real, place.file);
    saveSettingsFile(place.file, withVolume(40), withVolume(10));
    // Putting the new file at the link's own name would have turned the link into a plain file and
    // left the real one at 40.
    EXPECT_TRUE(fs::is_symlink(place.file));
    EXPECT_EQ(readSettingsFile(real).settings.volume, 10);
    // The save replaces the real file, so the 0640 set above survives only because it is carried
    // over to the new one.
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
}

TEST(SettingsFileOnDisk, WhatStandsAtOtherNamesIsNeverFollowedNorWrittenInto) {
    const SettingsFolder place;
    const fs::path victim = fs::path(test::temporaryPath("victim.txt"));
    writeText(victim, "the player's own file\n");
    writeText(place.file, "volume = 40\n");
    // A hard link as the settings file's second name, and things at the names a save used or
    // uses: the old fixed name, and names of this save's form.
    fs::create_hard_link(place.file, place.folder / "second-name.conf");
    // Opening this one for writing would wait for a reader, so a save that still used the fixed
    // name would hang here.
    ASSERT_EQ(::mkfifo((place.folder / "skordavane.conf.new").c_str(), 0600), 0);
    fs::create_symlink(victim, place.folder / ".skordavane.conf.skordavane-save-AAAAAA");
    // To the save this looks like a plain leftover file, so it removes the name. That is harmless
    // to the victim, whose text lives on under its first name.
    fs::create_hard_link(victim, place.folder / ".skordavane.conf.skordavane-save-BBBBBB");
    fs::create_symlink("/dev/zero", place.folder / ".skordavane.conf.skordavane-save-CCCCCC");
    saveSettingsFile(place.file, withVolume(40), withVolume(10));
    EXPECT_EQ(readText(victim), "the player's own file\n");
    EXPECT_EQ(readSettingsFile(place.file).settings.volume, 10);
    // The second name still shows the old text: the save put a new file in place and did not write
    // into the one both names shared.
    EXPECT_EQ(readText(place.folder / "second-name.conf"), "volume = 40\n");
    // A plain file of the save's form is what a killed save left: its name goes.
    EXPECT_EQ(place.contents(),
              (std::map<std::string, std::string>{
                  {"skordavane.conf", readText(place.file)},
                  {"second-name.conf", "volume = 40\n"},
                  {"skordavane.conf.new", "(not a file)"},
                  {".skordavane.conf.skordavane-save-AAAAAA", "-> " + victim.string()},
                  {".skordavane.conf.skordavane-save-CCCCCC", "-> /dev/zero"}}));
}

TEST(SettingsFileOnDisk, ABadFileBehindALinkToTheBadCopyReplacesTheLinkNotItsTarget) {
    const SettingsFolder place;
    const fs::path victim = fs::path(test::temporaryPath("victim.txt"));
    writeText(victim, "the player's own file\n");
    // The second line cannot be read, so the change of volume makes the save keep a .bad copy, at
    // the name where the link now waits.
    writeText(place.file, "volume = 40\nnonsense\n");
    fs::create_symlink(victim, place.folder / "skordavane.conf.bad");
    saveSettingsFile(place.file, withVolume(40), withVolume(10));
    // Opening the .bad name for writing would follow the link and overwrite this file.
    EXPECT_EQ(readText(victim), "the player's own file\n");
    EXPECT_FALSE(fs::is_symlink(place.folder / "skordavane.conf.bad"));
    EXPECT_EQ(readText(place.folder / "skordavane.conf.bad"), "volume = 40\nnonsense\n");
}

// Fails the way a system call does, with -1 and errno; EIO is where the "Input/output error" in
// the expected message comes from.
int failingSync(int) {
    errno = EIO;
    return -1;
}

// Acts like a file system that refuses to set permissions. The test below expects a single notice,
// the one about the sync, so this refusal is passed over in silence.
int modesNotKept(int, mode_t) {
    errno = EPERM;
    return -1;
}

TEST(SettingsFileOnDisk, AFolderThatCannotBeSyncedIsAWarningAndTheSettingsAreSaved) {
    const SettingsFolder place;
    useSaveCalls({modesNotKept, failingSync});
    const auto told = saveSettingsFile(place.file, withVolume(100), withVolume(10));
    // The real calls go back before the first ASSERT, which would leave the test at once and let
    // the fakes reach later tests.
    useSaveCalls(systemSaveCalls());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "the settings are saved to " + place.file.string() +
                           ", but the folder could not be synced: Input/output error");
    EXPECT_EQ(readSettingsFile(place.file).settings.volume, 10);
}

// Each of two processes changes one setting of its own again and again, saving every time.
int saveOverAndOver(const fs::path& file, bool volume, int times) {
    Settings last = withVolume(100);
    for (int i = 1; i <= times; ++i) {
        // Starting from last means that start and end differ only in this process's own setting,
        // so the other process's setting is never named as a change.
        Settings next = last;
        if (volume)
            next.volume = i % 101;
        else
            next.windowWidth = 320 + i, next.windowHeight = 240;
        // An exception must not leave the child by way of the test framework; it becomes exit
        // status 1, which the parent checks.
        try {
            saveSettingsFile(file, last, next);
        } catch (const std::exception&) {
            return 1;
        }
        last = next;
    }
    return 0;
}

TEST(SettingsFileOnDisk, TwoGamesSavingAtOnceKeepBothTheirChanges) {
    const SettingsFolder place;
    constexpr int kTimes = 200;
    pid_t children[2];
    for (int which = 0; which < 2; ++which) {
        children[which] = ::fork();
        // _exit() ends the child on the spot: it must not go on into the remaining tests, nor
        // flush output buffers copied from the parent. Child 0 saves the volume, child 1 the
        // window size.
        if (children[which] == 0) ::_exit(saveOverAndOver(place.file, which == 0, kTimes));
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const SettingsRead read = readSettingsFile(place.file);
    EXPECT_TRUE(read.problems.empty()) << read.problems.front();
    // The last round is i = 200, so the volume ends at 200 % 101 = 99 and the width at 320 + 200 =
    // 520. A save that wrote back an old copy of the other's setting could leave either one
    // behind.
    EXPECT_EQ(read.settings.volume, kTimes % 101);
    EXPECT_EQ(read.settings.windowWidth, 320 + kTimes);
    // After 400 saves only the settings file may be left, with no temporary file beside it.
    EXPECT_EQ(place.contents().size(), 1u);
}

}  // namespace
}  // namespace sk
