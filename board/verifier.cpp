#include "board/verifier.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "board/replay_sandbox.h"

namespace board {

namespace {

// What --verify's exit codes mean.
constexpr int kVerified = 0;
constexpr int kDiffers = 1;
constexpr int kCannotRead = 2;
constexpr int kUnfinished = 3;

// Keeps messages short: one line, cut to 300 bytes plus "..." when longer. Without a newline, find
// gives npos and the whole text counts as the line.
std::string firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    constexpr std::size_t kLongest = 300;
    if (line.size() > kLongest) line = line.substr(0, kLongest) + "...";
    return line;
}

Verdict refused(Verdict::Kind kind, std::string message) {
    Verdict verdict;
    verdict.kind = kind;
    verdict.message = std::move(message);
    return verdict;
}

// The run's text in a file of memory that has no name: nothing of it is left on any disk,
// whatever happens to the board. The replay reads it as its standard input, sealed: not even
// through a mapping can it change it.
class RunInMemory {
  public:
    explicit RunInMemory(const std::string& text)
        : fd_(memfd_create("run", MFD_CLOEXEC | MFD_ALLOW_SEALING)) {
        if (fd_ < 0) throw std::runtime_error("cannot hold a run for its verification");
        if (!holdSealed(text)) {
            close(fd_);
            throw std::runtime_error("cannot hold a run for its verification");
        }
        lseek(fd_, 0, SEEK_SET);
    }
    ~RunInMemory() { close(fd_); }
    RunInMemory(const RunInMemory&) = delete;
    RunInMemory& operator=(const RunInMemory&) = delete;
    int fd() const { return fd_; }

  private:
    bool holdSealed(const std::string& text) const {
        std::size_t written = 0;
        while (written < text.size()) {
            ssize_t n = write(fd_, text.data() + written, text.size() - written);
            if (n <= 0) return false;
            written += static_cast<std::size_t>(n);
        }
        constexpr int kSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
        return fcntl(fd_, F_ADD_SEALS, kSeals) == 0;
    }

    int fd_;
};

// The last line that --verify printed, its verdict, as a JSON object (else a discarded value).
nlohmann::json verdictLine(const std::string& out) {
    auto lastLine = out.find_last_of('\n', out.size() >= 2 ? out.size() - 2 : 0);
    return nlohmann::json::parse(lastLine == std::string::npos ? out : out.substr(lastLine + 1),
                                 nullptr, false);
}

bool says(const nlohmann::json& verdict, const char* what) {
    return verdict.is_object() && verdict.contains(what) && verdict[what] == true;
}

// The machine time a run claims, from the line --claim-first prints before the replay.
std::optional<std::int64_t> claimIn(const std::string& line) {
    auto object = nlohmann::json::parse(line, nullptr, false);
    if (!object.is_object() || object.size() != 1 || !object.contains("claimed_ms") ||
        !object["claimed_ms"].is_number_integer()) {
        return std::nullopt;
    }
    return object["claimed_ms"].get<std::int64_t>();
}

// The first difference that --verify names on its last line, else its first complaint.
std::string differenceIn(const std::string& out, const std::string& err) {
    auto last = verdictLine(out);
    if (last.is_object() && last.contains("difference") && last["difference"].is_string()) {
        return firstLine(last["difference"].get<std::string>());
    }
    return firstLine(err);
}

// A round's fingerprint as the replay printed it: 64 lowercase hexadecimal digits.
std::string fingerprintIn(const nlohmann::json& round) {
    std::string fingerprint = round.at("fingerprint").get<std::string>();
    if (fingerprint.size() != 64 ||
        fingerprint.find_first_not_of("0123456789abcdef") != std::string::npos) {
        throw std::runtime_error("a round's fingerprint is not 64 hexadecimal digits");
    }
    return fingerprint;
}

// A run refused unreplayed: its verdict line says why, its message says it in words.
Verdict refusedUnplayed(const std::string& out, const std::string& err) {
    auto verdict = verdictLine(out);
    std::string why = firstLine(err);
    if (says(verdict, "too_long")) {
        return refused(Verdict::Kind::TooLong, "the run is longer than the board takes: " + why);
    }
    // A run of other rules or a newer format is sound, only not for this board's game.
    if (says(verdict, "other_rules")) {
        return refused(Verdict::Kind::OtherRules, "the run cannot be read: " + why);
    }
    if (says(verdict, "unreadable")) {
        return refused(Verdict::Kind::Refused, "the run cannot be read: " + why);
    }
    return refused(Verdict::Kind::VerifierFailed, "the verifier refused its arguments: " + why);
}

}  // namespace

