// Random text thrown at everything that reads outside input: each must either accept it or refuse
// it with its own error, never crash, hang or fail some other way. Run under the sanitizers in CI.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/failure.h"
#include "platform/host/headless/headless_host.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "platform/numbers.h"
#include "platform/sprite_string.h"
#include "platform/tune_string.h"
#include "services/file_services.h"
#include "services/screenshot_png.h"
#include "tests/support/temporary_path.h"

namespace sk {
namespace {

// Feeds generated strings to parsers and to a Machine, and checks only properties that must hold
// whatever the string was. Each test seeds its own generator with a fixed number, so its sequence
// of texts does not depend on which other tests ran. Where a reader refuses by throwing, the test
// catches just the expected exception type; anything else escapes and fails the test.
constexpr int kRounds = 3000;

// Random text made mostly of the characters a parser cares about, with any byte now and then.
std::string randomText(std::mt19937& random, std::string_view alphabet, std::size_t longest) {
    std::uniform_int_distribution<std::size_t> length(0, longest);
    // Both bounds are inclusive, hence the minus one; the alphabet must not be empty, or the
    // subtraction would wrap around.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> anyByte(0, 255), chance(0, 19);
    std::string text;
    // The length is drawn once, in the loop's initialiser, and may be zero, so empty input is
    // among the cases.
    for (std::size_t i = length(random); i > 0; --i)
        text += chance(random) == 0 ? static_cast<char>(anyByte(random)) : alphabet[pick(random)];
    return text;
}

TEST(RandomInput, SpriteStringsAreDrawnOrRefused) {
    std::mt19937 random(1);
    // One trace serves all rounds, so a sprite may be traced into an object that a refused one has
    // already been through.
    SpriteTrace trace;
    for (int i = 0; i < kRounds; ++i) {
        const std::string text = randomText(random, "UDLREFGHBCudlrefghbc0123456789 \t", 40);
        try {
            traceSprite(parseSprite(text), 100, 100, 15, trace);
        } catch (const MachineFailure& failure) {
            EXPECT_STREQ(failure.what(), kIllegalFunctionCall);
        }
    }
}

TEST(RandomInput, TuneStringsArePlayedOrRefused) {
    std::mt19937 random(2);
    // The state carries over from tune to tune, so each starts from whatever the previous ones
    // left behind.
    TuneState state;
    for (int i = 0; i < kRounds; ++i) {
        const std::string text =
            randomText(random, "ABCDEFGOLTPMNSabcdefgoltpmns0123456789 #+-.<>", 40);
        try {
            for (const auto& note : performTune(parseTune(text), state)) {
                EXPECT_GE(note.soundUnits, 0);
                EXPECT_GE(note.silentUnits, 0);
            }
        } catch (const MachineFailure& failure) {
            EXPECT_STREQ(failure.what(), kIllegalFunctionCall);
        }
        // Checked outside the try, so the octave must be in range after a refused tune as well.
        EXPECT_GE(state.octave, 0);
        EXPECT_LE(state.octave, 6);
    }
}

TEST(RandomInput, KeyScriptsAreReadOrRefusedWithTheirLine) {
    std::mt19937 random(3);
    for (int i = 0; i < kRounds; ++i) {
        const std::string text = randomText(random, "0123456789+ \n\"#abcEnterUpclock:", 80);
        try {
            const auto script = parseKeyScript(text, "random.keys");
            // Starting at 1 skips scripts with no event or a single one; equal times are allowed,
            // going backwards is not.
            for (std::size_t k = 1; k < script.events.size(); ++k)
                EXPECT_LE(script.events[k - 1].millisecond, script.events[k].millisecond);
        } catch (const KeyScriptError& error) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(std::string(error.what()).rfind("random.keys:", 0), 0u) << error.what();
        }
    }
}

TEST(RandomInput, NumbersAreParsedOrRefused) {
    std::mt19937 random(4);
    for (int i = 0; i < kRounds; ++i) {
        const std::string text = randomText(random, "0123456789+-.eEdD ", 20);
        if (const auto number = parseNumber(text)) {
            // A text such as 9e999 is beyond a double's range: it may be refused, but must not
            // come back as infinity.
            EXPECT_TRUE(std::isfinite(*number)) << text;
        }
    }
}

struct MachineOnRandomInput : ::testing::Test {
    HeadlessHost host;
    Speaker speaker;
};

TEST_F(MachineOnRandomInput, ScoreFilesAreReadOrRefusedAndNeverChanged) {
    std::mt19937 random(5);
    // Declared before the machine, which reaches it through a pointer in the setup, and so
    // destroyed after it.
    FileServices files(speaker, {}, writePngScreenshot);
    MachineSetup setup;
    setup.services = &files;
    Machine machine(host, speaker, setup);
    const std::filesystem::path path = test::temporaryPath("SPSav.dat");
    for (int i = 0; i < 500; ++i) {
        const std::string text = randomText(random, "0123456789,.-E+ \r\n", 120);
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the machine opens the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        try {
            const auto numbers = machine.readNumbers(path.string(), 8, ScoreFolders::MustExist);
            ASSERT_TRUE(numbers);
            EXPECT_EQ(numbers->size(), 8u);
        } catch (const MachineFailure& failure) {
            EXPECT_NE(std::string(failure.what()).find(path.string()), std::string::npos)
                << failure.what();
        }
        // Reached after success and refusal alike; binary mode keeps carriage returns and line
        // feeds comparable byte for byte.
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    }
    std::filesystem::remove(path);
}

TEST_F(MachineOnRandomInput, LineInputTakesAnyKeysUntilANumber) {
    std::mt19937 random(6);
    for (int i = 0; i < 200; ++i) {
        std::string script;
        for (int key = 0; key < 30; ++key) {
            std::string typed = randomText(random, "0123456789-.ab ", 3);
            // A stray quote would end the quoted text early. Bytes from 128 up are removed whether
            // char is signed (negative, so below the space) or unsigned (127 or more).
            std::erase_if(typed, [](char c) { return c < ' ' || c >= 127 || c == '"'; });
            if (!typed.empty()) script += "+1 \"" + typed + "\"\n";
            script += std::string("+1 ") +
                      (key % 7 == 0   ? "Enter"
                       : key % 5 == 0 ? "Backspace"
                                      : "Left") +
                      "\n";
        }
        script += "+1 Enter\n+1 \"5\"\n+1 Enter\n";  // an empty line always ends it
        MachineSetup setup;
        setup.keys = parseKeyScript(script, "typing").events;
        Machine machine(host, speaker, setup);
        machine.setScreenMode(13);
        // The result is not compared, because which number gets accepted depends on the random
        // keys; what matters is that the call returns.
        std::int16_t value = 0;
        machine.inputLine("?", value);
        EXPECT_GE(machine.screen().cursorRow, 1);
    }
}

}  // namespace
}  // namespace sk
