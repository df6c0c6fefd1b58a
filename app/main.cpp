#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <variant>

#include "app/file_clashes.h"
#include "app/options.h"
#include "platform/failure.h"
#include "platform/host/headless_host.h"
#include "platform/host/sdl_host.h"
#include "platform/host/shared/stop_signals.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "platform/output_file.h"
#include "shell/program.h"

namespace {

using namespace sk;

int localTimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// A screenshot path that cannot be written is a usage error found before the run starts. The
// probe neither empties a file that is there nor waits on a FIFO that nobody reads.
void checkWritable(const std::string& path) {
    const bool existed = std::filesystem::exists(path);
    const int fd = openForWriting(path, false);
    if (fd < 0) throw std::runtime_error(cannotWrite(path, errno));
    ::close(fd);
    if (!existed) std::filesystem::remove(path);
}

MachineSetup machineSetup(const Options& options) {
    if (const auto clash = fileClash(options)) throw std::runtime_error(*clash);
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

int failed(const std::exception& error) {
    std::cerr << "skordavane: " << error.what() << "\n";
    return kExitFailure;
}

// A failing machine service: its message, on the screen too, then a key.
int failedMachine(Machine& machine, const MachineFailure& failure) {
    std::cerr << "skordavane: " << failure.what() << "\n";
    try {
        machine.showFailure(failure.what());
    } catch (const PowerOff&) {
    } catch (const WindowClosed&) {
    }
    machine.finishRun();
    return kExitFailure;
}

// Runs the game until it ends; returns the exit code. A closed window (or a stop signal to it)
// saves the best scores once, as a quit does; a switch-off saves nothing.
int play(Machine& machine, const Options& options) {
    Program program(machine, options.scoreFile);
    try {
        try {
            program.run();
        } catch (const WindowClosed&) {
            program.saveIfLoaded();
        }
    } catch (const PowerOff&) {
    } catch (const MachineFailure& failure) {
        try {
            return failedMachine(machine, failure);
        } catch (const std::exception& error) {
            return failed(error);
        }
    } catch (const std::exception& error) {
        // Something the run writes (a screenshot, the sound, the recording) could not be written.
        return failed(error);
    }
    try {
        machine.finishRun();
    } catch (const std::exception& error) {
        return failed(error);
    }
    return kExitNormal;
}

int run(const Options& options, MachineSetup setup) {
    try {
        Speaker speaker;
        // The window watches the stop signals itself.
        std::optional<StopSignals> signals;
        std::unique_ptr<Host> host;
        if (options.headless)
            host = std::make_unique<HeadlessHost>([&signals] { return signals->take(); });
        else
            host = makeSdlHost(options.window, speaker);
        if (options.headless) signals.emplace();
        Machine machine(*host, speaker, std::move(setup));
        return play(machine, options);
    } catch (const NoDisplay& error) {
        return failed(error);
    } catch (const OutputError& error) {
        return failed(error);
    } catch (const std::runtime_error& error) {
        // An output that cannot be created is a usage error found before the run starts.
        std::cerr << "skordavane: " << error.what() << "\n";
        return kExitUsage;
    } catch (const std::exception& error) {
        return failed(error);
    }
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
    return run(options, std::move(setup));
}
