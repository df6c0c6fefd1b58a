#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "board/sql_connection.h"

namespace board {

// One round of a verified run, as the board keeps it.
struct Entry {
    int round = 0;
    int minigame = 0;
    int level = 0;
    double score = 0;
    bool best = false;  // the round beat the best score the run started from
};

// A verified run to store, with the rounds its replay decided.
struct Submission {
    std::string runId;
    std::string name;
    std::int64_t receivedUs = 0;  // microseconds since 1970, UTC
    std::int64_t machineMs = 0;
    std::string runText;
    std::vector<Entry> entries;
};

// One line of a board: the best entry of one name.
struct RankedEntry {
    int rank = 0;
    std::string name;
    double score = 0;
    std::int64_t receivedUs = 0;
    std::string runId;
    int round = 0;
};

enum class Stored { New, AlreadyThere, TakenByAnotherName };

// The board's data and all its SQL, the same on every database: the schema, created and
// migrated here, the runs and their entries, the boards.
class BoardStore {
  public:
    using ConnectionFactory = std::function<std::unique_ptr<SqlConnection>()>;

    // Connects once and brings the schema up to date (throws when the database is of a newer
    // board than this one). At most `maxConnections` are open at once: several boards share a
    // PostgreSQL server's connections.
    explicit BoardStore(ConnectionFactory connect, std::size_t maxConnections = 16);

    // Stores the run and all its entries in one transaction, or nothing of them.
    Stored store(const Submission& submission);
    // The place an entry takes on its board: one more than the names whose best is ahead of it.
    int rankOf(const std::string& name, const Entry& entry, std::int64_t receivedUs);
    std::vector<RankedEntry> board(int minigame, int level, int limit);
    std::optional<std::string> runText(const std::string& runId);
    std::int64_t entryCount();
    void ping();

    static constexpr int kSchemaVersion = 1;

  private:
    class Lease;
    void migrate(SqlConnection& connection);

    ConnectionFactory connect_;
    std::size_t maxConnections_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::size_t leased_ = 0;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
};

}  // namespace board
