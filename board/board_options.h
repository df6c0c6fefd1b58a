#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "board/board_user.h"

namespace board {

// Everything the board's command line can ask for.
struct BoardOptions {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string database;  // a file, or postgresql://...; empty: defaultDatabase()
    std::string gameProgram;
    std::string gameUrl;
    double ratePerMinute = 10;
    std::size_t workers = 0;  // 0: one for each core
    std::size_t queueLength = 64;
    std::size_t connections = 64;
    std::size_t connectionsPerClient = 8;  // 0: no cap
    int verifySeconds = 60;
    std::size_t verifyMemoryMb = 512;
    int readTimeoutSeconds = 5;
    int requestTimeoutSeconds = 30;
    int longestRunHours = 6;
    // Machine time that the runs of one sender may claim a minute; 0: no limit.
    double machineHoursPerMinute = 6;
    // Reverse proxies whose X-Forwarded-For names the client (--trust-proxy): every connection
    // of theirs carries many clients, so a cap on one address's connections must spare them
    // (TrustedProxies::isProxy, as BoardServer does).
    std::vector<std::string> trustedProxies;
    std::optional<BoardUser> user;  // the user to become once the port is open (started as root)
};

bool isPostgresUrl(const std::string& database);

// The SQLite file of a board given no --database, in the data folder of the user it runs as,
// which it makes: called once the board is that user, so that the folder is that user's.
std::string defaultDatabase();

// Parses the command line; returns the exit code instead when the board should end at once.
std::variant<BoardOptions, int> parseBoardOptions(int argc, char** argv);

}  // namespace board
