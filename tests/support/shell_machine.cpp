#include "tests/support/shell_machine.h"

namespace sk::test {

namespace {

MachineSetup setupFor(const std::string& keys, std::optional<std::int64_t> stopAtMs,
                      int clockSeconds) {
    MachineSetup setup;
    setup.clockSeconds = clockSeconds;
    setup.keys = parseKeyScript(keys, "test").events;
    setup.stopAtMillisecond = stopAtMs;
    setup.switchOffAfterLastKey = true;
    return setup;
}

}  // namespace

ShellMachine::ShellMachine(const std::string& keys, std::optional<std::int64_t> stopAtMs,
                           int clockSeconds)
    : machine(host, speaker, setupFor(keys, stopAtMs, clockSeconds)) {
    speaker.addListener(&log);
}

ShellMachine::~ShellMachine() {
    speaker.removeListener(&log);
}

std::string keysEvery(const std::vector<std::string>& keys, int firstMs, int stepMs) {
    std::string script;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        script += std::to_string(firstMs + static_cast<int>(i) * stepMs) + " " + keys[i] + "\n";
    }
    return script;
}

}  // namespace sk::test
