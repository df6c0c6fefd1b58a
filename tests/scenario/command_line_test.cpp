// The program as it is checked from outside: options, key scripts in, screenshots, sound and the
// score file out, and its exit codes.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tests/support/headless_session.h"
#include "tests/support/program_result.h"
#include "tests/support/wav_samples.h"

namespace sk::test {
namespace {

std::string keyFile(const std::string& keys) {
    const std::string path = temporaryPath("run.keys");
    writeFile(path, keys);
    return path;
}

// The pixels of an indexed PNG written by the game.
std::vector<std::uint8_t> pngPixels(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_GRAY;  // only used to learn the size; the palette indices follow
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    png_image_free(&image);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    std::vector<std::uint8_t> pixels;
    png_bytepp rows = png_get_rows(png, info);
    for (int y = 0; y < height; ++y) pixels.insert(pixels.end(), rows[y], rows[y] + width);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return pixels;
}

TEST(CommandLine, ScreenshotOfTheMeasurementShowsTheGreenCounts) {
    const std::string shot = temporaryPath("a.png");
    const auto run =
        runProgram("--headless --keys " + quoted(keyFile("100 n\n100 Enter\n")) +
                   " --screenshot 600:" + quoted(shot) + " --stop-at 3000 --score-file " +
                   quoted(temporaryPath("SPSav.dat")));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    int width = 0, height = 0;
    const auto pixels = pngPixels(shot, width, height);
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 200);
    const long green = std::count(pixels.begin(), pixels.end(), 2);
    EXPECT_GT(green, 1000);
    EXPECT_EQ(green + std::count(pixels.begin(), pixels.end(), 0),
              static_cast<long>(pixels.size()));
}

// The text screen showing `lines` from its first row, grey on black, and nothing else.
std::vector<std::uint8_t> textScreenShowing(const std::vector<std::string>& lines) {
    Screen screen;
    for (std::size_t row = 0; row < lines.size(); ++row) {
        for (std::size_t column = 0; column < lines[row].size(); ++column) {
            screen.drawCharacter(static_cast<int>(row) + 1, static_cast<int>(column) + 1,
                                 static_cast<unsigned char>(lines[row][column]), 7, 0);
        }
    }
    return screen.pixels();
}

// A score file with too few numbers ends the run on the text screen with the PC's message; what
// is known beyond it goes to standard error, and the file is left as it was.
TEST(CommandLine, AShortScoreFileEndsOnTheTextScreenWithTheDetailOnStandardError) {
    const std::string scores = temporaryPath("SPSav.dat");
    writeFile(scores, "1,2,3\r\n");
    const std::string shot = temporaryPath("failure.png");
    const auto run =
        runProgram("--headless --keys " + quoted(keyFile("100 n\n+20 Enter\n10000 x\n")) +
                   " --screenshot 9000:" + quoted(shot) + " --score-file " + quoted(scores));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors,
              "skordavane: Input past end of file: " + scores + " holds 3 of its 8 numbers\n");
    int width = 0, height = 0;
    const auto pixels = pngPixels(shot, width, height);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 400);
    EXPECT_EQ(pixels,
              textScreenShowing({"Input past end of file", "Hit any key to return to system"}));
    EXPECT_EQ(readFile(scores), "1,2,3\r\n");
}

TEST(CommandLine, BadArgumentsAreAUsageError) {
    const std::string script = keyFile("100 n\nbogus line\n");
    const std::pair<std::string, std::string> cases[] = {
        {"--no-such-option", "no-such-option"},
        {"--headless --keys " + quoted(script), script + ":2:"},
        {"--headless --keys /no/such/file.keys", "file.keys"},
        {"--headless --screenshot 100:/no/such/dir/a.png", "/no/such/dir/a.png"},
        {"--headless --screenshot nonsense", "--screenshot"},
        {"--headless --clock 25:00:00", "--clock"},
        {"--headless --audio-out /no/such/dir/a.wav", "/no/such/dir/a.wav"},
        {"--headless --record /no/such/dir/a.keys", "/no/such/dir/a.keys"},
        {"--scale 0", "--scale"},
        {"--headless --volume 101", "--volume"},
        {"--headless --volume -1", "--volume"},
        {"--headless --speaker loud", "--speaker"},
        {"--fullscreen --windowed", "--windowed"},
        {"--smooth-scaling --integer-scaling", "--smooth-scaling"},
    };
    for (const auto& [arguments, named] : cases) {
        const auto run = runProgram(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.errors.find(named), std::string::npos) << arguments << "\n" << run.errors;
        // One line, begun as every message of the program is.
        EXPECT_EQ(run.errors.rfind("skordavane: ", 0), 0u) << arguments << "\n" << run.errors;
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << arguments << "\n" << run.errors;
    }
}

// --help reads in a terminal 80 columns wide: no line reaches the 80th column, every description
// runs in one column beside its option's name, and what an option needs is said in words.
TEST(CommandLine, HelpFitsEightyColumnsWithItsDescriptionsInOneColumn) {
    const auto run = runProgram("--help");
    EXPECT_EQ(run.exitCode, 0);
    constexpr std::size_t kColumn = 24;
    std::istringstream lines(run.output);
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LT(line.size(), 80u) << line;
        if (line.rfind("  ", 0) != 0) continue;  // a heading or a paragraph
        // An option's or a window key's row, or its description going on.
        ASSERT_GT(line.size(), kColumn) << line;
        EXPECT_NE(line[kColumn], ' ') << line;
        EXPECT_EQ(line[kColumn - 1], ' ') << line;
        options += line.rfind("  -", 0) == 0;
    }
    EXPECT_GT(options, 20);
    EXPECT_EQ(run.output.find("Needs"), std::string::npos) << run.output;
}

