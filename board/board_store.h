#pragma once

#include <chrono>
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
#include "board/write_health.h"

namespace board {

// One round of a verified run, as the board keeps it.
struct Entry {
    int round = 0;
    int minigame = 0;
    int level = 0;
    double score = 0;
    bool best = false;  // the round beat the best score the run started from
    // What the replay says decided the round (64 hex digits): the same game has the same one,
    // however its run is written, timed or named.
    std::string fingerprint{};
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

// Where a stored entry stands on its board: the place its name holds there, and whether that
// place is this entry's (false when the name has a better one on that board).
struct Placing {
    int rank = 0;
    bool shown = false;
};

// Where the board keeps an entry: the run it came in, and its round there.
struct EntryPlace {
    std::string runId;
    int round = 0;
    bool operator==(const EntryPlace&) const = default;
};

// New: the run brought an entry the board did not have (or, with none, a text it did not have).
// AlreadyThere: nothing new, and what it has on the board is its name's. TakenByAnotherName: its
// text, or every entry of it the board has, is another name's.
enum class Stored { New, AlreadyThere, TakenByAnotherName };

// What storing a run did: how, the run that keeps its entries (the one sent when it was stored,
// else the one with its last entry), and where each of its entries is kept under its name
// (nothing for a round whose game is on the board under another name, and is not stored again).
struct StoredRun {
    Stored how = Stored::New;
    std::string runId;
    std::vector<std::optional<EntryPlace>> places;
};

// The board's data and all its SQL, the same on every database: the schema, created and
// migrated here, the runs and their entries, the boards.
class BoardStore {
  public:
    using ConnectionFactory = std::function<std::unique_ptr<SqlConnection>()>;

    // Time enough for a healthy database server; a request's calls give up after it, so that
    // the board answers even while its database does not.
    static constexpr std::chrono::milliseconds kAnswerTime{1000};
    // The write that tells whether a failed database takes writes again is given less: the
    // caller that tries it is answered soon either way.
    static constexpr std::chrono::milliseconds kProbeTime{250};

    // Connects once and brings the schema up to date (throws when the database is of a newer
    // board than this one). At most `maxConnections` are open at once: several boards share a
    // PostgreSQL server's connections. Each call below, waiting for a connection included, has
    // its answer within `answerTime` or throws DatabaseUnavailable.
    explicit BoardStore(ConnectionFactory connect, std::size_t maxConnections = 16,
                        std::chrono::milliseconds answerTime = kAnswerTime);

    // Stores the run and those of its entries whose games are not on the board yet, in one
    // transaction, or nothing of them. An entry is known by its fingerprint: one its name already
    // has is the same entry, one another name has is not this name's.
    StoredRun store(const Submission& submission);
    // Where each entry of a stored run that is its name's stands on its board.
    std::vector<std::optional<Placing>> placesOf(const Submission& submission,
                                                 const StoredRun& stored);
    std::vector<RankedEntry> board(int minigame, int level, int limit);
    std::optional<std::string> runText(const std::string& runId);
    std::int64_t entryCount();

    // Nothing while runs can be stored, else why not (in words that anyone may read). After a
    // failed write or an unreachable database it first tries a write, one caller at a time and
    // within kProbeTime at most: storing the last run that could not be stored (so that it is
    // stored once the database takes it; sent again, it is there already), or a row written
    // and taken back.
    std::optional<std::string> whyNotStoring();
    // Nothing while the database answers and takes writes, else why not.
    std::optional<std::string> health();

    static constexpr int kSchemaVersion = 2;

  private:
    class Lease;
    void migrate(SqlConnection& connection);
    StoredRun storeWithin(const Submission& submission, std::chrono::milliseconds within);

    ConnectionFactory connect_;
    std::size_t maxConnections_;
    std::chrono::milliseconds answerTime_;
    WriteHealth writes_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::size_t leased_ = 0;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
    std::optional<Submission> unstored_;  // the last verified run that could not be stored
};

}  // namespace board
