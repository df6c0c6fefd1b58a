/*
 * Sends one stored run to a score board as a single HTTP POST and prints the board's verdict. The
 * address is split and the run read whole into memory first, so an unusable argument ends with
 * code 2 before a connection is opened. From then on a failed exchange or a refusal is told on
 * `err` and gives 1. The reply is parsed without exceptions and its shape checked before its
 * entries are listed, and the texts in it pass through `excerpt` on their way to the player.
 */
#include "app/submit/board_submit.h"

#include <httplib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "platform/excerpt.h"

namespace sk {

namespace {

// The board takes no body over 4 MB; a larger run is refused here, before it is sent.
constexpr std::size_t kLargestRun = (4u << 20) - 1024;
constexpr int kExitUsage = 2;
constexpr int kConnectSeconds = 10;
// A busy board verifies runs in turn.
constexpr int kAnswerSeconds = 120;

struct BoardAddress {
    std::string origin;  // scheme, host and port
    std::string path;    // the board's own path, without its last slash
};

// Splits an address at the first slash after the scheme. With https and that slash at position 20,
// the origin is the first 20 characters and the path is the rest, less its trailing slashes. The
// scheme must be in lower case, and nothing comes back for another scheme or an empty host.
std::optional<BoardAddress> boardAddress(const std::string& url) {
    const bool https = url.starts_with("https://");
    if (!https && !url.starts_with("http://")) return std::nullopt;
    // The lengths of the two schemes with their slashes, so that the search below does not stop at
    // a slash of the scheme itself.
    const std::size_t hostAt = https ? 8 : 7;
    const std::size_t pathAt = url.find('/', hostAt);
    // Without a slash, pathAt is npos, and substr(0, npos) takes the whole address as the origin.
    BoardAddress address{url.substr(0, pathAt),
                         pathAt == std::string::npos ? "" : url.substr(pathAt)};
    // An origin as long as the scheme has no host in it, as when a third slash follows the first
    // two at once.
    if (address.origin.size() == hostAt) return std::nullopt;
    while (address.path.ends_with('/')) address.path.pop_back();
    return address;
}

std::optional<std::string> readRun(const std::string& path, std::ostream& err) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        err << "skordavane: cannot read the run " << path << "\n";
        return std::nullopt;
    }
    // Asking for one byte over the limit shows an oversized file without looking up its size:
    // 4193280 bytes pass, and 4193281 or more fill the buffer and are refused.
    std::string text(kLargestRun + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer puts the stream in its fail state, which is expected here;
    // gcount tells how many bytes came, and the zeros after them are cut off.
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > kLargestRun) {
        err << "skordavane: the run " << path << " is larger than a board takes (4 MB)\n";
        return std::nullopt;
    }
    return text;
}

// What went wrong on the way to the board, in words.
std::string failureText(httplib::Error error) {
    using httplib::Error;
    switch (error) {
        case Error::Connection:
            return "nothing answers there (no board listens at that address, or its host is not "
                   "known)";
        case Error::ConnectionTimeout:
            return "no connection within " + std::to_string(kConnectSeconds) + " seconds";
        case Error::Read:
            return "the board hung up, or sent no answer within " + std::to_string(kAnswerSeconds) +
                   " seconds";
        case Error::Write:
            return "the connection broke while the run was being sent";
        case Error::SSLConnection:
            return "no secure connection could be made (does the address serve https?)";
        case Error::SSLLoadingCerts:
            return "this computer's trusted certificates could not be loaded";
        case Error::SSLServerVerification:
            return "the board's certificate could not be verified";
        case Error::ExceedRedirectCount:
            return "it redirects too many times";
        case Error::Compression:
            return "its answer could not be unpacked";
        // Errors without a sentence of their own still show the library's name for them.
        default:
            return "the HTTP library failed (" + httplib::to_string(error) + ")";
    }
}

// Writes the score as JSON whatever its type, so that 12.5 stays 12.5 where reading it as an int
// would give 12.
std::string scoreText(const nlohmann::json& score) {
    std::ostringstream text;
    text << score;
    return text.str();
}

}  // namespace

int submitToBoard(const BoardSubmission& submission, std::ostream& out, std::ostream& err) {
    const auto address = boardAddress(submission.boardUrl);
    if (!address) {
        err << "skordavane: --board must be an http:// or https:// address, not '"
            << submission.boardUrl << "'\n";
        return kExitUsage;
    }
    const auto run = readRun(submission.runPath, err);
    if (!run) return kExitUsage;
    // Invalid UTF-8 in a name or run is the board's to refuse; it is sent as it is.
    const std::string body = nlohmann::json{{"name", submission.name}, {"run", *run}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);

    httplib::Client client(address->origin);
    // With this on, an https board whose certificate fails the check ends the request as
    // SSLServerVerification, before the run is sent.
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(kConnectSeconds);
    client.set_read_timeout(kAnswerSeconds);
    // boardAddress cut the path's last slash, so `/board` gives `/board/api/runs` and an empty
    // path gives `/api/runs`.
    const auto answer = client.Post(address->path + "/api/runs", body, "application/json");
    // An empty result means that no HTTP answer came at all; an error status such as 500 is still
    // an answer and goes on to the checks below.
    if (!answer) {
        err << "skordavane: cannot reach the board at " << submission.boardUrl << ": "
            << failureText(answer.error()) << "\n";
        return 1;
    }
    // The false turns exceptions off: a body that is not JSON becomes a discarded value, for which
    // is_object() is false, so the checks below cover it too.
    const auto reply = nlohmann::json::parse(answer->body, nullptr, false);
    if (answer->status != 200 && answer->status != 201) {
        // `contains` has to come before `[]`, which is undefined for a missing key of a const
        // object.
        const std::string why =
            reply.is_object() && reply.contains("error") && reply["error"].is_string()
                ? reply["error"].get<std::string>()
                : "no reason given";
        // The board's words are outside text: shown printable, never as terminal controls.
        err << "skordavane: the board refused the run (" << answer->status
            << "): " << excerpt(why, 300) << "\n";
        return 1;
    }
    if (!reply.is_object() || !reply.contains("entries") || !reply["entries"].is_array()) {
        err << "skordavane: the board's answer is not understood\n";
        return 1;
    }
    out << (answer->status == 201 ? "The board took the run" : "The board had the run already")
        << " under the name " << excerpt(reply.value("name", submission.name)) << ":\n";
    // A field that an entry lacks prints as 0. The score can be any JSON value, a long string too,
    // hence its `excerpt`.
    for (const auto& entry : reply["entries"]) {
        out << "  round " << entry.value("round", 0) << ": minigame " << entry.value("minigame", 0)
            << " at level " << entry.value("level", 0) << ", score "
            << excerpt(scoreText(entry.value("score", nlohmann::json(0)))) << ", rank "
            << entry.value("rank", 0) << "\n";
    }
    if (reply["entries"].empty()) out << "  (no round of it decided a score)\n";
    return 0;
}

}  // namespace sk
