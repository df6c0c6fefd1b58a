#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "services/file_services.h"

namespace sk {

// The options every way of starting a session shares: the command line, the page's test mode and
// the tests.
struct SessionOptions {
    std::optional<std::string> keysPath;  // a key script to type
    std::optional<int> clockSeconds;      // the time of day at machine time 0, over the script's
    SessionFiles files;
    bool switchOffAfterLastKey = false;  // headless: one machine minute after the script ends
    bool passMemo = true;
};

// A session set up from its options: the machine's setup (its services still to be made) and what
// the session writes.
struct SessionPlan {
    MachineSetup machine;
    SessionFiles files;
};

// Reads the key script (when the options name one) and checks that every screenshot can be
// written; without a clock in the options or the script, the machine starts at
// `clockWithoutScript`. Throws std::runtime_error (KeyScriptError for the script) for a usage
// error.
SessionPlan planSession(const SessionOptions& options, int clockWithoutScript);
// The same with the key script at hand.
SessionPlan planSession(const SessionOptions& options, KeyScript script, int clockWithoutScript);

// "MS:FILE": a screenshot at machine millisecond MS; nothing when the text is not of that form.
std::optional<ScreenshotRequest> parseScreenshotRequest(std::string_view text);
// What a screenshot request must look like, for the message that refuses one.
std::string screenshotRequestForm();
// "MS:FILE,MS:FILE" as the page's test mode gives its screenshots; throws std::runtime_error
// for an item that is not a screenshot request.
std::vector<ScreenshotRequest> parseScreenshotList(std::string_view list);

}  // namespace sk
