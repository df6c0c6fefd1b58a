/*
 * Turns the command line into an Options value, or into an exit code when help, the version or a
 * bad argument ends the program. The add functions bind CLI11 options to fields of Options, or to
 * text holders for what is converted later. parseOptions then parses, converts the texts and
 * resolves the flag pairs. Both CLI11 and the helpers here reject an argument by throwing a
 * CLI::ParseError, so one catch prints the message and picks the code.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/help_layout.h"
#include "platform/excerpt.h"
#include "platform/key_script.h"
#include "services/session_plan.h"

namespace sk {

namespace {

// Each line feed starts a new line of the help; HelpFormatter wraps what lies between them.
constexpr const char* kDescription =
    "Skordavane: eight arcade minigames in one play field, on a small emulated PC.\n"
    "Without options it opens a window with sound; the window's options win over the settings "
    "file ($XDG_CONFIG_HOME/skordavane/skordavane.conf) for one run. See also man 6 skordavane.";

// After the options: what --help would otherwise leave to the manual page.
std::string helpFooter() {
    // HelpFormatter prints the footer as it stands, so the wrapping has to happen here. helpRows
    // starts the descriptions after 24 characters: "F11, Alt+Enter" takes 2 + 14 = 16, so 8 spaces
    // follow it.
    return "Window keys (they never reach the game):\n" +
           helpRows({{"F11, Alt+Enter", "fullscreen on or off"},
                     {"F12", "a screenshot, in the pictures folder"},
                     {"F9, F10", "the volume down or up"},
                     {"Pause", "halt the game; Pause again, or any key but these, goes on"}}) +
           "\n" +
           helpParagraphs(
               "Exit codes: 0 a normal end (quit, --stop-at), 1 a failure (its message "
               "also goes to standard error), 2 bad command-line arguments.");
}

// Both the check of --scale and its help text take the limit from here.
constexpr int kLargestScale = 16;

// Built from the constant, so that the message follows when the limit changes.
const std::string kMillisecondRange =
    "whole milliseconds from 0 to " + std::to_string(kLatestMillisecond);

// Called after app.parse, but inside the same try: the ValidationError is reported like one of
// CLI11's own.
ScreenshotRequest parseScreenshot(const std::string& text) {
    const auto request = parseScreenshotRequest(text);
    if (!request) throw CLI::ValidationError("--screenshot", screenshotRequestForm());
    return *request;
}

// Serves --longest, from its callback during the parse, and --stop-at, after it. `option` is the
// name the message begins with: "--stop-at: expected whole milliseconds from 0 to ...".
std::int64_t parseMachineMs(const std::string& option, const std::string& text) {
    const auto time = parseMillisecond(text);
    if (!time)
        throw CLI::ValidationError(
            option, "expected " + kMillisecondRange + ", not '" + excerpt(text) + "'");
    return *time;
}

// The sound as the player likes it; neither option changes the game.
void addSoundOptions(CLI::App& app, Options& options) {
    app.add_option("--volume", options.volume,
                   "the window's volume, 0 to 100 (default 100; F9 and F10 turn it down and up); "
                   "--audio-out always records at full level")
        ->type_name("0..100")
        ->check(CLI::Range(Volume::kSilent, Volume::kFull).description(""));
    // A callback, since the name has to become a SpeakerModel; options.speaker is left alone when
    // the option is not given.
    app.add_option_function<std::string>(
           "--speaker",
           [&options](const std::string& name) {
               // The IsMember check below runs before this callback, so anything but "flat" is
               // "cone" here.
               options.speaker = name == "flat" ? SpeakerModel::Flat : SpeakerModel::Cone;
           },
           "cone (default): the PC's small speaker; flat: the plain square wave, for good "
           "headphones; --audio-out records the same")
        ->type_name("cone|flat")
        ->check(CLI::IsMember({"cone", "flat"}).description(""));
}

// Runs watched, proved and kept.
void addRunOptions(CLI::App& app, Options& options) {
    // The pointer is kept for the needs() of the options below and for the callback at the end.
    // The app owns the option, so the pointer is good as long as the app is.
    auto* verify =
        app.add_option("--verify", options.verifyPath,
                       "replay a run headless and print its rounds as JSON lines: exit 0 when it "
                       "ends as its summary says, 1 when not, 2 when it cannot be read, 3 when "
                       "it was cut short; writes nothing")
            ->type_name("FILE");
    // needs(verify) makes CLI11 refuse this option without --verify, wherever the two stand on the
    // command line.
    app.add_option_function<std::string>(
           "--longest",
           [&options](const std::string& ms) {
               options.verifying.longestMs = parseMachineMs("--longest", ms);
           },
           "with --verify: refuse, unreplayed (exit 2), a run whose end or keys come after machine "
           "time MS (default: the latest a key script can name)")
        ->type_name("MS")
        ->needs(verify);
    app.add_flag("--only-finished", options.verifying.onlyFinished,
                 "with --verify: refuse, unreplayed (exit 3), a run without its end line")
        ->needs(verify);
    app.add_flag(
           "--claim-first", options.verifying.claimFirst,
           "with --verify: before the replay, print the machine time the run claims (its end line "
           "or last key) as a JSON line of its own, claimed_ms")
        ->needs(verify);
    auto* watch = app.add_option("--watch", options.watchPath,
                                 "play a run as it was played, with its own best scores; never "
                                 "reads or writes the player's scores or runs")
                      ->type_name("FILE");
    // --watch is needed, but --headless is not refused: there the value is accepted and watch() in
    // main.cpp does not pass it on.
    app.add_option("--from-round", options.fromRound,
                   "with --watch in the window: run unpaced and unshown until round N begins "
                   "(headless: no change)")
        ->type_name("N")
        ->check(CLI::Range(1, 1'000'000).description(""))
        ->needs(watch);
    app.add_flag("--no-runs", options.noRuns, "keep no run of this game in the runs folder");
    // A run brings its own keys, clock and scores; a proof writes nothing.
    app.callback([&app, verify, watch] {
        // Does nothing unless `option` was given; otherwise the first of `others` also given is
        // named in the error. "--verify run --clock 12:00:00" ends with "--verify: cannot go with
        // --clock".
        const auto refuse = [&app](CLI::Option* option, std::initializer_list<const char*> others) {
            if (!option->count()) return;
            for (const char* other : others)
                if (app.get_option(other)->count())
                    throw CLI::ValidationError(option->get_name(),
                                               std::string("cannot go with ") + other);
        };
        // Looked up by name once the command line is parsed, so options that addOptions registers
        // after addRunOptions are found too. get_option throws for a name that is not registered:
        // renaming an option means changing it here as well.
        refuse(verify, {"--keys", "--record", "--watch", "--score-file", "--screenshot",
                        "--audio-out", "--clock", "--stop-at", "--no-runs"});
        // --screenshot, --audio-out and --stop-at are left out because watch() in main.cpp hands
        // them to the replay. --watch with --verify is already refused above.
        refuse(watch, {"--keys", "--record", "--score-file", "--clock", "--no-runs"});
    });
}

// What the command line gives as text, before it is checked.
struct OptionTexts {
    // One MS:FILE text for each request, in the order given.
    std::vector<std::string> screenshots;
    // Empty means not given; options.clockSeconds is then left as it was.
    std::string clock;
    std::optional<std::string> stopAt;
};

// CLI11 keeps references to `options` and `texts` and fills them during app.parse, so both must
// outlive it.
void addOptions(CLI::App& app, Options& options, OptionTexts& texts) {
    app.add_flag("--headless", options.headless,
                 "no window and no sound device; machine time runs unpaced");
    // ExistingFile refuses a missing script during the parse. Its empty description, like those of
    // the other checks, keeps CLI11 from adding the check's own text to the type name in the help.
    app.add_option("--keys", options.keysPath,
                   "type the keys of a key script at their machine times; the window then does "
                   "not pause when it loses the keyboard")
        ->type_name("FILE")
        ->check(CLI::ExistingFile.description(""));
    app.add_option("--record", options.recordPath,
                   "write this run as a run file, a key script that replays it")
        ->type_name("FILE");
    addRunOptions(app, options);
    app.add_option("--screenshot", texts.screenshots,
                   "at machine time MS (milliseconds) write the screen as an indexed PNG; may be "
                   "repeated")
        ->type_name("MS:FILE");
    app.add_option("--audio-out", options.audioOutPath,
                   "write everything the speaker plays as a 16-bit mono WAV file")
        ->type_name("FILE");
    app.add_option("--clock", texts.clock,
                   "the time of day at machine time 0 (it seeds the random sequence); default: the "
                   "local time")
        ->type_name("HH:MM:SS");
    app.add_option("--stop-at", texts.stopAt,
                   "at machine time MS end the run as if the computer were switched off: nothing "
                   "is saved")
        ->type_name("MS");
    // A validator returns its error message, or an empty string to accept. Only an empty path is
    // refused: the file need not exist.
    app.add_option("--score-file", options.scoreFile,
                   "the score file (default: SPSav.dat in the current directory if one is there, "
                   "else in $XDG_DATA_HOME/skordavane)")
        ->type_name("PATH")
        ->check(CLI::Validator(
            [](const std::string& path) { return path.empty() ? "the path is empty" : ""; }, ""));
    // The flag has the opposite sense of the field, hence a callback that clears it.
    app.add_flag_callback(
        "--no-pass-memo", [&options] { options.passMemo = false; },
        "draw every pass in full, even one that repeats the previous pass (slower; the screens "
        "are the same)");
    app.add_option("--scale", options.scale,
                   "make the window N x 320 x 240 pixels, N from 1 to " +
                       std::to_string(kLargestScale) + " (made smaller to fit the desktop)")
        ->type_name("N")
        ->check(CLI::Range(1, kLargestScale).description(""));
    addSoundOptions(app, options);
}

// Sending a run to a score board: the run, where, and under which name.
struct SubmitTexts {
    std::optional<std::string> run;
    std::string board;
    std::string name;
};

// `texts` is filled by app.parse, like OptionTexts, and must outlive it.
void addSubmitOptions(CLI::App& app, SubmitTexts& texts) {
    auto* run = app.add_option("--submit", texts.run,
                               "send the run FILE to the score board --board under --name, and "
                               "show its entries' ranks (nothing is played)")
                    ->type_name("FILE")
                    ->check(CLI::ExistingFile.description(""));
    auto* board = app.add_option("--board", texts.board,
                                 "the score board's address for --submit (http:// or https://)")
                      ->type_name("URL");
    auto* name = app.add_option("--name", texts.name, "the player's name on the board for --submit")
                     ->type_name("NAME");
    // Each needs() returns `run`, so --submit asks for both others, and each of them asks for
    // --submit. Giving one of the three therefore demands all three.
    run->needs(board)->needs(name);
    board->needs(run);
    name->needs(run);
}

// A choice the settings file remembers, given on the command line by one of two flags.
struct FlagPair {
    CLI::Option* on;
    CLI::Option* off;
    // Meaningful only after app.parse, as the counts are 0 before it. Neither flag gives nullopt,
    // which is distinct from false: "--windowed" yields false, no flag at all leaves the choice
    // open.
    std::optional<bool> choice() const {
        if (on->count() && off->count())
            throw CLI::ValidationError(on->get_name(), "cannot go with " + off->get_name());
        if (on->count()) return true;
        if (off->count()) return false;
        return std::nullopt;
    }
};

FlagPair addFlagPair(CLI::App& app, const std::string& on, const std::string& onHelp,
                     const std::string& off, const std::string& offHelp) {
    // Braces evaluate from left to right, so the `on` flag is registered, and listed in the help,
    // first.
    return {app.add_flag(on, onHelp), app.add_flag(off, offHelp)};
}

}  // namespace

std::variant<Options, int> parseOptions(int argc, char** argv) {
    CLI::App app(kDescription, "skordavane");
    layOutCommandLine(app);
    app.footer(helpFooter());
    app.set_version_flag("--version", "skordavane 1.0.0", "print the version and exit");
    // These are declared before app.parse and live to the end of the function, because the options
    // write into them by reference.
    Options options;
    OptionTexts texts;
    addOptions(app, options, texts);
    SubmitTexts submit;
    addSubmitOptions(app, submit);
    const FlagPair fullscreen =
        addFlagPair(app, "--fullscreen", "start in fullscreen", "--windowed", "start in a window");
    const FlagPair integer =
        addFlagPair(app, "--integer-scaling", "enlarge by whole numbers only, with black bars",
                    "--smooth-scaling", "enlarge to the whole window");
    try {
        // Asking for the help or the version also leaves by an exception, so nothing below runs
        // then.
        app.parse(argc, argv);
        options.fullscreen = fullscreen.choice();
        options.integerScaling = integer.choice();
        for (const auto& text : texts.screenshots)
            options.screenshots.push_back(parseScreenshot(text));
        if (texts.stopAt) options.stopAtMs = parseMachineMs("--stop-at", *texts.stopAt);
        // needs() has made sure that the board and the name were given too.
        if (submit.run)
            options.submission = BoardSubmission{*submit.run, submit.board, submit.name};
        if (!texts.clock.empty()) {
            options.clockSeconds = parseClock(texts.clock);
            if (!options.clockSeconds) throw CLI::ValidationError("--clock", "expected HH:MM:SS");
        }
    } catch (const CLI::ParseError& error) {
        // exit() prints the help or version, or the one-line message set in layOutCommandLine. It
        // returns 0 for the former and a CLI11 code of its own for an error, such as 105 for a
        // ValidationError, which becomes kExitUsage.
        const int code = app.exit(error);
        return code == 0 ? kExitNormal : kExitUsage;
    }
    return options;
}

}  // namespace sk
