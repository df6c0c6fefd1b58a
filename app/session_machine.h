#pragma once

#include <optional>

#include "platform/host.h"
#include "platform/machine.h"
#include "runs/run_recorder.h"
#include "runs/run_services.h"
#include "services/session_plan.h"

namespace sk {

// A machine and the services of its session, the one way every start puts them together (the
// program, the page's watch and test mode, the tests): the files of its plan, with a run kept in
// front of them (its recording goes to `recorder`) or a run replayed (the scores of its
// `replayed` header, nothing recorded or saved), or the files alone. They live as long as the
// machine does.
struct SessionMachine {
    // Throws std::runtime_error when one of the plan's files cannot be created.
    SessionMachine(Host& host, Speaker& speaker, SessionPlan plan, ScreenshotWriter writeScreenshot,
                   RunRecorder* recorder = nullptr, const RunHeader* replayed = nullptr);

    FileServices files;
    std::optional<RecordingServices> recording;
    std::optional<ReplayServices> replay;
    Machine machine;
};

}  // namespace sk