Verdict readVerifierOutput(int exitCode, const std::string& out, const std::string& err) {
    if (exitCode == kDiffers) {
        return refused(Verdict::Kind::Refused,
                       "the run does not verify: " + differenceIn(out, err));
    }
    if (exitCode == kUnfinished) {
        return refused(Verdict::Kind::Refused, "the run is unfinished: it ends before its summary");
    }
    if (exitCode == kCannotRead) return refusedUnplayed(out, err);
    if (exitCode != kVerified) {
        return refused(Verdict::Kind::VerifierFailed,
                       "the verifier failed (exit code " + std::to_string(exitCode) + ")");
    }
    Verdict verdict;
    verdict.kind = Verdict::Kind::Verified;
    std::istringstream lines(out);
    std::string line;
    bool finished = false;
    std::size_t rounds = 0;
    try {
        for (bool first = true; std::getline(lines, line); first = false) {
            if (line.empty()) continue;
            if (first && (verdict.claimedMs = claimIn(line))) continue;
            auto object = nlohmann::json::parse(line);
            if (object.contains("verified")) {
                if (!object.at("verified").get<bool>()) break;
                verdict.machineMs = object.at("machine_ms").get<std::int64_t>();
                finished = object.at("rounds").get<std::size_t>() == rounds;
                break;
            }
            ++rounds;
            // A round left with k, c or Esc decided no score: it is no entry.
            if (object.value("left", false)) continue;
            verdict.entries.push_back(
                {object.at("round").get<int>(), object.at("minigame").get<int>(),
                 object.at("level").get<int>(), object.at("score").get<double>(),
                 object.value("best", false), fingerprintIn(object)});
        }
    } catch (const std::exception& e) {  // JSON's own errors, or a malformed fingerprint
        return refused(Verdict::Kind::VerifierFailed,
                       std::string("the verifier's answer is not understood: ") + e.what());
    }
    if (!finished) {
        return refused(Verdict::Kind::VerifierFailed, "the verifier's answer has no verdict");
    }
    // A replay that did not say first what it claims was charged nothing.
    if (!verdict.claimedMs) {
        return refused(Verdict::Kind::VerifierFailed, "the verifier's answer has no claim");
    }
    return verdict;
}

Verifier::Verifier(std::string gameProgram, ChildLimits limits, std::int64_t maxMachineMs)
    : gameProgram_(std::move(gameProgram)), limits_(limits), maxMachineMs_(maxMachineMs) {
    // Built now, so that a board that cannot keep its replays from writing says so at its start.
    ReplaySandbox::get();
}

Verdict Verifier::verify(const std::string& runText, const ClaimCheck& mayReplay) const {
    RunInMemory run(runText);
    // The replay's first line is what the run claims: the sender pays for it before the replay
    // goes on, or the replay is stopped as it begins.
    bool asked = false;
    std::optional<int> wait;
    auto charge = [&](const std::string& out) {
        auto lineEnd = out.find('\n');
        if (asked || !mayReplay || lineEnd == std::string::npos) return true;
        asked = true;
        if (auto claimed = claimIn(out.substr(0, lineEnd))) wait = mayReplay(*claimed);
        return !wait;
    };
    // Nothing of the board's environment (a database's password) reaches the replay.
    ChildResult child =
        runChild(gameProgram_,
                 {"--verify", "/dev/stdin", "--longest", std::to_string(maxMachineMs_),
                  "--only-finished", "--claim-first"},
                 {"HOME=/nonexistent", "LANG=C.UTF-8"}, limits_, run.fd(), charge);
    Verdict verdict = verdictFrom(child, wait);
    verdict.cpuSeconds = child.cpuSeconds;
    return verdict;
}

Verdict Verifier::verdictFrom(const ChildResult& child, std::optional<int> wait) const {
    using End = ChildResult::End;
    switch (child.end) {
        case End::NotStarted:
            return refused(Verdict::Kind::VerifierFailed, "the verifier could not be started");
        case End::Signalled:
            // Only the limits end a replay by a signal: processor time (SIGXCPU, then SIGKILL)
            // and memory (an allocation that fails aborts). Any other is the verifier's fault.
            if (child.code != SIGXCPU && child.code != SIGKILL && child.code != SIGABRT) {
                return refused(Verdict::Kind::VerifierFailed,
                               "the verifier died of signal " + std::to_string(child.code));
            }
            [[fallthrough]];
        case End::TimedOut:
            return refused(Verdict::Kind::TooLong,
                           "the run takes more than the board's limits to replay");
        case End::TooMuchOutput:
            return refused(Verdict::Kind::Refused, "the run has more rounds than the board takes");
        case End::StoppedByCaller: {
            Verdict overBudget = refused(
                Verdict::Kind::OverBudget,
                "the runs from this address claim more machine time than the board replays a "
                "minute; wait " +
                    std::to_string(wait.value_or(1)) + " s");
            overBudget.retryAfterSeconds = wait.value_or(1);
            return overBudget;
        }
        case End::Exited:
            break;
    }
    if (child.code == 127) {
        return refused(Verdict::Kind::VerifierFailed,
                       "the verifier could not be started: " + gameProgram_);
    }
    Verdict verdict = readVerifierOutput(child.code, child.out, child.err);
    if (verdict.kind == Verdict::Kind::TooLong ||
        (verdict.kind == Verdict::Kind::Verified && verdict.machineMs > maxMachineMs_)) {
        return refused(Verdict::Kind::TooLong, "the run is longer than the board takes (" +
                                                   std::to_string(maxMachineMs_ / 3600000) +
                                                   " hours of machine time)");
    }
    return verdict;
}

}  // namespace board
