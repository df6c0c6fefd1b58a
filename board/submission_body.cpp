/*
 * Reads a submission's JSON as a stream of parser events, keeping just the two strings it needs.
 * readSubmissionBody drives the parser, which calls BodyReader for each token; key remembers which
 * member comes next and string stores its value. A callback that returns false ends the parse at
 * once, leaving its reason in problem. Missing members can be noticed only after the parse has
 * succeeded.
 */
#include "board/submission_body.h"

#include <nlohmann/json.hpp>

namespace board {

namespace {

// Accepts exactly one object of string members; stops at the first thing that is not.
class BodyReader : public nlohmann::json_sax<nlohmann::json> {
  public:
    bool null() override { return fail("the name and the run must be strings"); }
    bool boolean(bool) override { return fail("the name and the run must be strings"); }
    bool number_integer(number_integer_t) override {
        return fail("the name and the run must be strings");
    }
    bool number_unsigned(number_unsigned_t) override {
        return fail("the name and the run must be strings");
    }
    bool number_float(number_float_t, const string_t&) override {
        return fail("the name and the run must be strings");
    }
    bool binary(binary_t&) override { return fail("the body is not JSON"); }
    bool string(string_t& value) override {
        // At depth 0 the whole body is a bare string, such as "abc", and no key has come before
        // it.
        if (depth_ != 1 || key_.empty()) return fail("the body must be a JSON object");
        // key lets just two names through, so anything but "name" is "run" here.
        std::optional<std::string>& slot = key_ == "name" ? name : run;
        // For {"name":"a","name":"b"} the slot is already filled when "b" arrives, so the body is
        // refused instead of the last value winning.
        if (slot) return fail("the body names \"" + key_ + "\" twice");
        slot = std::move(value);
        key_.clear();
        return true;
    }
    bool start_object(std::size_t) override {
        // Just the outermost object may open, so depth_ is either 0 or 1.
        if (depth_ != 0) return fail("the name and the run must be strings");
        ++depth_;
        return true;
    }
    bool key(string_t& value) override {
        if (value != "name" && value != "run") return fail("the body has an unknown member");
        key_ = value;
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        return fail(depth_ == 0 ? "the body must be a JSON object"
                                : "the name and the run must be strings");
    }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return fail("the body is not JSON");
    }

    std::optional<std::string> name;
    std::optional<std::string> run;
    std::string problem;

  private:
    // Keeps the first reason given and returns false, so that a callback can refuse and stop the
    // parser in one statement.
    bool fail(std::string why) {
        if (problem.empty()) problem = std::move(why);
        return false;
    }
    int depth_ = 0;
    std::string key_;
};

}  // namespace

BodyCheck readSubmissionBody(const std::string& json) {
    BodyReader reader;
    bool complete = nlohmann::json::sax_parse(json, &reader);
    if (!complete) {
        return {std::nullopt, reader.problem.empty() ? "the body is not JSON" : reader.problem};
    }
    if (!reader.name) return {std::nullopt, "the body has no \"name\""};
    if (!reader.run) return {std::nullopt, "the body has no \"run\""};
    // Both strings are moved out of the reader, so a long run is not copied again.
    return {SubmissionBody{std::move(*reader.name), std::move(*reader.run)}, ""};
}

}  // namespace board