TEST(CommandLine, HelpDescribesEveryOption) {
    const auto run = runProgram("--help");
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--headless", "--keys", "--record", "--screenshot", "--audio-out",
                               "--clock", "--stop-at", "--score-file", "--fullscreen", "--scale",
                               "--integer-scaling", "--volume", "--speaker", "--version"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
    // What the manual page would otherwise be needed for: the window keys, the exit codes, the
    // limits; and no default of CLI11's own making, such as {false}.
    for (const char* text : {"Window keys", "F11, Alt+Enter", "F12", "F9, F10", "Pause",
                             "Exit codes: 0", "2 bad command-line arguments", "N from 1 to 16"})
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    EXPECT_EQ(run.output.find('{'), std::string::npos) << run.output;
    EXPECT_EQ(runProgram("--version").exitCode, 0);
}

// The message says why the run ended: the script's end, or no script at all.
TEST(CommandLine, HeadlessRunSwitchesOffAMinuteAfterTheLastKey) {
    const std::pair<std::string, std::string> cases[] = {
        {"--keys " + quoted(keyFile("100 n\n100 Enter\n")),
         "the key script ended a machine minute ago"},
        {"", "a machine minute passed with no keys scripted"},
        {"--keys " + quoted(keyFile("# nothing to type\n")),
         "a machine minute passed with no keys scripted"},
    };
    for (const auto& [keys, reason] : cases) {
        const std::string scores = temporaryPath("SPSav.dat");
        const auto run = runProgram("--headless " + keys + " --score-file " + quoted(scores));
        EXPECT_EQ(run.exitCode, 0) << keys;
        EXPECT_NE(run.errors.find(reason), std::string::npos) << keys << "\n" << run.errors;
        EXPECT_NE(run.errors.find("switching off"), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(scores));  // switched off: nothing saved
    }
}

TEST(CommandLine, RecordingReplaysToTheSameScreenAndScores) {
    const std::string keys = keyFile(
        "clock 10:00:00\n100 y\n+20 Enter\n3000 Enter\n+700 Down\n+300 Enter\n+500 Space\n+300 Up\n"
        "+900 Space\n+2000 Left\n+500 Esc\n");
    const std::string recording = temporaryPath("recorded.keys");
    const std::string firstScores = temporaryPath("first.dat"),
                      secondScores = temporaryPath("second.dat");
    const std::string firstShot = temporaryPath("first.png"),
                      secondShot = temporaryPath("second.png");
    const auto first = runProgram("--headless --keys " + quoted(keys) + " --record " +
                                  quoted(recording) + " --screenshot 5600:" + quoted(firstShot) +
                                  " --score-file " + quoted(firstScores));
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    const auto second = runProgram("--headless --keys " + quoted(recording) +
                                   " --screenshot 5600:" + quoted(secondShot) + " --score-file " +
                                   quoted(secondScores));
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    // A run: its header, then the clock line before the keys.
    EXPECT_EQ(readFile(recording).rfind("# skordavane run ", 0), 0u);
    EXPECT_NE(readFile(recording).find("\nclock 10:00:00\n100 y\n"), std::string::npos);
    EXPECT_EQ(readFile(firstShot), readFile(secondShot));
    EXPECT_FALSE(readFile(firstScores).empty());
    EXPECT_EQ(readFile(firstScores), readFile(secondScores));
}

// --audio-out records the title tune through the chosen speaker, at full level whatever the
// volume: the flat one keeps the square wave's level from edge to edge, the cone does not.
TEST(CommandLine, AudioOutRecordsTheChosenSpeakerAtFullLevel) {
    const std::string keys = keyFile("clock 10:00:00\n100 y\n+20 Enter\n");
    auto record = [&](const std::string& sound) {
        const std::string wav = temporaryPath("sound.wav");
        const auto run =
            runProgram("--headless --stop-at 3000 --keys " + quoted(keys) + " --score-file " +
                       quoted(temporaryPath("SPSav.dat")) + " --audio-out " + quoted(wav) + sound);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        return wavSamples(wav);
    };
    const auto cone = record("");
    const auto flat = record(" --speaker flat --volume 20");
    ASSERT_EQ(cone.size(), flat.size());
    EXPECT_EQ(record(" --volume 5"), cone);
    const auto onTop = [](const std::vector<std::int16_t>& s) {
        return std::count_if(s.begin(), s.end(),
                             [](std::int16_t v) { return std::abs(v) == 5200; });
    };
    const auto sounding =
        std::count_if(flat.begin(), flat.end(), [](std::int16_t v) { return v != 0; });
    EXPECT_GT(sounding, 48000 / 2);  // the tune plays for more than half a second
    EXPECT_GT(onTop(flat), sounding * 9 / 10);
    EXPECT_LT(onTop(cone), sounding / 100);
}

}  // namespace
}  // namespace sk::test
