#pragma once

#include <httplib.h>

#include <cstddef>
#include <string>

#include "board/board_store.h"
#include "board/claim_budget.h"
#include "board/client_address.h"
#include "board/rate_limit.h"
#include "board/verify_queue.h"

namespace board {

// The board's HTTP interface: POST /api/runs, GET /api/board, GET /api/runs/ID, GET /healthz.
// Every answer of the API is JSON, errors as {"error": "..."}, except the run file's text.
class BoardApi {
  public:
    static constexpr std::size_t kLargestBody = 4u << 20;

    BoardApi(BoardStore& store, VerifyQueue& queue, RateLimit& rate, ClaimBudget& budget,
             const ClientAddress& clients);
    void install(httplib::Server& server);

  private:
    void submit(const httplib::Request& request, httplib::Response& response);
    void showBoard(const httplib::Request& request, httplib::Response& response);
    void showRun(const httplib::Request& request, httplib::Response& response);
    void health(httplib::Response& response);

    BoardStore& store_;
    VerifyQueue& queue_;
    RateLimit& rate_;
    ClaimBudget& budget_;
    const ClientAddress& clients_;
};

// The JSON answer {"error": message} with its status.
void answerError(httplib::Response& response, int status, const std::string& message);

}  // namespace board
