/*
 * Builds a session plan from a key script and plays the whole program on it, in the calling
 * process. Control stays in the program until it returns or throws, and the end, screen, state and
 * tones are then copied into the result, which outlives the machine. RoundFixture takes its plan
 * from here too, without running the program.
 */
#include "tests/support/headless_session.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/session_machine.h"
#include "platform/failure.h"
#include "platform/host/headless/headless_host.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "services/screenshot_png.h"
#include "tests/support/tone_log.h"

namespace sk::test {

SessionPlan headlessPlan(const std::string& keys, std::optional<std::int64_t> stopAtMs,
                         int clockSeconds) {
    SessionOptions options;
    options.clockSeconds = clockSeconds;
    options.files.stopAtMillisecond = stopAtMs;
    // Ends a scenario whose script runs out with no stop time given. RoundFixture clears the flag
    // of this name in the finished plan, as its tests go on without keys.
    options.switchOffAfterLastKey = true;
    return planSession(options, parseKeyScript(keys, "scenario"), clockSeconds);
}

SessionResult runHeadless(const SessionSetup& setup) {
    SessionResult result;
    result.scoreFile = setup.scoreFile.empty() ? temporaryPath("SPSav.dat") : setup.scoreFile;
    HeadlessHost host;
    Speaker speaker;
    SessionMachine run(host, speaker, headlessPlan(setup.keys, setup.stopAtMs, setup.clockSeconds),
                       writePngScreenshot);
    // A reference into `run`, which has to live as long as the program uses the machine.
    Machine& machine = run.machine;
    ToneLog log;
    machine.speaker().addListener(&log);
    Program program(machine, result.scoreFile, false, setup.observer);
    try {
        // A plain return keeps SessionEnd::Quit, the result's initial value; an exception of
        // another type passes on to the test.
        program.run();
    } catch (const PowerOff&) {
        result.end = SessionEnd::SwitchedOff;
    } catch (const MachineFailure& failure) {
        result.end = SessionEnd::Failed;
        result.failure = failure.what();
    }
    machine.speaker().removeListener(&log);
    result.screen = machine.screen();
    result.state = program.state();
    result.tones = log.tones;
    result.endMs = machine.now() / kMillisecond;
    return result;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    // Binary mode keeps the "\r\n" that scoreFileWith adds as it is, and an existing file is
    // replaced whole.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

}  // namespace sk::test
