#pragma once

#include <optional>

#include "platform/host.h"
#include "platform/machine.h"
#include "runs/run_recorder.h"
#include "runs/run_services.h"
#include "services/run_plan.h"

namespace sk {

// A machine and the services of its run: the files of its plan, with a run kept in front of
// them (its recording goes to `recorder`) or a run replayed (the scores of its `replayed` header,
// nothing recorded or saved). They live as long as the machine does.
struct RunMachine {
    // Throws std::runtime_error when one of the plan's files cannot be created.
    RunMachine(Host& host, Speaker& speaker, RunPlan plan, ScreenshotWriter writeScreenshot,
               RunRecorder* recorder, const RunHeader* replayed);

    FileServices files;
    std::optional<RecordingServices> recording;
    std::optional<ReplayServices> replay;
    Machine machine;
};

}  // namespace sk
