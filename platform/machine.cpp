/*
 * Carries out the game's calls on one emulated PC, turning them into changes to a shared screen,
 * keyboard queue and speaker and charging machine time for them. Charges go through spend, which
 * calls sync once the next sync time is reached. Sync shows the state to the services and the host
 * and moves due keys into the keyboard. Waits for keys and for sound spend time in small steps, so
 * that keys can arrive and PowerOff can be thrown in the middle of them. Drawing goes through
 * draw, which takes a repeated command's result from the pass memo and otherwise draws it with
 * drawNow.
 */
#include "platform/machine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/complaint.h"
#include "platform/cost_table.h"
#include "platform/failure.h"
#include "platform/numbers.h"
#include "platform/pc_keys.h"

namespace sk {

namespace {

// Machine time between two looks at the host, the key script and the run's services, which
// work in whole milliseconds.
constexpr MachineTime kSyncInterval = kMillisecond;
// A headless run whose script has ended is switched off after this much machine time.
constexpr MachineTime kSwitchOffDelay = 60 * kSecond;
// The clock ticks 18.2 times a second.
constexpr double kTicksPerSecond = 18.2;
// Mode 13 draws circles with pixels 1.2 times as tall as wide.
constexpr float kDefaultAspect = 213.0f / 256.0f;
// A typed line holds at most this many characters, as the PC's line editor did.
constexpr std::size_t kLongestLine = 255;

[[noreturn]] void illegalFunctionCall() {
    throw MachineFailure(kIllegalFunctionCall);
}

// Both bounds are allowed values. NaN is turned away before rounding because it has no integer to
// round to.
int checkedInteger(float value, int lowest, int highest) {
    if (std::isnan(value)) illegalFunctionCall();
    const int rounded = roundHalfEven(value);
    if (rounded < lowest || rounded > highest) illegalFunctionCall();
    return rounded;
}

// Coordinates far outside the screen are held where they still clip the same way.
int coordinate(float value) {
    // 16,777,216 either way. Unlike checkedInteger, a value out of range is pulled in to the limit
    // and the operation goes on.
    constexpr int kFar = 1 << 24;
    return std::clamp(roundHalfEven(value), -kFar, kFar);
}

// A run that writes nothing beside the game and keeps no scores.
class NoServices final : public SessionServices {
  public:
    void timePassed(const HostView&) override {}
    void record(std::string_view) override {}
    std::optional<std::string> readScores(const std::string&, std::size_t, ScoreFolders) override {
        return std::nullopt;
    }
    void updateScores(const std::string&, std::size_t, ScoreFolders, const ScoreSession&) override {
    }
    void finishSession(MachineTime) override {}
};

// The fallback is static, so the reference kept in services_ stays valid however long the machine
// lives. It holds no state, so several machines can share it.
SessionServices& servicesOf(const MachineSetup& setup) {
    static NoServices none;
    return setup.services ? *setup.services : none;
}

}  // namespace

// Builds the string by length, so that code 0 gives a string holding one zero character, the first
// half of an extended key, and not an empty string.
std::string chr(int code) {
    return std::string(1, static_cast<char>(code));
}

// Members are initialised in the order the class declares them: setup_ has to stand before keys_,
// memo_ and services_, which are all built from it. The scripted keys are moved out of setup_, so
// later code must ask keys_ for them.
Machine::Machine(Host& host, Speaker& speaker, MachineSetup setup)
    : host_(host),
      setup_(std::move(setup)),
      keys_(std::move(setup_.keys)),
      speaker_(speaker),
      memo_(screen_, setup_.passMemo),
      services_(servicesOf(setup_)) {
    keys_.recordTo(services_, setup_.clockSeconds);
    // The first look at the host, the keys and the switch-off comes with the first step, where a
    // run that is to end at once can end.
}

Machine::~Machine() = default;

// ---------------------------------------------------------------------------------------------
// Machine time

void Machine::spend(MachineTime cost) {
    // The whole cost is added at once, so a long operation leads to one sync at its end, however
    // many milliseconds it covers. nextSync_ starts at 0, which makes the first operation sync.
    now_ += cost;
    if (now_ >= nextSync_) sync();
}

void Machine::sync() {
    // The services look first, so they see the screen and the keyboard as they stood before this
    // sync's keys arrive, and they still get this look when the run is switched off just below.
    services_.timePassed({now_, screen_, memo_, keyboard_.empty()});
    // With the last scripted key at 5 s, the first sync at or after 65 s switches off. An empty
    // script counts from 0, so that run ends at 60 s.
    if (setup_.switchOffAfterLastKey && now_ >= keys_.lastScriptedTime() + kSwitchOffDelay) {
        complain(keys_.hasScriptedKeys()
                     ? "the key script ended a machine minute ago; switching off"
                     : "a machine minute passed with no keys scripted; switching off");
        throw PowerOff{};
    }
    // The list is a member so that its storage is used again at each sync. It must be emptied
    // first, or the keys of the last look would be typed twice.
    typedKeys_.clear();
    host_.timePassed({now_, screen_, memo_, keyboard_.empty()}, typedKeys_);
    for (const auto& key : typedKeys_) keys_.typed(key, now_);
    keys_.deliver(now_, keyboard_);
    // Has to follow the delivery, since it asks for the next key still to come.
    scheduleNextSync();
}

void Machine::scheduleNextSync() {
    // The next whole millisecond strictly after now: at 2,500,000 ns this gives 3,000,000, and at
    // exactly 3,000,000 it gives 4,000,000.
    nextSync_ = (now_ / kSyncInterval + 1) * kSyncInterval;
    if (const auto next = keys_.nextKeyTime())
        nextSync_ = std::min(nextSync_, std::max(*next, now_));
    // The next sync always lies ahead of the clock, even when a key is due at this very moment.
    nextSync_ = std::max(nextSync_, now_ + 1);
}

// The last step is cut short, so the clock stops exactly at the given time unless it was already
// past it, in which case nothing is spent.
void Machine::waitUntil(MachineTime time) {
    while (now_ < time) spend(std::min(time - now_, kCosts.keyWaitStep));
}

// Has no time limit of its own: without a key it goes on until sync throws PowerOff, if the setup
// asks for that.
std::string Machine::waitForKey() {
    while (keyboard_.empty()) spend(kCosts.keyWaitStep);
    return keyboard_.take();
}

void Machine::finishSession() {
    services_.finishSession(now_);
}

// ---------------------------------------------------------------------------------------------
// Screen and text

void Machine::setScreenMode(int mode) {
    if (mode == 12)
        changeMode(ScreenMode::Mode12);
    else if (mode == 13)
        changeMode(ScreenMode::Mode13);
    else
        illegalFunctionCall();
}

void Machine::changeMode(ScreenMode mode) {
    // Spent before the screen changes, so a sync caused by this cost still shows the old picture.
    spend(kCosts.modeChange);
    memo_.screenReset();
    screen_.setMode(mode);
}

void Machine::clearScreen() {
    spend(kCosts.operation + kCosts.pixel * screen_.width() * screen_.height());
    memo_.screenReset();
    screen_.clear();
}

int Machine::checkedColour(float colour) const {
    return checkedInteger(colour, 0, screen_.mode() == ScreenMode::Mode13 ? 255 : 15);
}

void Machine::setColour(float foreground) {
    spend(kCosts.operation);
    screen_.foreground = checkedColour(foreground);
}

void Machine::locate(float row, float column) {
    spend(kCosts.operation);
    const auto& geometry = screen_.geometry();
    screen_.cursorRow = checkedInteger(row, 1, geometry.rows);
    screen_.cursorColumn = checkedInteger(column, 1, geometry.columns);
    screen_.touch();
}

// On the last row the cursor stays in that row and the picture moves up instead.
void Machine::nextRow() {
    screen_.cursorColumn = 1;
    if (screen_.cursorRow < screen_.geometry().rows) {
        ++screen_.cursorRow;
    } else {
        spend(kCosts.scroll);
        memo_.screenReset();
        screen_.scrollUp();
    }
    screen_.touch();
}

void Machine::putCharacter(unsigned char code) {
    const auto& geometry = screen_.geometry();
    spend(kCosts.character + kCosts.pixel * geometry.cellWidth * geometry.cellHeight);
    drawCharacter(code);
    // The cursor never rests beyond the last column: with 80 columns, a character put in column 80
    // moves it to column 1 of the next row.
    if (++screen_.cursorColumn > geometry.columns) nextRow();
    screen_.touch();
}

void Machine::printText(std::string_view text, LineEnd end) {
    spend(kCosts.operation);
    // With 40 columns and the cursor in column 31, ten places are left: ten characters stay on
    // this row, eleven start on the next. From column 1 a longer text just wraps.
    const int columnsLeft = screen_.geometry().columns - screen_.cursorColumn + 1;
    if (screen_.cursorColumn != 1 && static_cast<int>(text.size()) > columnsLeft) nextRow();
    for (char c : text) putCharacter(static_cast<unsigned char>(c));
    if (end == LineEnd::Newline) nextRow();
}

void Machine::printNumber(float value, LineEnd end) {
    // The game prints the same few numbers pass after pass: each is formatted once.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Multiplying spreads similar bit patterns over the 32 slots. Two numbers that share a slot
    // replace each other, which costs another formatting but never prints the wrong text.
    PrintedNumber& printed = printedNumbers_[(bits * 2654435761u >> 16) % printedNumbers_.size()];
    // An empty text marks an unused slot. The bits alone cannot, since a fresh slot holds 0, the
    // bits of the number 0.
    if (printed.text.empty() || printed.bits != bits) {
        printed.bits = bits;
        // A number that is not negative gets a space where the minus sign would stand, and each
        // number is followed by one more.
        printed.text = (value < 0 ? "" : " ") + formatNumber(value) + " ";
    }
    printText(printed.text, end);
}

// ---------------------------------------------------------------------------------------------
// Line input

void Machine::backspace() {
    // From column 1 the cursor goes back to the end of the row above, undoing the wrap of
    // putCharacter. The blank is then drawn without moving the cursor.
    if (screen_.cursorColumn > 1) {
        --screen_.cursorColumn;
    } else if (screen_.cursorRow > 1) {
        --screen_.cursorRow;
        screen_.cursorColumn = screen_.geometry().columns;
    }
    drawCharacter(' ');
    screen_.touch();
}

std::string Machine::readLine(std::string_view prompt) {
    printText(prompt, LineEnd::Stay);
    std::string typed;
    while (true) {
        const std::string key = waitForKey();
        if (key == pc_key::kEnter) break;
        if (key == "\b") {
            // Nothing typed is left to remove, so the prompt cannot be rubbed out.
            if (typed.empty()) continue;
            typed.pop_back();
            // Extended keys are two characters long and are dropped here, as are further
            // characters once the line is full. Enter and backspace still work then.
            backspace();
        } else if (key.size() == 1 && key[0] >= ' ' && key[0] < 127 &&
                   typed.size() < kLongestLine) {
            typed += key;
            putCharacter(static_cast<unsigned char>(key[0]));
        }
    }
    nextRow();
    return typed;
}

void Machine::inputLine(std::string_view prompt, std::string& target) {
    target = readLine(prompt);
}

void Machine::inputLine(std::string_view prompt, float& target) {
    while (true) {
        const std::string typed = readLine(prompt);
        // An empty line or one of spaces alone counts as 0. Anything else that is not a number
        // prints the message and asks again with the prompt.
        if (typed.find_first_not_of(' ') == std::string::npos) {
            target = 0;
            return;
        }
        if (const auto number = parseNumber(typed)) {
            target = *number;
            return;
        }
        printText("Redo from start", LineEnd::Newline);
    }
}

void Machine::inputLine(std::string_view prompt, std::int16_t& target) {
    while (true) {
        float number = 0;
        inputLine(prompt, number);
        const int rounded = roundHalfEven(number);
        // An answer such as 40000 is a good number but does not fit 16 bits, so it is asked for
        // again. The target is written only once a value fits.
        if (rounded >= INT16_MIN && rounded <= INT16_MAX) {
            target = static_cast<std::int16_t>(rounded);
            return;
        }
        printText("Redo from start", LineEnd::Newline);
    }
}

// Reads through the integer input, so a line that is not a number, or is too large, asks again.
// Enter alone is read as 0 and ends the wait.
void Machine::waitForEnter() {
    std::int16_t unused = 0;
    inputLine("", unused);
}

std::string Machine::pollKey() {
    // Each poll marks the end of a pass for the memo.
    memo_.passEnded();
    // The cost comes before the take, so a key that arrives during this poll is already returned
    // by it. It also keeps the clock moving in a loop that does nothing but poll.
    spend(kCosts.keyPoll);
    return keyboard_.take();
}

// ---------------------------------------------------------------------------------------------
// Graphics

DrawResult Machine::drawNow(const DrawCommand& command) {
    const DrawResult result = drawCommand(screen_, command, trace_);
    memo_.drawn(command, result);
    screen_.touch();
    return result;
}

void Machine::drawCharacter(unsigned char code) {
    draw({DrawCommand::Kind::Character, screen_.foreground, screen_.cursorRow, screen_.cursorColumn,
          code, screen_.background});
}

void Machine::plot(float x, float y) {
    screen_.graphicsX = coordinate(x);
    screen_.graphicsY = coordinate(y);
    screen_.drawingColour = screen_.foreground;
    const DrawResult result =
        draw({DrawCommand::Kind::Point, screen_.foreground, screen_.graphicsX, screen_.graphicsY});
    // Charged by the result's pixel count. Since draw also returns a result for a repeated
    // command, that command is charged for too.
    spend(kCosts.operation + kCosts.pixel * result.written);
}

void Machine::line(float x1, float y1, float x2, float y2, float colour, LineKind kind) {
    // Checked before anything is drawn, so a bad colour leaves the picture and the graphics
    // position as they were.
    const int c = checkedColour(colour);
    const int ax = coordinate(x1), ay = coordinate(y1), bx = coordinate(x2), by = coordinate(y2);
    DrawCommand::Kind drawn = DrawCommand::Kind::Segment;
    if (kind == LineKind::Box) drawn = DrawCommand::Kind::Box;
    if (kind == LineKind::FilledBox) drawn = DrawCommand::Kind::FilledBox;
    const long written = draw({drawn, c, ax, ay, bx, by}).written;
    screen_.drawingColour = c;
    screen_.graphicsX = bx;
    screen_.graphicsY = by;
    spend(kCosts.operation + kCosts.pixel * written);
}

void Machine::circle(float cx, float cy, float radius, float colour, std::optional<float> aspect) {
    const int c = checkedColour(colour);
    const float a = aspect.value_or(kDefaultAspect);
    if (std::isnan(radius) || std::isnan(a) || a <= 0) illegalFunctionCall();
    // The larger radius is the one given, and the aspect shortens the other. Radius 100 with
    // aspect 0.5 gives 100 across and 50 down; with aspect 2 it gives 50 across and 100 down.
    const float radiusX = a <= 1 ? radius : radius / a;
    const float radiusY = a <= 1 ? radius * a : radius;
    const int x = coordinate(cx), y = coordinate(cy);
    const long written =
        draw({DrawCommand::Kind::Ellipse, c, x, y, radiusBits(radiusX), radiusBits(radiusY)})
            .written;
    screen_.drawingColour = c;
    screen_.graphicsX = x;
    screen_.graphicsY = y;
    spend(kCosts.operation + kCosts.pixel * written);
}

const SpriteProgram& Machine::spriteProgram(std::string_view sprite) {
    // The game draws its figures from the same constant strings: one is found by where its text
    // lies, and only checked to be the same text, so that a draw hashes nothing.
    KnownSprite& known =
        knownSprites_[reinterpret_cast<std::uintptr_t>(sprite.data()) / 8 % knownSprites_.size()];
    // The text is compared as well as the address, because another string may since have been put
    // in the same memory.
    if (known.text == sprite.data() && known.parsed->first == sprite) return known.parsed->second;
    auto found = sprites_.find(sprite);
    if (found == sprites_.end())
        found = sprites_.emplace(std::string(sprite), parseSprite(sprite)).first;
    // Keeping a pointer into the map works because an unordered_map does not move its elements
    // when it grows, and no sprite is ever erased.
    known = {sprite.data(), &*found};
    return found->second;
}

void Machine::drawSpriteAt(float x, float y, std::string_view sprite) {
    // Sets the starting position and colour that the sprite command reads, so it must come first.
    // It also draws and charges for the point itself.
    plot(x, y);
    const SpriteProgram& program = spriteProgram(sprite);
    const DrawResult result = draw({DrawCommand::Kind::Sprite, screen_.drawingColour,
                                    screen_.graphicsX, screen_.graphicsY, 0, 0, &program});
    screen_.graphicsX = result.endX;
    screen_.graphicsY = result.endY;
    screen_.drawingColour = result.endColour;
    spend(kCosts.spriteCommand * static_cast<long>(program.ops.size()) +
          kCosts.pixel * result.written);
}

// ---------------------------------------------------------------------------------------------
// Sound

void Machine::tone(float frequency, float duration) {
    spend(kCosts.operation);
    const int hertz = checkedInteger(frequency, 37, 32767);
    if (std::isnan(duration) || duration < 0 || duration > 65535) illegalFunctionCall();
    // Duration 0 cuts the sound off at once, without waiting for what is still playing.
    if (duration == 0) {
        speaker_.silence(now_);
        return;
    }
    // Two ticks make 44 units, or 0.11 s. A duration too short for one unit still waits for the
    // earlier sound below but queues nothing.
    const int units = roundHalfEven(duration * kSoundUnitsPerTick);
    // Waits only for earlier sound to end. The new tone then plays while the game goes on, whereas
    // playTune also waits for its own notes.
    waitUntil(speaker_.busyUntil());
    if (units > 0) speaker_.queue({now_, now_ + units * kSoundUnit, hertz});
}

const TuneProgram& Machine::tuneProgram(std::string_view tune) {
    auto found = tunes_.find(tune);
    if (found == tunes_.end()) found = tunes_.emplace(std::string(tune), parseTune(tune)).first;
    return found->second;
}

void Machine::playTune(std::string_view tune) {
    spend(kCosts.operation);
    const auto notes = performTune(tuneProgram(tune), tuneState_);
    waitUntil(speaker_.busyUntil());
    MachineTime at = now_;
    bool continuesTune = false;
    for (const auto& note : notes) {
        // A unit is 2.5 ms: a note with 70 sounding and 10 silent units sounds for 175 ms, and the
        // next starts 200 ms after it did. A rest only moves the time on.
        const MachineTime soundEnd = at + note.soundUnits * kSoundUnit;
        if (note.frequency > 0 && note.soundUnits > 0) {
            speaker_.queue({at, soundEnd, note.frequency, continuesTune});
            continuesTune = true;
        }
        at = soundEnd + note.silentUnits * kSoundUnit;
    }
    waitUntil(at);
}

// ---------------------------------------------------------------------------------------------
// Time and chance

float Machine::secondsSinceMidnight() {
    spend(kCosts.operation);
    const double seconds = setup_.clockSeconds + static_cast<double>(now_) / kSecond;
    // The clock moves in whole ticks: one second after midnight is 18.2 ticks, cut to 18, which
    // reads as about 0.989 s. The remainder below starts the day again at 0.
    const double ticks = std::floor(seconds * kTicksPerSecond);
    return static_cast<float>(std::fmod(ticks / kTicksPerSecond, 86400.0));
}

void Machine::seedRandom(float seed) {
    spend(kCosts.operation);
    random_.seed(seed);
}

float Machine::random() {
    spend(kCosts.operation);
    return random_.next();
}

void Machine::armSecondTimer() {
    spend(kCosts.operation);
    timerArmedAt_ = now_;
}

void Machine::enableTimer() {
    spend(kCosts.operation);
    timerEnabled_ = true;
}

bool Machine::secondTimerFired() {
    // The timer must be both armed and enabled, in either order. Once it has fired it stays spent,
    // since nothing sets timerFired_ back. Asking costs no machine time.
    if (timerFired_ || !timerEnabled_ || !timerArmedAt_ || now_ < *timerArmedAt_ + kSecond)
        return false;
    timerFired_ = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Files

std::optional<std::vector<float>> Machine::readNumbers(const std::string& fileName, int count,
                                                       ScoreFolders folders) {
    spend(kCosts.operation);
    // One byte more than the limit lets numbersInText tell a text that just fits from one that
    // goes on.
    const auto text = services_.readScores(fileName, kNumberTextLimit + 1, folders);
    if (!text) return std::nullopt;
    return numbersInText(*text, fileName, count);
}

void Machine::updateNumbers(const std::string& fileName, ScoreFolders folders,
                            const std::vector<float>& loaded, const std::vector<float>& ours,
                            const NumberMerge& merge) {
    spend(kCosts.operation);
    const int count = static_cast<int>(ours.size());
    ScoreSession session;
    session.changes = numbersLine(loaded) + numbersLine(ours);
    // Captures by reference, the merge and file name included, so it may only be called while
    // updateScores is running. It reads the numbers from the text it is handed, not from the
    // vectors.
    session.joined = [&](const std::optional<std::string>& present, const std::string& changes) {
        std::optional<std::vector<float>> numbers;
        try {
            if (present) numbers = numbersInText(*present, fileName, count);
        } catch (const MachineFailure&) {
            // Nothing there that reads: the new numbers replace it whole.
        }
        // Two lines: the numbers loaded, then those left.
        std::vector<float> both = numbersInText(changes, fileName, 2 * count);
        // Line ends count as separators, so both lines read as one list: with a count of 8, items
        // 0 to 7 are those loaded and 8 to 15 those left. This needs as many loaded numbers as
        // ours.
        const std::vector<float> left(both.begin() + count, both.end());
        both.resize(static_cast<std::size_t>(count));
        return numbersLine(merge(both, left, numbers));
    };
    services_.updateScores(fileName, kNumberTextLimit + 1, folders, session);
}

// ---------------------------------------------------------------------------------------------
// Failure

void Machine::showFailure(const std::string& message) {
    // The program's graphics end with it: the message stands on the text screen.
    if (screen_.mode() != ScreenMode::Text) changeMode(ScreenMode::Text);
    if (screen_.cursorColumn != 1) nextRow();
    printText(message, LineEnd::Newline);
    printText("Hit any key to return to system", LineEnd::Newline);
    // Any key ends the wait, and its value is dropped.
    waitForKey();
}

}  // namespace sk
