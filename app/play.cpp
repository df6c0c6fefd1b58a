#include "app/play.h"

#include "platform/complaint.h"
#include "platform/failure.h"
#include "platform/host/shared/window_closed.h"

namespace sk {

namespace {

// A failing machine service: its message with what is known beyond it on standard error, the
// PC's own message on the screen, then a key.
GameEnd failedMachine(Machine& machine, const MachineFailure& failure) {
    complain(failure.what());
    try {
        machine.showFailure(failure.shown());
    } catch (const PowerOff&) {
    } catch (const WindowClosed&) {
    }
    machine.finishSession();
    return {kExitFailure, failure.what()};
}

GameEnd failed(const std::exception& error) {
    return {reportFailure(error), error.what()};
}

}  // namespace

int reportFailure(const std::exception& error) {
    complain(error.what());
    return kExitFailure;
}

std::optional<RunEnd> runEndOf(const GameEnd& end) {
    if (end.switchedOff || !end.failure.empty()) return std::nullopt;
    return RunEnd{end.windowClosed ? RunEnding::Closed : RunEnding::Quit, end.endMs};
}

Play::Play(Machine& machine, const std::string& scoreFile, bool createFolders,
           RunObserver* observer)
    : machine_(machine), program_(machine, scoreFile, createFolders, observer) {}

GameEnd Play::run() {
    GameEnd end;
    try {
        try {
            program_.run();
            end.endMs = machine_.now() / kMillisecond;
        } catch (const WindowClosed&) {
            closed(end);
            program_.saveIfLoaded();
        }
    } catch (const PowerOff&) {
        end.switchedOff = true;
    } catch (const MachineFailure& failure) {
        try {
            return failedMachine(machine_, failure);
        } catch (const std::exception& error) {
            return failed(error);
        }
    } catch (const std::exception& error) {
        return failed(error);
    }
    try {
        machine_.finishSession();
    } catch (const std::exception& error) {
        return failed(error);
    }
    return end;
}

GameEnd Play::endAtOnce() {
    GameEnd end;
    closed(end);
    try {
        program_.saveIfLoaded();
        machine_.finishSession();
    } catch (const PowerOff&) {
        // Machine time reached --stop-at on the way: the machine is switched off.
        end.switchedOff = true;
    } catch (const std::exception& error) {
        return failed(error);
    }
    return end;
}

void Play::closed(GameEnd& end) const {
    end.windowClosed = true;
    end.endMs = machine_.now() / kMillisecond;
}

GameEnd play(Machine& machine, const std::string& scoreFile, bool createFolders,
             RunObserver* observer) {
    return Play(machine, scoreFile, createFolders, observer).run();
}

}  // namespace sk
