// A run made of the shared options: screenshot requests as the command line and the page's test
// mode give them, and which clock the machine starts at.
#include "services/session_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace sk {
namespace {

// The text is split at its first colon, so a path may contain more of them: "0:a:b.png" is
// millisecond 0 and path "a:b.png". Both parts are required, the time must be a whole number
// without a sign, and 100000000000 is the last one accepted.
TEST(ScreenshotRequest, IsAMillisecondAColonAndAPath) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> millisecond;  // nothing: refused
        std::string path;
    };
    const Case cases[] = {
        {"1500:title.png", 1500, "title.png"},
        {"0:a:b.png", 0, "a:b.png"},
        {"100000000000:late.png", 100'000'000'000, "late.png"},
        {"100000000001:later.png", std::nullopt, ""},
        {"1500", std::nullopt, ""},
        {"1500:", std::nullopt, ""},
        {":title.png", std::nullopt, ""},
        {"-5:title.png", std::nullopt, ""},
        {"1.5:title.png", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto request = parseScreenshotRequest(c.text);
        // Once both sides agree, leaving on an empty request also guards the reading of
        // c.millisecond below.
        ASSERT_EQ(request.has_value(), c.millisecond.has_value()) << c.text;
        if (!request) continue;
        EXPECT_EQ(request->millisecond, *c.millisecond) << c.text;
        EXPECT_EQ(request->path, c.path) << c.text;
    }
}

// A comma after the last item is allowed, but an empty item between two others is an error. One
// bad item refuses the whole list, even when those before it were good.
TEST(ScreenshotList, TakesEveryItemAndRefusesABadOne) {
    const auto requests = parseScreenshotList("100:a.fb,2500:b.fb,");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].millisecond, 2500);
    EXPECT_EQ(requests[1].path, "b.fb");
    EXPECT_TRUE(parseScreenshotList("").empty());
    EXPECT_THROW(parseScreenshotList("100:a.fb,soon:b.fb"), std::runtime_error);
    EXPECT_THROW(parseScreenshotList("100:a.fb,,200:c.fb"), std::runtime_error);
}

// The three sources are tried in turn with a fallback of 42: the script's 01:00:00 gives 3600
// seconds, and 7200 in the options overrides that. The clock line is not a key press, so one key
// remains.
TEST(SessionPlan, TheClockOfTheOptionsThenOfTheScriptThenTheFallback) {
    const KeyScript clocked = parseKeyScript("clock 01:00:00\n500 a\n", "test");
    SessionOptions options;
    EXPECT_EQ(planSession(options, KeyScript{}, 42).machine.clockSeconds, 42);
    EXPECT_EQ(planSession(options, clocked, 42).machine.clockSeconds, 3600);
    options.clockSeconds = 7200;
    const SessionPlan plan = planSession(options, clocked, 42);
    EXPECT_EQ(plan.machine.clockSeconds, 7200);
    ASSERT_EQ(plan.machine.keys.size(), 1u);
    EXPECT_EQ(plan.machine.keys[0].key, "a");
    EXPECT_EQ(plan.machine.services, nullptr);
}

}  // namespace
}  // namespace sk
