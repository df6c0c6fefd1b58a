#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/key_feed.h"
#include "platform/keyboard.h"
#include "platform/number_text.h"
#include "platform/pass_memo.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/session_services.h"
#include "platform/speaker.h"
#include "platform/sprite_string.h"
#include "platform/tone_synth.h"
#include "platform/tune_string.h"

namespace sk {

// Whether printing leaves the text cursor after the text or moves it to the next row.
enum class LineEnd { Stay, Newline };

// The three kinds of `line`.
enum class LineKind { Segment, Box, FilledBox };

// How one session of the machine is set up: the clock, the keys, and the session's services.
struct MachineSetup {
    int clockSeconds = 0;  // time of day at machine time 0
    std::vector<KeyEvent> keys;
    // Screenshots, sound, recording, the score file's storage and the switch-off time; none:
    // the session writes nothing, finds no scores stored and keeps none. Not owned.
    SessionServices* services = nullptr;
    bool switchOffAfterLastKey = false;  // headless: one machine minute after the script ends
    // Passes that repeat the previous one are not drawn again (pass_memo.h); off, every command
    // is drawn as it comes, which gives the same screens, only slower.
    bool passMemo = true;
};

// The small emulated PC the game is written against: screen, text, keyboard, speaker, clock,
// random numbers and the score file (kept by the session's services). Every operation costs machine
// time (cost_table.h).
class Machine {
  public:
    // The speaker is the host's too: a window plays what it queues.
    Machine(Host& host, Speaker& speaker, MachineSetup setup);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Screen and text.
    void setScreenMode(int mode);
    void clearScreen();
    void setColour(float foreground);
    void locate(float row, float column);
    void printText(std::string_view text, LineEnd end);
    void printNumber(float value, LineEnd end);

    // Line input: prints the prompt, echoes the typed keys until Enter.
    void inputLine(std::string_view prompt, std::string& target);
    void inputLine(std::string_view prompt, float& target);
    void inputLine(std::string_view prompt, std::int16_t& target);
    // A line input at the text cursor whose value nothing uses: the player presses Enter.
    void waitForEnter();

    // Returns the oldest waiting key ("" when none): one character, or character 0 and a
    // scan-code character for an extended key. Never waits.
    std::string pollKey();

    // Graphics; every operation clips to the screen.
    void plot(float x, float y);
    void line(float x1, float y1, float x2, float y2, float colour, LineKind kind);
    void circle(float cx, float cy, float radius, float colour, std::optional<float> aspect = {});
    void drawSpriteAt(float x, float y, std::string_view sprite);

    // Sound: a tone of `duration` clock ticks (18.2 a second), and tune strings.
    void tone(float frequency, float duration);
    void playTune(std::string_view tune);

    // Time and chance.
    float secondsSinceMidnight();
    void seedRandom(float seed);
    float random();
    void armSecondTimer();
    void enableTimer();
    // True once, at the first step boundary after the armed second has passed.
    bool secondTimerFired();
    // Where the random sequence stands, for a run's fingerprint. Not an operation of the PC's:
    // the game never asks, and it costs no machine time.
    std::uint64_t randomState() const { return random_.state(); }

    // The score file: reads `count` numbers, or nothing when none is stored. Throws
    // MachineFailure when it cannot be read, holds too few numbers or something that is not one,
    // or when none is stored and it could never be saved (`folders`).
    std::optional<std::vector<float>> readNumbers(const std::string& fileName, int count,
                                                  ScoreFolders folders);
    // Writes the numbers `merge` makes of those the run `loaded`, those it leaves (`ours`) and
    // those the file holds at that moment, as one line, replacing the file only once the new one
    // is complete. Throws MachineFailure.
    void updateNumbers(const std::string& fileName, ScoreFolders folders,
                       const std::vector<float>& loaded, const std::vector<float>& ours,
                       const NumberMerge& merge);

    // The failure screen: the message on the text screen, then "Hit any key to return to
    // system", then a key.
    void showFailure(const std::string& message);

    // Completes what the session's services write (audio, screenshots still due); call once at the
    // end.
    void finishSession();

    // The screen as it is now, with anything held back painted.
    const Screen& screen() const {
        memo_.paintHeldBack();
        return screen_;
    }
    Speaker& speaker() { return speaker_; }
    MachineTime now() const { return now_; }
    const TuneState& tuneState() const { return tuneState_; }

  private:
    void spend(MachineTime cost);
    void sync();
    void waitUntil(MachineTime time);
    std::string waitForKey();
    std::string readLine(std::string_view prompt);
    // A command of a pass that repeats the previous one is not drawn again (pass_memo.h).
    DrawResult draw(const DrawCommand& command) {
        if (const DrawResult* repeated = memo_.repeat(command)) return *repeated;
        return drawNow(command);
    }
    DrawResult drawNow(const DrawCommand& command);
    void drawCharacter(unsigned char code);
    void putCharacter(unsigned char code);
    void nextRow();
    // Switches the screen to `mode`, cleared, as a mode change does.
    void changeMode(ScreenMode mode);
    void backspace();
    int checkedColour(float colour) const;
    const SpriteProgram& spriteProgram(std::string_view sprite);
    const TuneProgram& tuneProgram(std::string_view tune);
    void scheduleNextSync();

    Host& host_;
    MachineSetup setup_;
    MachineTime now_ = 0;
    MachineTime nextSync_ = 0;
    Screen screen_;
    Keyboard keyboard_;
    KeyFeed keys_;
    Speaker& speaker_;
    mutable PassMemo memo_;
    TuneState tuneState_;
    Random random_;
    std::optional<MachineTime> timerArmedAt_;
    bool timerEnabled_ = false;
    bool timerFired_ = false;
    // Looks strings up without copying them: the game draws the same figures every pass.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    template <typename Program>
    using ParsedStrings = std::unordered_map<std::string, Program, TextHash, std::equal_to<>>;
    ParsedStrings<SpriteProgram> sprites_;
    ParsedStrings<TuneProgram> tunes_;
    // The sprite strings last drawn, by where their text lies.
    struct KnownSprite {
        const char* text = nullptr;
        const ParsedStrings<SpriteProgram>::value_type* parsed = nullptr;
    };
    std::array<KnownSprite, 64> knownSprites_{};
    // Numbers as printed lately, by the bits of their value.
    struct PrintedNumber {
        std::uint32_t bits = 0;
        std::string text;
    };
    std::array<PrintedNumber, 32> printedNumbers_{};
    SpriteTrace trace_;
    std::vector<std::string> typedKeys_;
    SessionServices& services_;
};

// A one-character string of code n, as the game compares keys with.
std::string chr(int code);

}  // namespace sk
