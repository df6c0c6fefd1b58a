/*
 * Plays one scripted game inside the calling process and gathers what it left behind. The parsed
 * keys and the stop time go into the machine's setup, the program runs on that machine, and
 * screen, state, tones and end time are copied out once it stops.
 */
#include "tests/support/headless_run.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/failure.h"
#include "platform/host/headless_host.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "tests/support/tone_log.h"

namespace sk::test {

RunResult runHeadless(const RunSetup& setup) {
    RunResult result;
    result.scoreFile = setup.scoreFile.empty() ? temporaryPath("SPSav.dat") : setup.scoreFile;
    MachineSetup machineSetup;
    machineSetup.clockSeconds = setup.clockSeconds;
    machineSetup.keys = parseKeyScript(setup.keys, "scenario").events;
    machineSetup.stopAtMillisecond = setup.stopAtMs;
    machineSetup.switchOffAfterLastKey = true;
    HeadlessHost host;
    Speaker speaker;
    Machine machine(host, speaker, machineSetup);
    ToneLog log;
    machine.speaker().addListener(&log);
    Program program(machine, result.scoreFile, false, setup.observer);
    try {
        // A plain return leaves `end` as RunResult starts it. Both exceptions end here, so the
        // results below are still collected after a switch-off or a failure.
        program.run();
    } catch (const PowerOff&) {
        result.end = RunEnd::SwitchedOff;
    } catch (const MachineFailure& failure) {
        result.end = RunEnd::Failed;
        result.failure = failure.what();
    }
    // The log is destroyed before the machine and the speaker, being declared after them, so it
    // stops listening first.
    machine.speaker().removeListener(&log);
    result.screen = machine.screen();
    result.state = program.state();
    result.tones = log.tones;
    result.endMs = machine.now() / kMillisecond;
    return result;
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened yields no characters, so the result is "", as for an empty
    // file.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

}  // namespace sk::test
