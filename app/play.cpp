#include "app/play.h"

#include <iostream>

#include "platform/failure.h"
#include "shell/program.h"

namespace sk {

namespace {

// A failing machine service: its message, on the screen too, then a key.
GameEnd failedMachine(Machine& machine, const MachineFailure& failure) {
    std::cerr << "skordavane: " << failure.what() << "\n";
    try {
        machine.showFailure(failure.what());
    } catch (const PowerOff&) {
    } catch (const WindowClosed&) {
    }
    machine.finishRun();
    return {kExitFailure, failure.what()};
}

GameEnd failed(const std::exception& error) {
    return {reportFailure(error), error.what()};
}

}  // namespace

int reportFailure(const std::exception& error) {
    std::cerr << "skordavane: " << error.what() << "\n";
    return kExitFailure;
}

GameEnd play(Machine& machine, const std::string& scoreFile, bool createFolders) {
    Program program(machine, scoreFile, createFolders);
    GameEnd end;
    try {
        try {
            program.run();
        } catch (const WindowClosed&) {
            program.saveIfLoaded();
        }
    } catch (const PowerOff&) {
        end.switchedOff = true;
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
    return end;
}

}  // namespace sk
