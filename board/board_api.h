#pragma once

#include <httplib.h>

#include <cstddef>
#include <optional>
#include <semaphore>
#include <string>

#include "board/board_store.h"
#include "board/claim_budget.h"
#include "board/rate_limit.h"
#include "board/trusted_proxies.h"
#include "board/verify_queue.h"

namespace board {

// The board's HTTP interface: POST /api/runs, GET /api/board, GET /api/runs/ID, GET /healthz.
// Every answer of the API is JSON, errors as {"error": "..."}, except the run file's text.
class BoardApi {
  public:
    static constexpr std::size_t kLargestBody = 4u << 20;

    // At most `waitingAtOnce` submissions wait for their verdict, each holding a serving thread:
    // fewer than the threads, so that reads are always answered.
    BoardApi(BoardStore& store, VerifyQueue& queue, RateLimit& rate, ClaimBudget& budget,
             const TrustedProxies& proxies, std::size_t waitingAtOnce);
    void install(httplib::Server& server);

  private:
    void submit(const httplib::Request& request, httplib::Response& response,
                const httplib::ContentReader& content);
    void showBoard(const httplib::Request& request, httplib::Response& response);
    void showRun(const httplib::Request& request, httplib::Response& response);
    void health(httplib::Response& response);

    BoardStore& store_;
    VerifyQueue& queue_;
    RateLimit& rate_;
    ClaimBudget& budget_;
    const TrustedProxies& proxies_;
    std::counting_semaphore<> waiting_;
};

// The JSON answer {"error": message} with its status.
void answerError(httplib::Response& response, int status, const std::string& message);

}  // namespace board
