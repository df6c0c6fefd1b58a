/*
 * Keeps runs and their entries in an SQL database over a bounded pool of connections. Each public
 * method borrows a connection through a Lease, which gives it back when it goes out of scope.
 * Writes go through inTransaction and reads through use; an exception in either keeps the
 * connection out of the pool. The mutex guards only leased_ and idle_, so queries run side by side
 * outside it. The constructor migrates the schema before any other method can be called.
 */
#include "board/board_store.h"

#include <charconv>
#include <stdexcept>

namespace board {

namespace {

// Each step brings the schema one version further; a step once landed never changes.
const std::vector<std::vector<std::string>> kMigrations = {
    {
        "CREATE TABLE runs (id TEXT PRIMARY KEY, name TEXT NOT NULL, received_us BIGINT NOT "
        "NULL, machine_ms BIGINT NOT NULL, run_text TEXT NOT NULL)",
        "CREATE TABLE entries (run_id TEXT NOT NULL REFERENCES runs (id), round INTEGER NOT "
        "NULL, minigame INTEGER NOT NULL, level INTEGER NOT NULL, score DOUBLE PRECISION NOT "
        "NULL, best INTEGER NOT NULL, name TEXT NOT NULL, received_us BIGINT NOT NULL, PRIMARY "
        "KEY (run_id, round))",
        "CREATE INDEX entries_by_board ON entries (minigame, level, name, score DESC, "
        "received_us)",
    },
};

// Every name's best entry on one board, with the order boards are ranked in.
const std::string kBestPerName =
    "WITH ranked AS (SELECT name, score, received_us, run_id, round, ROW_NUMBER() OVER "
    "(PARTITION BY name ORDER BY score DESC, received_us, run_id, round) AS place FROM entries "
    "WHERE minigame = $1 AND level = $2), best AS (SELECT * FROM ranked WHERE place = 1) ";

// The whole text must be the number: both an empty text and 12a throw. from_chars ignores the
// locale, so a score is read with a decimal point everywhere.
template <typename Number>
Number numberFrom(const std::string& text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw std::runtime_error("database: not a number: " + text);
    }
    return value;
}

}  // namespace

