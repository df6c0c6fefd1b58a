#pragma once

#include <optional>
#include <string>

namespace board {

// The body of POST /api/runs: {"name": ..., "run": ...}, both strings, nothing else.
struct SubmissionBody {
    std::string name;
    std::string run;
};

struct BodyCheck {
    std::optional<SubmissionBody> body;
    std::string problem;
};

// Reads the body without building a tree of it: any nesting, another member or a member
// given twice is refused, so a hostile body costs no more than its length.
BodyCheck readSubmissionBody(const std::string& json);

}  // namespace board
