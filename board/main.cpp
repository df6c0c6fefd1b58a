// skordavane-board: a board of best scores that proves every entry by replaying its run.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "board/board_api.h"
#include "board/board_options.h"
#include "board/board_page.h"
#include "board/board_server.h"
#include "board/board_store.h"
#include "board/connection_pool.h"
#include "board/postgres_connection.h"
#include "board/sqlite_connection.h"
#include "board/verifier.h"
#include "board/verify_queue.h"

namespace {

board::BoardStore::ConnectionFactory connectionsTo(const std::string& database) {
    if (board::isPostgresUrl(database)) {
        return [database] { return std::make_unique<board::PostgresConnection>(database); };
    }
    return [database] { return std::make_unique<board::SqliteConnection>(database); };
}

// A healthy PostgreSQL server answers within a second, and one that hangs must not hold the
// board; an SQLite file's lock may be held a while by another board on the same file.
std::chrono::milliseconds answerTimeOf(const std::string& database) {
    return board::isPostgresUrl(database) ? board::BoardStore::kAnswerTime
                                          : std::chrono::seconds(10);
}

// Becomes the board's own user for good, which must be able to run the game.
void becomeBoardUser(const board::BoardUser& user, const std::string& gameProgram) {
    board::becomeUser(user);
    if (access(gameProgram.c_str(), X_OK) != 0) {
        throw std::runtime_error("the user " + user.name + " cannot run the game program " +
                                 gameProgram + " (--game)");
    }
}

// Stops the server at SIGINT or SIGTERM: the requests under way finish, nothing is cut.
std::thread stopOnSignals(const sigset_t& signals, httplib::Server& server) {
    return std::thread([signals, &server] {
        int signal = 0;
        sigwait(&signals, &signal);
        server.stop();
    });
}

int serve(board::BoardOptions options) {
    board::TrustedProxies proxies(options.trustedProxies);
    board::RequestBounds bounds;
    bounds.bodyBytes = board::BoardApi::kLargestBody;
    bounds.whole = std::chrono::seconds(options.requestTimeoutSeconds);
    board::BoardServer server(bounds, options.connectionsPerClient, proxies);
    server.new_task_queue = [&] {
        return new board::ConnectionPool(options.connections, options.connections);
    };
    // Also how long an answer may wait for the client to take more of it.
    server.set_read_timeout(options.readTimeoutSeconds, 0);
    server.set_keep_alive_timeout(options.readTimeoutSeconds);
    int port = server.bindTo(options.host, options.port);
    if (port == 0) {
        std::cerr << "skordavane-board: cannot listen on " << options.host << ':' << options.port
                  << '\n';
        return 1;
    }
    // The port is all that root may be needed for: from here on the board is its own user, and
    // so are its database's files, which it opens and makes as that user.
    if (options.user) becomeBoardUser(*options.user, options.gameProgram);
    if (options.database.empty()) options.database = board::defaultDatabase();

    // A PostgreSQL server's connections are shared with other boards; an SQLite file's readers
    // never wait for its writer, so each request may have one.
    const std::size_t databaseConnections =
        board::isPostgresUrl(options.database) ? 16 : options.connections;
    board::BoardStore store(connectionsTo(options.database), databaseConnections,
                            answerTimeOf(options.database));
    board::ChildLimits limits;
    limits.cpu = std::chrono::seconds(options.verifySeconds);
    limits.wall = std::chrono::seconds(options.verifySeconds);
    limits.memoryBytes = options.verifyMemoryMb << 20;
    board::Verifier verifier(options.gameProgram, limits,
                             std::int64_t{options.longestRunHours} * 3600 * 1000);
    board::VerifyQueue queue(
        [&](const std::string& run, const board::ClaimCheck& mayReplay) {
            return verifier.verify(run, mayReplay);
        },
        options.workers, options.queueLength);
    board::RateLimit rate(options.ratePerMinute);
    board::ClaimBudget budget(std::llround(options.machineHoursPerMinute * 3600 * 1000));

    // A quarter of the serving threads, at least one, are kept from submissions for reads.
    std::size_t keptForReads = std::max<std::size_t>(1, options.connections / 4);
    std::size_t waitingAtOnce = std::max<std::size_t>(1, options.connections - keptForReads);
    board::BoardApi api(store, queue, rate, budget, proxies, waitingAtOnce);
    api.install(server);
    board::installBoardPage(server, options.gameUrl);

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    std::thread stopper = stopOnSignals(signals, server);
    bool isV6 = options.host.find(':') != std::string::npos;
    std::cout << "skordavane-board: listening on http://" << (isV6 ? "[" : "") << options.host
              << (isV6 ? "]" : "") << ':' << port << "/ with "
              << (board::isPostgresUrl(options.database) ? "PostgreSQL"
                                                         : "SQLite " + options.database)
              << std::endl;
    bool served = server.listen_after_bind();
    // A stop that did not come from a signal: wake the signal thread so it can end.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return served ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = board::parseBoardOptions(argc, argv);
    if (auto* code = std::get_if<int>(&parsed)) return *code;
    // Every thread started from here on leaves these signals to the one that waits for them;
    // a client that goes away mid-answer is no reason to end, nor a database file that may not
    // grow (its write fails and the board says it cannot store runs).
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    try {
        return serve(std::get<board::BoardOptions>(parsed));
    } catch (const std::exception& e) {
        std::cerr << "skordavane-board: " << e.what() << '\n';
        return 1;
    }
}
