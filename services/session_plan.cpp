/*
 * Turns session options into a SessionPlan and parses screenshot requests. One planSession loads
 * the key script, if one is named, and hands it to the other, which fills in the machine's setup
 * and probes each screenshot path, so that a bad path throws before a plan is returned.
 * parseScreenshotList splits at commas and leaves each item to parseScreenshotRequest.
 */
#include "services/session_plan.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "platform/excerpt.h"
#include "services/key_script_file.h"
#include "services/output_file.h"

namespace sk {

namespace {

// A screenshot path that cannot be written is a usage error found before the game starts. The
// probe neither empties a file that is there nor waits on a FIFO that nobody reads.
void checkWritable(const std::string& path) {
    // Noted before the open, which may create the file: only a file that was not there before the
    // probe is removed again.
    const bool existed = std::filesystem::exists(path);
    const int fd = openForWriting(path, false);
    if (fd < 0) throw std::runtime_error(cannotWrite(path, errno));
    ::close(fd);
    if (!existed) std::filesystem::remove(path);
}

}  // namespace

SessionPlan planSession(const SessionOptions& options, int clockWithoutScript) {
    KeyScript script;
    if (options.keysPath) script = loadKeyScript(*options.keysPath);
    return planSession(options, std::move(script), clockWithoutScript);
}

SessionPlan planSession(const SessionOptions& options, KeyScript script, int clockWithoutScript) {
    SessionPlan plan;
    plan.machine.clockSeconds =
        options.clockSeconds.value_or(script.clockSeconds.value_or(clockWithoutScript));
    plan.machine.keys = std::move(script.events);
    plan.machine.switchOffAfterLastKey = options.switchOffAfterLastKey;
    plan.machine.passMemo = options.passMemo;
    plan.files = options.files;
    for (const auto& shot : plan.files.screenshots) checkWritable(shot.path);
    return plan;
}

std::optional<ScreenshotRequest> parseScreenshotRequest(std::string_view text) {
    // The first colon splits, so the file name may hold others: "1500:a:b.png" gives 1500 and
    // "a:b.png". An empty name is refused.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon + 1 == text.size()) return std::nullopt;
    const auto time = parseMillisecond(text.substr(0, colon));
    if (!time) return std::nullopt;
    return ScreenshotRequest{*time, std::string(text.substr(colon + 1))};
}

std::string screenshotRequestForm() {
    return "expected MS:FILE, such as 1500:title.png, with MS in whole milliseconds from 0 to " +
           std::to_string(kLatestMillisecond);
}

std::vector<ScreenshotRequest> parseScreenshotList(std::string_view list) {
    std::vector<ScreenshotRequest> requests;
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        const auto request = parseScreenshotRequest(item);
        if (!request)
            throw std::runtime_error("screenshot " + excerpt(item) + ": " +
                                     screenshotRequestForm());
        requests.push_back(*request);
        // A comma at the end leaves nothing and ends the loop: "5:a.png," gives one request, but
        // "5:a.png,,6:b.png" throws at its empty item. A file name here cannot hold a comma.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return requests;
}

}  // namespace sk
