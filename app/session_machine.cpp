/*
 * Chains a session's services and gives the machine the front one, by pointer.
 */
#include "app/session_machine.h"

namespace sk {

namespace {

MachineSetup withServices(MachineSetup setup, SessionServices& services) {
    setup.services = &services;
    return setup;
}

// A replay wins over a recording if both are present.
SessionServices& frontOf(SessionMachine& session) {
    if (session.replay) return *session.replay;
    if (session.recording) return *session.recording;
    return session.files;
}

}  // namespace

// Members initialize in their declared order, whatever this list says: frontOf reads both
// optionals, so `machine` must stay declared after them.
SessionMachine::SessionMachine(Host& host, Speaker& speaker, SessionPlan plan,
                               ScreenshotWriter writeScreenshot, RunRecorder* recorder,
                               const RunHeader* replayed)
    : files(speaker, std::move(plan.files), writeScreenshot),
      recording(recorder ? std::optional<RecordingServices>(std::in_place, files, *recorder)
                         : std::nullopt),
      replay(replayed ? std::optional<ReplayServices>(std::in_place, files, *replayed)
                      : std::nullopt),
      machine(host, speaker, withServices(std::move(plan.machine), frontOf(*this))) {}

}  // namespace sk
