#include "runs/run_verdict.h"

namespace sk {

namespace {

// A round as its summary line says it, for a difference's message.
std::string described(int number, const RoundRecord& round) {
    std::string line = roundSummaryLine(number, round);
    // Drops the line's first two characters and its line feed: a line of 20 characters keeps the
    // 17 at positions 2 to 18.
    return line.substr(2, line.size() - 3);
}

// Only a run with an end line has its end compared, and its replay stops there.
std::string describedEnd(const std::optional<RunEnd>& end) {
    if (!end) return "still playing at the run's end";
    return runEndLine(*end).substr(2, runEndLine(*end).size() - 3);
}

// Escapes a message for a JSON string: it may quote a file's name.
std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        // The cast keeps bytes from 0x80 up, negative where char is signed, out of this branch. A
        // line feed, 0x0a, becomes a backslash followed by u000a.
        if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            quoted += std::string("\\u00") + kHex[(c >> 4) & 0xf] + kHex[c & 0xf];
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

// Whether the file's round says what the replay's did, or what the file's own format says of
// it (a format 1 file has no score for minigame 7).
bool sameRound(int formatVersion, const RoundRecord& file, const RoundRecord& replay) {
    return file == replay || file == summarisedInFormat(formatVersion, replay);
}

// The first round where the file and the replay part, among those both have.
std::optional<std::string> roundDifference(int formatVersion, const std::vector<RoundRecord>& file,
                                           const std::vector<RoundRecord>& replay) {
    for (std::size_t i = 0; i < file.size() && i < replay.size(); ++i) {
        if (sameRound(formatVersion, file[i], replay[i])) continue;
        const int number = static_cast<int>(i + 1);
        return "the file says " + described(number, file[i]) + ", the replay " +
               described(number, replay[i]);
    }
    if (file.size() > replay.size())
        return "the file has " + std::to_string(file.size()) + " rounds, the replay " +
               std::to_string(replay.size());
    return std::nullopt;
}

std::optional<std::string> difference(const RunFile& run, const ReplayResult& replay) {
    if (auto rounds = roundDifference(run.header.formatVersion, run.rounds, replay.rounds))
        return rounds;
    if (!run.end) return std::nullopt;
    if (replay.rounds.size() != run.rounds.size())
        return "the file has " + std::to_string(run.rounds.size()) + " rounds, the replay " +
               std::to_string(replay.rounds.size());
    if (replay.end != run.end)
        return "the file says " + describedEnd(run.end) + ", the replay " +
               describedEnd(replay.end);
    return std::nullopt;
}

}  // namespace

std::string roundJson(int number, const RoundRecord& round, const std::string& fingerprint) {
    std::string json = "{\"round\":" + std::to_string(number) +
                       ",\"minigame\":" + std::to_string(round.minigame) +
                       ",\"level\":" + std::to_string(round.level);
    if (round.score)
        json += ",\"score\":" + shortestDecimal(*round.score);
    else
        json += ",\"left\":true";
    json += std::string(",\"best\":") + (round.newBest ? "true" : "false");
    return json + ",\"start_ms\":" + std::to_string(round.startMs) +
           ",\"end_ms\":" + std::to_string(round.endMs) + ",\"fingerprint\":\"" + fingerprint +
           "\"}";
}

RunVerdict verdictOn(const RunFile& run, const ReplayResult& replay) {
    RunVerdict verdict;
    for (std::size_t i = 0; i < replay.rounds.size(); ++i)
        verdict.lines +=
            roundJson(static_cast<int>(i + 1), replay.rounds[i], replay.fingerprints.at(i)) + "\n";
    if (const auto found = difference(run, replay)) {
        verdict.difference = *found;
        verdict.exitCode = kVerifyDiffers;
        verdict.lines += "{\"verified\":false,\"difference\":" + jsonString(*found) + "}\n";
    } else if (!run.end) {
        verdict.exitCode = kVerifyUnfinished;
        verdict.lines += "{\"verified\":false,\"unfinished\":true}\n";
    } else {
        verdict.lines += "{\"verified\":true,\"rounds\":" + std::to_string(replay.rounds.size()) +
                         ",\"machine_ms\":" + std::to_string(run.end->ms) + "}\n";
    }
    return verdict;
}

}  // namespace sk