// A connection borrowed from the pool; one that failed is dropped instead of returned.
class BoardStore::Lease {
  public:
    explicit Lease(BoardStore& store) : store_(store) {
        {
            std::unique_lock lock(store_.mutex_);
            // leased_ counts connections in use, not idle ones. The slot is taken under the lock,
            // but a new connection is opened after it is released, so that a slow connect does not
            // hold up the other threads.
            store_.returned_.wait(lock, [&] { return store_.leased_ < store_.maxConnections_; });
            ++store_.leased_;
            if (!store_.idle_.empty()) {
                connection_ = std::move(store_.idle_.back());
                store_.idle_.pop_back();
            }
        }
        if (!connection_) {
            try {
                connection_ = store_.connect_();
            } catch (...) {
                // The destructor does not run when a constructor throws, so the slot is returned
                // by hand. Otherwise leased_ would stay raised, and after maxConnections_ such
                // failures every later Lease would wait forever.
                giveBack();
                throw;
            }
        }
    }
    ~Lease() { giveBack(); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    SqlConnection& operator*() { return *connection_; }
    SqlConnection* operator->() { return connection_.get(); }

    // Runs `work` inside one transaction: committed when it returns, rolled back when it throws.
    template <typename Work>
    auto inTransaction(Work work) {
        try {
            connection_->beginWriting();
            // The result is held back until the commit has succeeded, so a caller never gets an
            // answer for work that was not kept. It must be a value, which is why the
            // constructor's migration returns 0.
            auto result = work(*connection_);
            connection_->commit();
            return result;
        } catch (...) {
            connection_->rollback();
            healthy_ = false;
            throw;
        }
    }

    // Runs `work`; a connection that failed is not used again.
    template <typename Work>
    auto use(Work work) {
        try {
            return work(*connection_);
        } catch (...) {
            healthy_ = false;
            throw;
        }
    }

  private:
    void giveBack() {
        {
            std::lock_guard lock(store_.mutex_);
            // The count and the idle list change under one lock, so a woken waiter finds both up
            // to date. An unhealthy connection stays in connection_ and is destroyed with the
            // Lease.
            --store_.leased_;
            if (healthy_ && connection_) store_.idle_.push_back(std::move(connection_));
        }
        store_.returned_.notify_one();
    }

    BoardStore& store_;
    std::unique_ptr<SqlConnection> connection_;
    bool healthy_ = true;
};

BoardStore::BoardStore(ConnectionFactory connect, std::size_t maxConnections)
    : connect_(std::move(connect)), maxConnections_(maxConnections) {
    Lease lease(*this);
    lease.inTransaction([&](SqlConnection& connection) {
        migrate(connection);
        return 0;
    });
}

void BoardStore::migrate(SqlConnection& connection) {
    // The lock comes before the version is read. Two boards starting at once on one database could
    // otherwise both find it old and both run the same CREATE TABLE.
    connection.lockSchema();
    connection.query("CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)");
    auto rows = connection.query("SELECT MAX(version) FROM board_schema");
    // MAX over an empty table still yields one row, holding NULL, so the text is checked as well
    // as the row count. A new database counts as version 0.
    int version = rows.empty() || rows[0][0].empty() ? 0 : numberFrom<int>(rows[0][0]);
    if (version > kSchemaVersion) {
        throw std::runtime_error("the database is of a newer board (schema " +
                                 std::to_string(version) + "; this board knows up to " +
                                 std::to_string(kSchemaVersion) + ")");
    }
    // Step n leads from version n to n + 1, so version 0 starts at kMigrations[0]. kSchemaVersion
    // must be raised together with each step added: a larger value would read past the end of the
    // list.
    for (int step = version; step < kSchemaVersion; ++step) {
        for (const std::string& statement : kMigrations[static_cast<std::size_t>(step)]) {
            connection.query(statement);
        }
    }
    if (version < kSchemaVersion) {
        // The table is left with a single row. It changes in the same transaction as the steps, so
        // a failed migration leaves the old version in place.
        connection.query("DELETE FROM board_schema");
        connection.query("INSERT INTO board_schema (version) VALUES ($1)",
                         {std::int64_t{kSchemaVersion}});
    }
}

Stored BoardStore::store(const Submission& s) {
    Lease lease(*this);
    return lease.inTransaction([&](SqlConnection& connection) {
        // RETURNING gives a row only when the insert took place, so an empty result means the id
        // is already stored. One statement decides this, leaving no gap between a check and an
        // insert for another thread to use.
        auto inserted = connection.query(
            "INSERT INTO runs (id, name, received_us, machine_ms, run_text) VALUES ($1, $2, $3, "
            "$4, $5) ON CONFLICT (id) DO NOTHING RETURNING id",
            {s.runId, s.name, s.receivedUs, s.machineMs, s.runText});
        if (inserted.empty()) {
            // Sending a run again under the same name is harmless: it answers AlreadyThere and
            // adds no entries. Under a different name the first owner keeps the run.
            auto owner = connection.query("SELECT name FROM runs WHERE id = $1", {s.runId});
            return !owner.empty() && owner[0][0] == s.name ? Stored::AlreadyThere
                                                           : Stored::TakenByAnotherName;
        }
        // The run's row has to exist first, since entries refer to it. Name and time are repeated
        // in every entry so that the boards can be ranked without a join.
        for (const Entry& e : s.entries) {
            connection.query(
                "INSERT INTO entries (run_id, round, minigame, level, score, best, name, "
                "received_us) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
                {s.runId, std::int64_t{e.round}, std::int64_t{e.minigame}, std::int64_t{e.level},
                 e.score, std::int64_t{e.best ? 1 : 0}, s.name, s.receivedUs});
        }
        return Stored::New;
    });
}

// Counts only other names, so a player's own older best does not push the entry down. If the
// others' bests are 90, an 80 received earlier and 70, a new 80 has two ahead of it and ranks 3.
int BoardStore::rankOf(const std::string& name, const Entry& entry, std::int64_t receivedUs) {
    Lease lease(*this);
    return lease.use([&](SqlConnection& connection) {
        auto rows = connection.query(
            kBestPerName +
                "SELECT COUNT(*) FROM best WHERE name <> $3 AND (score > $4 OR (score = $4 AND "
                "received_us < $5))",
            {std::int64_t{entry.minigame}, std::int64_t{entry.level}, name, entry.score,
             receivedUs});
        return 1 + numberFrom<int>(rows.at(0).at(0));
    });
}

std::vector<RankedEntry> BoardStore::board(int minigame, int level, int limit) {
    Lease lease(*this);
    auto rows = lease.use([&](SqlConnection& connection) {
        // $1 and $2 belong to kBestPerName, so parameters added after it start at $3.
        return connection.query(kBestPerName +
                                    "SELECT name, score, received_us, run_id, round FROM best "
                                    "ORDER BY score DESC, received_us, run_id, round LIMIT $3",
                                {std::int64_t{minigame}, std::int64_t{level}, std::int64_t{limit}});
    });
    std::vector<RankedEntry> entries;
    for (const SqlRow& row : rows) {
        // The rank is the list's size before the push, plus one: 1 for the first row, 2 for the
        // next, even when scores are equal. The values follow the field order of RankedEntry and
        // must match the columns selected above.
        entries.push_back({static_cast<int>(entries.size()) + 1, row.at(0),
                           numberFrom<double>(row.at(1)), numberFrom<std::int64_t>(row.at(2)),
                           row.at(3), numberFrom<int>(row.at(4))});
    }
    return entries;
}

std::optional<std::string> BoardStore::runText(const std::string& runId) {
    Lease lease(*this);
    auto rows = lease.use([&](SqlConnection& connection) {
        return connection.query("SELECT run_text FROM runs WHERE id = $1", {runId});
    });
    // An unknown id gives nullopt, which stays distinct from a stored but empty text.
    if (rows.empty()) return std::nullopt;
    return rows[0].at(0);
}

std::int64_t BoardStore::entryCount() {
    Lease lease(*this);
    auto rows = lease.use([&](SqlConnection& connection) {
        return connection.query("SELECT COUNT(*) FROM entries");
    });
    return numberFrom<std::int64_t>(rows.at(0).at(0));
}

void BoardStore::ping() {
    Lease lease(*this);
    lease.use([&](SqlConnection& connection) { return connection.query("SELECT 1"); });
}

}  // namespace board
