/*
 * Joins a machine to the services its run uses: the plan's files, or a recording or replaying
 * layer built over them. Members are built in declaration order, so the chosen services exist
 * before the machine's setup points at them.
 */
#include "app/run_machine.h"

namespace sk {

namespace {

MachineSetup withServices(MachineSetup setup, RunServices& services) {
    setup.services = &services;
    return setup;
}

// A replay wins when a recorder is given too.
RunServices& frontOf(RunMachine& run) {
    if (run.replay) return *run.replay;
    if (run.recording) return *run.recording;
    return run.files;
}

}  // namespace

RunMachine::RunMachine(Host& host, Speaker& speaker, RunPlan plan, ScreenshotWriter writeScreenshot,
                       RunRecorder* recorder, const RunHeader* replayed)
    : files(speaker, std::move(plan.files), writeScreenshot),
      recording(recorder ? std::optional<RecordingServices>(std::in_place, files, *recorder)
                         : std::nullopt),
      replay(replayed ? std::optional<ReplayServices>(std::in_place, files, *replayed)
                      : std::nullopt),
      machine(host, speaker, withServices(std::move(plan.machine), frontOf(*this))) {}

}  // namespace sk
