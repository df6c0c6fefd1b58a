/*
 * Ties a tone log to a headless machine for its lifetime, and writes key scripts with evenly
 * spaced times.
 */
#include "tests/support/shell_machine.h"

#include "services/screenshot_png.h"

namespace sk::test {

ShellMachine::ShellMachine(const std::string& keys, std::optional<std::int64_t> stopAtMs,
                           int clockSeconds)
    : fileRun(host, speaker, headlessPlan(keys, stopAtMs, clockSeconds), writePngScreenshot) {
    speaker.addListener(&log);
}

ShellMachine::~ShellMachine() {
    // `log` is declared after `speaker` and so destroyed first.
    speaker.removeListener(&log);
}

std::string keysEvery(const std::vector<std::string>& keys, int firstMs, int stepMs) {
    std::string script;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // From 3500 with a step of 200, the third key comes at 3900.
        script += std::to_string(firstMs + static_cast<int>(i) * stepMs) + " " + keys[i] + "\n";
    }
    return script;
}

}  // namespace sk::test
