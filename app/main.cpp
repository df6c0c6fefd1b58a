#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <variant>

#include "app/options.h"
#include "platform/failure.h"
#include "platform/host/headless_host.h"
#include "platform/host/sdl_host.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "shell/program.h"

namespace {

using namespace sk;

int localTimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// A screenshot path that cannot be written is a usage error found before the run starts.
void checkWritable(const std::string& path) {
    const bool existed = std::filesystem::exists(path);
    {
        std::ofstream probe(path, std::ios::app | std::ios::binary);
        if (!probe) throw std::runtime_error("cannot write " + path);
    }
    if (!existed) std::filesystem::remove(path);
}

MachineSetup machineSetup(const Options& options) {
    MachineSetup setup;
    KeyScript script;
    if (options.keysPath) script = loadKeyScript(*options.keysPath);
    setup.clockSeconds =
        options.clockSeconds.value_or(script.clockSeconds.value_or(localTimeOfDay()));
    setup.keys = std::move(script.events);
    setup.recordPath = options.recordPath;
    setup.screenshots = options.screenshots;
    for (const auto& shot : setup.screenshots) checkWritable(shot.path);
    setup.audioOutPath = options.audioOutPath;
    setup.audioOutSpeaker = options.window.sound.speaker;
    setup.stopAtMillisecond = options.stopAtMs;
    setup.switchOffAfterLastKey = options.headless;
    return setup;
}

// Runs the game until it ends; returns the exit code.
int play(Machine& machine, const Options& options) {
    Program program(machine, options.scoreFile);
    try {
        try {
            program.run();
        } catch (const WindowClosed&) {
            program.saveIfLoaded();
        } catch (const PowerOff&) {
        }
    } catch (const MachineFailure& failure) {
        std::cerr << "skordavane: " << failure.what() << "\n";
        try {
            machine.showFailure(failure.what());
        } catch (const PowerOff&) {
        } catch (const WindowClosed&) {
        }
        machine.finishRun();
        return kExitFailure;
    } catch (const std::exception& error) {
        // Something the run writes (a screenshot, the sound, the recording) could not be written.
        std::cerr << "skordavane: " << error.what() << "\n";
        return kExitFailure;
    }
    machine.finishRun();
    return kExitNormal;
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = parseOptions(argc, argv);
    if (const int* code = std::get_if<int>(&parsed)) return *code;
    const Options& options = std::get<Options>(parsed);
    MachineSetup setup;
    try {
        setup = machineSetup(options);
    } catch (const std::exception& error) {
        std::cerr << "skordavane: " << error.what() << "\n";
        return kExitUsage;
    }
    try {
        Speaker speaker;
        std::unique_ptr<Host> host;
        if (options.headless)
            host = std::make_unique<HeadlessHost>();
        else
            host = makeSdlHost(options.window, speaker);
        Machine machine(*host, speaker, std::move(setup));
        return play(machine, options);
    } catch (const NoDisplay& error) {
        std::cerr << "skordavane: " << error.what() << "\n";
        return kExitFailure;
    } catch (const std::runtime_error& error) {
        std::cerr << "skordavane: " << error.what() << "\n";
        return kExitUsage;
    }
}
