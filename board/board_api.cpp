/*
 * Serves a score board over HTTP: it takes in played runs, has them verified, stores them and
 * answers with their places, and it shows the boards, single runs and its own health. install ties
 * the routes to the methods. A submitted run passes the checks on its sender, form and name before
 * it takes a waiting place and goes to the verify queue; storing comes after a good verdict.
 * Refusals are JSON with one error text, and where a step sets just a status, the server's error
 * handler adds the words.
 */
#include "board/board_api.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>

#include "board/client_address.h"
#include "board/player_name.h"
#include "board/run_id.h"
#include "board/submission_body.h"
#include "state/minigame_count.h"

namespace board {

namespace {

// The refusal text in showBoard spells this limit out as 100, so the two must change together.
constexpr int kLongestBoard = 100;
constexpr int kUsualBoard = 10;

void answerJson(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json; charset=utf-8");
}

// Pages on other addresses (the game's) may send runs and fetch them.
void allowOtherOrigins(httplib::Response& response) {
    response.set_header("Access-Control-Allow-Origin", "*");
}

// The fraction of a second is cut off: 1500000 gives 1970-01-01T00:00:01Z. gmtime_r fills a local
// value, whereas gmtime shares one buffer between threads, and the server runs handlers on
// several.
std::string isoTime(std::int64_t microseconds) {
    std::time_t seconds = static_cast<std::time_t>(microseconds / 1000000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Whole scores as whole numbers, as the game's own files write them.
nlohmann::json scoreJson(double score) {
    // Below 1e15 a double holds whole numbers exactly and the cast fits 64 bits, so 250.0 is
    // written as 250 while 12.5 stays as it is. NaN fails the first test and infinity the second,
    // so neither reaches the cast.
    if (score == std::floor(score) && std::fabs(score) < 1e15) {
        return static_cast<std::int64_t>(score);
    }
    return score;
}

std::int64_t nowUs() {
    // The calendar clock and not the steady one, because the time is kept with the run as the
    // moment it was received.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A whole number from a query parameter: digits only, within [lowest, highest].
std::optional<int> numberParameter(const httplib::Request& request, const char* name, int lowest,
                                   int highest, std::optional<int> otherwise) {
    // The fallback stands for an absent parameter only. One that is present but wrong gives
    // nothing, so with a fallback of 10 a missing limit means 10 while limit=0 is refused.
    if (!request.has_param(name)) return otherwise;
    std::string text = request.get_param_value(name);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so the test of end is what refuses
    // 12a. A number too large for an int comes back as an error, and the sign tests also turn away
    // -0.
    if (text.empty() || text[0] == '-' || text[0] == '+' || error != std::errc() ||
        end != text.data() + text.size() || value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

// The body as it comes, whatever its transfer encoding, read no further than kLargestBody;
// nothing when it is larger or broke off (the response then has the status to answer).
std::optional<std::string> readBody(const httplib::Request& request,
                                    const httplib::ContentReader& content,
                                    httplib::Response& response) {
    // A declared length over the limit is refused before any of the body is read. Without the
    // header the value is 0, so a chunked body gets past here and is counted as it arrives below.
    if (request.get_header_value<std::uint64_t>("Content-Length") > BoardApi::kLargestBody) {
        response.status = 413;
        return std::nullopt;
    }
    std::string body;
    bool larger = false;
    bool whole = content([&](const char* data, std::size_t length) {
        // Counted before appending, so the text held never grows past the limit, and a body of
        // exactly kLargestBody still passes. Returning false stops the reading.
        larger = body.size() + length > BoardApi::kLargestBody;
        if (!larger) body.append(data, length);
        return !larger;
    });
    if (whole) return body;
    // A reader that stopped without the size flag means that the transfer broke off. Just the
    // status is set here; the error handler supplies the text.
    response.status = larger ? 413 : 400;
    return std::nullopt;
}

// A refusal the sender is to try again after, a few seconds on.
void answerTryAgain(httplib::Response& response, const std::string& why) {
    response.set_header("Retry-After", "5");
    answerError(response, 503, why + "; try again soon");
}

void answerBusy(httplib::Response& response) {
    answerTryAgain(response, "the board is busy verifying runs");
}

void refuseStoring(httplib::Response& response) {
    answerTryAgain(response, "the board cannot store runs now");
}

}  // namespace

void answerError(httplib::Response& response, int status, const std::string& message) {
    // The doubled braces build a JSON object with one member; the other refusals here rely on this
    // shape too.
    answerJson(response, status, {{"error", message}});
}

BoardApi::BoardApi(BoardStore& store, VerifyQueue& queue, RateLimit& rate, ClaimBudget& budget,
                   const TrustedProxies& proxies, std::size_t waitingAtOnce)
    : store_(store),
      queue_(queue),
      rate_(rate),
      budget_(budget),
      proxies_(proxies),
      waiting_(static_cast<std::ptrdiff_t>(waitingAtOnce)) {}

// The routes capture this object, so it must live as long as the server handles requests.
void BoardApi::install(httplib::Server& server) {
    server.set_payload_max_length(kLargestBody);
    // Compressed bodies are not taken: a small one could inflate without bound.
    server.set_pre_routing_handler(
        [](const httplib::Request& request, httplib::Response& response) {
            if (request.has_header("Content-Encoding")) {
                answerError(response, 415, "compressed bodies are not taken");
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // A client that sent something wrong or too slowly gets no second chance on this
        // connection.
        response.set_header("Connection", "close");
        // A body that answerError already wrote is kept, so its more exact message is not
        // replaced; the texts below serve answers that have just a status.
        if (!response.body.empty()) return;
        switch (response.status) {
            case 413:
                // The size is written out here, apart from kLargestBody, so a change of the limit
                // must change this text too.
                answerError(response, 413, "the body is larger than 4 MB");
                break;
            case 404:
                answerError(response, 404, "nothing here");
                break;
            case 408:
                answerError(response, 408, "the request came too slowly");
                break;
            default:
                answerError(response, response.status,
                            "the request is malformed or came too slowly");
                break;
        }
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr failure) {
            try {
                // Rethrowing is the way to learn the type behind an exception_ptr. The clauses are
                // tried in order, so the specific one stands first and a database that is away
                // gives 503, a passing state, instead of 500.
                std::rethrow_exception(failure);
            } catch (const DatabaseUnavailable& e) {
                std::cerr << "skordavane-board: " << e.what() << '\n';
                answerError(response, 503, "the board's database is away; try again soon");
            } catch (const std::exception& e) {
                // The details go to the error stream, while the client gets a general sentence.
                std::cerr << "skordavane-board: " << e.what() << '\n';
                answerError(response, 500, "the board failed");
            }
        });
    // Taking a ContentReader leaves the body unread until the handler asks for it, which lets
    // readBody stop at its own limit.
    server.Post("/api/runs", [this](const httplib::Request& request, httplib::Response& response,
                                    const httplib::ContentReader& content) {
        // Set before anything can fail, so that a page elsewhere can also read why its run was
        // refused.
        allowOtherOrigins(response);
        submit(request, response, content);
    });
    // Browsers ask this way before a cross-origin POST whose Content-Type is not one of the plain
    // form types. The permission may be remembered for 86400 seconds, one day, and 204 says that
    // no body follows.
    server.Options("/api/runs", [](const httplib::Request&, httplib::Response& response) {
        allowOtherOrigins(response);
        response.set_header("Access-Control-Allow-Methods", "POST");
        response.set_header("Access-Control-Allow-Headers", "Content-Type");
        response.set_header("Access-Control-Max-Age", "86400");
        response.status = 204;
    });
    server.Get("/api/board", [this](const httplib::Request& request, httplib::Response& response) {
        showBoard(request, response);
    });
    // The pattern also matches an empty id, which showRun must then judge.
    server.Get("/api/runs/([^/]*)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   allowOtherOrigins(response);
                   showRun(request, response);
               });
    server.Get("/healthz",
               [this](const httplib::Request&, httplib::Response& response) { health(response); });
}

void BoardApi::submit(const httplib::Request& request, httplib::Response& response,
                      const httplib::ContentReader& content) {
    // Read first, so that a refusal comes once the client has sent all it meant to.
    std::optional<std::string> text = readBody(request, content, response);
    // readBody has already set the status, so nothing more is written here.
    if (!text) return;
    // The client a trusted proxy names, counted by its address (an IPv6 address by its /64).
    const std::string sender = clientOf(proxies_.addressOf(request));
    // Asked before the text is parsed, so malformed submissions count towards the rate as well.
    if (!rate_.allow(sender)) {
        std::string wait = std::to_string(rate_.wait().count());
        response.set_header("Retry-After", wait);
        return answerError(response, 429,
                           "too many runs from this address; try again in " + wait + " seconds");
    }
    BodyCheck body = readSubmissionBody(*text);
    if (!body.body) return answerError(response, 400, body.problem);
    // The name that comes out of this check, not the one in the body, is what gets stored and sent
    // back.
    NameCheck name = checkPlayerName(body.body->name);
    if (!name.name) return answerError(response, 400, name.problem);
    // A run that could not be stored is not verified for nothing.
    if (store_.whyNotStoring()) return refuseStoring(response);

    // try_acquire does not wait: with waitingAtOnce at 2, a third run arriving while two are
    // pending is turned away at once and does not hold up a server thread.
    if (!waiting_.try_acquire()) return answerBusy(response);
    // Its place among the runs waiting for a verdict is left however the answer is made.
    struct Leave {
        // Created right after the place was taken, so one release matches one acquire, also when
        // an exception leaves the method. The place is held until submit returns, through the
        // storing as well as the verdict.
        std::counting_semaphore<>& waiting;
        ~Leave() { waiting.release(); }
    } leave{waiting_};
    // The sender pays for the machine time the run claims as its replay begins.
    auto pending =
        queue_.submit(body.body->run, [this, sender](std::int64_t claimedMs) -> std::optional<int> {
            // An empty result means that the budget took the charge; a number is how long the
            // sender has to wait.
            ClaimBudget::Charge charge = budget_.charge(sender, claimedMs);
            if (charge.taken) return std::nullopt;
            return static_cast<int>(charge.wait.count());
        });
    if (!pending) return answerBusy(response);
    // Blocks this handler until the verdict is in, which is why the number of waiting runs has a
    // bound.
    Verdict verdict = pending->get();
    // Verified alone gets past this switch. The statuses tell the sender what to do: 400 for a run
    // that will not pass, 409 for one made under other rules, 429 for one to send later, 500 when
    // the verifier itself failed.
    switch (verdict.kind) {
        case Verdict::Kind::Verified:
            break;
        case Verdict::Kind::Refused:
        case Verdict::Kind::TooLong:
            return answerError(response, 400, verdict.message);
        case Verdict::Kind::OtherRules:
            return answerError(response, 409, verdict.message);
        case Verdict::Kind::OverBudget:
            response.set_header("Retry-After", std::to_string(verdict.retryAfterSeconds));
            return answerError(response, 429, verdict.message);
        case Verdict::Kind::VerifierFailed:
            std::cerr << "skordavane-board: " << verdict.message << '\n';
            return answerError(response, 500, "the board could not verify the run");
    }

    // Braces evaluate their items from left to right, so the id is worked out before the run's
    // text is moved away. Parentheses would leave that order open. From here on the text is in
    // submission, not in body.
    Submission submission{runIdOf(body.body->run),   *name.name,     nowUs(), verdict.machineMs,
                          std::move(body.body->run), verdict.entries};
    StoredRun stored;
    std::vector<std::optional<Placing>> placings;
    // Caught here and not left to the server's exception handler, so that the answer carries a
    // Retry-After.
    try {
        stored = store_.store(submission);
        if (stored.how != Stored::TakenByAnotherName)
            placings = store_.placesOf(submission, stored);
    } catch (const DatabaseUnavailable& e) {
        std::cerr << "skordavane-board: " << e.what() << '\n';
        return refuseStoring(response);
    }
    // Must come before the loop below: for a run taken by another name placings was never filled,
    // and indexing it would read past its end.
    if (stored.how == Stored::TakenByAnotherName) {
        return answerError(response, 409, "this game is already on the board, under another name");
    }
    // The name's entries with their places; the rounds whose games are another name's apart.
    nlohmann::json entries = nlohmann::json::array();
    nlohmann::json taken = nlohmann::json::array();
    // placings runs parallel to the entries, one item for each, and an empty item marks a round
    // that belongs to another name. If the second of rounds 1, 2 and 3 is such a round, entries
    // lists 1 and 3 and taken holds 2.
    for (std::size_t i = 0; i < submission.entries.size(); ++i) {
        const Entry& entry = submission.entries[i];
        if (!placings[i]) {
            taken.push_back(entry.round);
            continue;
        }
        entries.push_back({{"round", entry.round},
                           {"minigame", entry.minigame},
                           {"level", entry.level},
                           {"score", scoreJson(entry.score)},
                           {"best", entry.best},
                           {"rank", placings[i]->rank},
                           {"shown", placings[i]->shown}});
    }
    // 201 tells that the run was added just now, 200 that the store already had it.
    answerJson(
        response, stored.how == Stored::New ? 201 : 200,
        {{"run", stored.runId}, {"name", submission.name}, {"entries", entries}, {"taken", taken}});
}

void BoardApi::showBoard(const httplib::Request& request, httplib::Response& response) {
    // With nothing as the fallback, a missing minigame or level is refused like a wrong one, since
    // there is no board to show without both.
    auto minigame = numberParameter(request, "minigame", 1, sk::kMinigameCount, std::nullopt);
    auto level = numberParameter(request, "level", 1, sk::kLevelCount, std::nullopt);
    auto limit = numberParameter(request, "limit", 1, kLongestBoard, kUsualBoard);
    if (!minigame || !level) {
        return answerError(response, 400,
                           "minigame must be 1 to " + std::to_string(sk::kMinigameCount) +
                               " and level 1 to " + std::to_string(sk::kLevelCount));
    }
    if (!limit) return answerError(response, 400, "limit must be 1 to 100");
    nlohmann::json entries = nlohmann::json::array();
    for (const RankedEntry& entry : store_.board(*minigame, *level, *limit)) {
        entries.push_back({{"rank", entry.rank},
                           {"name", entry.name},
                           {"score", scoreJson(entry.score)},
                           {"received", isoTime(entry.receivedUs)},
                           {"run", entry.runId},
                           {"round", entry.round}});
    }
    answerJson(response, 200, {{"minigame", *minigame}, {"level", *level}, {"entries", entries}});
}

void BoardApi::showRun(const httplib::Request& request, httplib::Response& response) {
    std::string id = request.matches[1];
    // Tested before the store is asked, so a malformed id costs no query; it gets the same answer
    // as an unknown one.
    if (!isRunId(id)) return answerError(response, 404, "no such run");
    auto text = store_.runText(id);
    if (!text) return answerError(response, 404, "no such run");
    // The run goes out as the stored text, not wrapped in JSON.
    response.set_content(*text, "text/plain; charset=utf-8");
}

void BoardApi::health(httplib::Response& response) {
    // The store gives back a problem or nothing. A problem turns the status into 503, so a monitor
    // can go by the status without reading the body.
    if (auto problem = store_.health()) {
        return answerJson(
            response, 503,
            {{"ok", false}, {"error", "the board cannot store runs now: " + *problem}});
    }
    answerJson(response, 200, {{"ok", true}});
}

}  // namespace board
