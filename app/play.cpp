#include "app/play.h"

#include "platform/complaint.h"
#include "platform/failure.h"
#include "platform/host/shared/window_closed.h"

namespace sk {

namespace {

// A failing machine service: its message with what is known beyond it on standard error, the
// PC's own message on the screen and a key unless no one may be there (the window was closed by
// a stop signal). `end` is what the game had come to before (a closed window's moment).
GameEnd failedMachine(Machine& machine, const MachineFailure& failure, GameEnd end,
                      bool unattended) {
    complain(failure.what());
    if (!unattended) {
        try {
            machine.showFailure(failure.shown());
        } catch (const PowerOff&) {
        } catch (const WindowClosed&) {
        }
    }
    machine.finishSession();
    end.exitCode = kExitFailure;
    end.failure = failure.what();
    return end;
}

GameEnd failed(const std::exception& error, GameEnd end) {
    end.exitCode = reportFailure(error);
    end.failure = error.what();
    return end;
}

}  // namespace

int reportFailure(const std::exception& error) {
    complain(error.what());
    return kExitFailure;
}

std::optional<RunEnd> runEndOf(const GameEnd& end) {
    if (end.switchedOff) return std::nullopt;
    // A closed window ends the run where it closed, whatever its save then came to.
    if (end.windowClosed) return RunEnd{RunEnding::Closed, end.endMs};
    if (!end.failure.empty()) return std::nullopt;
    return RunEnd{RunEnding::Quit, end.endMs};
}

Play::Play(Machine& machine, const std::string& scoreFile, bool createFolders,
           RunObserver* observer)
    : machine_(machine), program_(machine, scoreFile, createFolders, observer) {}

GameEnd Play::run() {
    GameEnd end;
    bool unattended = false;
    try {
        try {
            program_.run();
            end.endMs = machine_.now() / kMillisecond;
        } catch (const WindowClosed& closing) {
            closed(end);
            unattended = closing.bySignal;
            program_.saveIfLoaded();
        }
    } catch (const PowerOff&) {
        end.switchedOff = true;
    } catch (const MachineFailure& failure) {
        try {
            return failedMachine(machine_, failure, end, unattended);
        } catch (const std::exception& error) {
            return failed(error, end);
        }
    } catch (const std::exception& error) {
        return failed(error, end);
    }
    try {
        machine_.finishSession();
    } catch (const std::exception& error) {
        return failed(error, end);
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
        return failed(error, end);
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
