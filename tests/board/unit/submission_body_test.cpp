/*
 * Checks both results of readSubmissionBody: a body with its name and run, or no body and a
 * problem whose exact wording is compared.
 */
#include "board/submission_body.h"

#include <gtest/gtest.h>

namespace board {
namespace {

TEST(SubmissionBody, ReadsTheNameAndTheRun) {
    BodyCheck check = readSubmissionBody(R"({"run": "100 y\n", "name": "Ann \u00e9"})");
    ASSERT_TRUE(check.body) << check.problem;
    EXPECT_EQ(check.body->name, "Ann \xc3\xa9");
    EXPECT_EQ(check.body->run, "100 y\n");
}

TEST(SubmissionBody, RefusesEverythingElseWithItsReason) {
    struct Case {
        std::string body;
        const char* problem;
    };
    // The last row is well-formed JSON nested 100,000 deep, so it must be refused for its kind
    // without the nesting exhausting the stack. The byte ff is not UTF-8, which already makes a
    // body not JSON.
    const Case cases[] = {
        {"", "the body is not JSON"},
        {"{\"name\": \"Ann\", \"run\": \"x\"", "the body is not JSON"},
        {"{\"name\": \"Ann\", \"run\": \"x\"} trailing", "the body is not JSON"},
        {"[\"Ann\", \"x\"]", "the body must be a JSON object"},
        {"\"Ann\"", "the body must be a JSON object"},
        {"{\"name\": \"Ann\"}", "the body has no \"run\""},
        {"{\"run\": \"x\"}", "the body has no \"name\""},
        {"{\"name\": 5, \"run\": \"x\"}", "the name and the run must be strings"},
        {"{\"name\": null, \"run\": \"x\"}", "the name and the run must be strings"},
        {"{\"name\": {\"a\": \"b\"}, \"run\": \"x\"}", "the name and the run must be strings"},
        {"{\"name\": [\"a\"], \"run\": \"x\"}", "the name and the run must be strings"},
        {"{\"name\": \"A\", \"name\": \"B\", \"run\": \"x\"}", "the body names \"name\" twice"},
        {"{\"name\": \"A\", \"run\": \"x\", \"admin\": \"1\"}", "the body has an unknown member"},
        {"{\"name\": \"A\xff\", \"run\": \"x\"}", "the body is not JSON"},
        {std::string(100000, '[') + std::string(100000, ']'), "the body must be a JSON object"},
    };
    for (const Case& c : cases) {
        BodyCheck check = readSubmissionBody(c.body);
        // Only the first 60 characters are shown on failure, since the longest body has 200,000.
        EXPECT_FALSE(check.body) << c.body.substr(0, 60);
        EXPECT_EQ(check.problem, c.problem) << c.body.substr(0, 60);
    }
}

}  // namespace
}  // namespace board
