#include "board/board_store.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>
#include <utility>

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
    {
        // Entries stored before have none: nothing was kept to tell their games by.
        "ALTER TABLE entries ADD COLUMN fingerprint TEXT",
        "CREATE UNIQUE INDEX entries_by_fingerprint ON entries (fingerprint)",
    },
};

// Every name's best entry on one board ($1 the minigame, $2 the level), and the order boards are
// ranked in: by score, then by the time the board received it.
const std::string kBestPerName =
    "WITH ranked AS (SELECT name, score, received_us, run_id, round, ROW_NUMBER() OVER "
    "(PARTITION BY name ORDER BY score DESC, received_us, run_id, round) AS place FROM entries "
    "WHERE minigame = $1 AND level = $2), best AS (SELECT * FROM ranked WHERE place = 1) ";
const std::string kBoardOrder = "score DESC, received_us, run_id, round";

// One name's best entry on one board ($3 the name).
const std::string kBestOfName =
    "SELECT score, received_us, run_id, round FROM entries WHERE minigame = $1 AND level = $2 "
    "AND name = $3 ORDER BY " +
    kBoardOrder + " LIMIT 1";

// The names whose best is ahead of an entry on its board, in the board's order ($3 its score,
// $4 when it was received, $5 its run, $6 its round): one less than the entry's place.
const std::string kNamesAhead =
    kBestPerName +
    "SELECT COUNT(*) FROM best WHERE score > $3 OR (score = $3 AND (received_us < $4 OR "
    "(received_us = $4 AND (run_id < $5 OR (run_id = $5 AND round < $6)))))";

// A migration may wait for another board's, on a database that several share.
constexpr std::chrono::seconds kMigrationTime{60};

// Why the board cannot store runs, for anyone to read: fixed words, never the database's own.
std::string reasonFor(const DatabaseUnavailable& failure) {
    if (auto* write = dynamic_cast<const DatabaseCannotWrite*>(&failure)) {
        return "its last write failed (" + write->cause + ")";
    }
    return "its database is out of reach";
}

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

// Another transaction stored one of a run's games after this one looked for it: the run is looked
// at again.
struct StoredMeanwhile : std::runtime_error {
    StoredMeanwhile() : std::runtime_error("a game of the run was stored meanwhile") {}
};

// Where each entry's game is on the board, if it is: under the run's name (its place), or
// another name's (nothing); fills `fresh` with the entries whose games are not there.
std::vector<std::optional<EntryPlace>> placesOnBoard(SqlConnection& connection, const Submission& s,
                                                     std::vector<const Entry*>& fresh) {
    std::vector<std::optional<EntryPlace>> places;
    for (const Entry& e : s.entries) {
        auto rows = connection.query(
            "SELECT name, run_id, round FROM entries WHERE fingerprint = $1", {e.fingerprint});
        if (rows.empty()) {
            fresh.push_back(&e);
            places.push_back(EntryPlace{s.runId, e.round});
        } else if (rows[0][0] == s.name) {
            places.push_back(EntryPlace{rows[0][1], numberFrom<int>(rows[0][2])});
        } else {
            places.push_back(std::nullopt);
        }
    }
    return places;
}

// Stores what of the run the board does not have, within the transaction of `connection`.
StoredRun storeIn(SqlConnection& connection, const Submission& s) {
    auto owner = connection.query("SELECT name FROM runs WHERE id = $1", {s.runId});
    if (!owner.empty() && owner[0][0] != s.name) return {Stored::TakenByAnotherName, "", {}};
    std::vector<const Entry*> fresh;
    StoredRun stored{Stored::New, s.runId, placesOnBoard(connection, s, fresh)};
    // The same text again: its entries are stored with it, those of an older board too.
    if (!owner.empty()) {
        stored.how = Stored::AlreadyThere;
        return stored;
    }
    // Nothing new: the name's own entries, or a copy of another name's.
    if (fresh.empty() && !s.entries.empty()) {
        auto last = std::find_if(stored.places.rbegin(), stored.places.rend(),
                                 [](const auto& place) { return place.has_value(); });
        if (last == stored.places.rend()) return {Stored::TakenByAnotherName, "", {}};
        stored.how = Stored::AlreadyThere;
        stored.runId = (*last)->runId;
        return stored;
    }
    if (connection
            .query("INSERT INTO runs (id, name, received_us, machine_ms, run_text) VALUES ($1, $2, "
                   "$3, $4, $5) ON CONFLICT (id) DO NOTHING RETURNING id",
                   {s.runId, s.name, s.receivedUs, s.machineMs, s.runText})
            .empty()) {
        throw StoredMeanwhile();
    }
    for (const Entry* e : fresh) {
        auto inserted = connection.query(
            "INSERT INTO entries (run_id, round, minigame, level, score, best, name, received_us, "
            "fingerprint) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (fingerprint) "
            "DO NOTHING RETURNING round",
            {s.runId, std::int64_t{e->round}, std::int64_t{e->minigame}, std::int64_t{e->level},
             e->score, std::int64_t{e->best ? 1 : 0}, s.name, s.receivedUs, e->fingerprint});
        if (inserted.empty()) throw StoredMeanwhile();
    }
    return stored;
}

}  // namespace

// A connection borrowed from the pool until a deadline; one that failed is dropped instead of
// returned, and a failure to reach the database or to write is told to the store's health.
class BoardStore::Lease {
    // Runs `step`; a connection that failed is not used again.
    template <typename Step>
    auto guarded(Step step) {
        try {
            return step();
        } catch (const DatabaseUnavailable& failure) {
            healthy_ = false;
            store_.writes_.failed(reasonFor(failure));
            throw;
        } catch (...) {
            healthy_ = false;
            throw;
        }
    }

  public:
    Lease(BoardStore& store, std::chrono::milliseconds within) : store_(store) {
        auto deadline = SqlConnection::Clock::now() + within;
        {
            std::unique_lock lock(store_.mutex_);
            if (!store_.returned_.wait_until(
                    lock, deadline, [&] { return store_.leased_ < store_.maxConnections_; })) {
                throw DatabaseUnavailable("no connection to the database came free in time");
            }
            ++store_.leased_;
            if (!store_.idle_.empty()) {
                connection_ = std::move(store_.idle_.back());
                store_.idle_.pop_back();
            }
        }
        if (!connection_) {
            try {
                connection_ = guarded([&] { return store_.connect_(); });
            } catch (...) {
                giveBack();
                throw;
            }
        }
        connection_->setDeadline(deadline);
    }
    ~Lease() { giveBack(); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    // Runs `work` inside one transaction: committed when it returns, rolled back when it throws.
    template <typename Work>
    auto inTransaction(Work work) {
        return guarded([&] {
            try {
                connection_->beginWriting();
                auto result = work(*connection_);
                connection_->commit();
                store_.writes_.wrote();
                return result;
            } catch (...) {
                connection_->rollback();
                throw;
            }
        });
    }

    // Runs `work` on the connection.
    template <typename Work>
    auto use(Work work) {
        return guarded([&] { return work(*connection_); });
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

BoardStore::BoardStore(ConnectionFactory connect, std::size_t maxConnections,
                       std::chrono::milliseconds answerTime)
    : connect_(std::move(connect)), maxConnections_(maxConnections), answerTime_(answerTime) {
    Lease lease(*this, kMigrationTime);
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

StoredRun BoardStore::store(const Submission& s) {
    return storeWithin(s, answerTime_);
}

StoredRun BoardStore::storeWithin(const Submission& s, std::chrono::milliseconds within) {
    try {
        // Each look sees what was committed before it; a second race in a row is no race.
        for (int attempt = 1;; ++attempt) {
            try {
                Lease lease(*this, within);
                return lease.inTransaction(
                    [&](SqlConnection& connection) { return storeIn(connection, s); });
            } catch (const StoredMeanwhile&) {
                if (attempt == 2) {
                    throw std::runtime_error("database: a run's games were stored meanwhile twice");
                }
            }
        }
    } catch (const DatabaseUnavailable&) {
        std::lock_guard lock(mutex_);
        unstored_ = s;
        throw;
    }
}

std::vector<std::optional<Placing>> BoardStore::placesOf(const Submission& s,
                                                         const StoredRun& stored) {
    Lease lease(*this, answerTime_);
    return lease.use([&](SqlConnection& connection) {
        // Each board the run played: the name's best there, and its place.
        std::map<std::pair<int, int>, std::pair<SqlRow, int>> bestOfName;
        std::vector<std::optional<Placing>> placings;
        for (std::size_t i = 0; i < s.entries.size(); ++i) {
            const Entry& e = s.entries[i];
            const std::optional<EntryPlace>& place = stored.places.at(i);
            if (!place) {
                placings.emplace_back();
                continue;
            }
            auto [best, fresh] = bestOfName.try_emplace({e.minigame, e.level});
            if (fresh) {
                std::int64_t minigame = e.minigame;
                std::int64_t level = e.level;
                auto rows = connection.query(kBestOfName, {minigame, level, s.name});
                if (rows.empty())
                    throw std::runtime_error("database: a stored entry is on no board");
                const SqlRow& row = rows[0];
                auto ahead =
                    connection.query(kNamesAhead, {minigame, level, numberFrom<double>(row.at(0)),
                                                   numberFrom<std::int64_t>(row.at(1)), row.at(2),
                                                   numberFrom<std::int64_t>(row.at(3))});
                best->second = {row, 1 + numberFrom<int>(ahead.at(0).at(0))};
            }
            const auto& [row, rank] = best->second;
            placings.push_back(
                Placing{rank, EntryPlace{row.at(2), numberFrom<int>(row.at(3))} == *place});
        }
        return placings;
    });
}

std::vector<RankedEntry> BoardStore::board(int minigame, int level, int limit) {
    Lease lease(*this, answerTime_);
    auto rows = lease.use([&](SqlConnection& connection) {
        return connection.query(kBestPerName +
                                    "SELECT name, score, received_us, run_id, round FROM best "
                                    "ORDER BY " +
                                    kBoardOrder + " LIMIT $3",
                                {std::int64_t{minigame}, std::int64_t{level}, std::int64_t{limit}});
    });
    std::vector<RankedEntry> entries;
    for (const SqlRow& row : rows) {
        entries.push_back({static_cast<int>(entries.size()) + 1, row.at(0),
                           numberFrom<double>(row.at(1)), numberFrom<std::int64_t>(row.at(2)),
                           row.at(3), numberFrom<int>(row.at(4))});
    }
    return entries;
}

std::optional<std::string> BoardStore::runText(const std::string& runId) {
    Lease lease(*this, answerTime_);
    auto rows = lease.use([&](SqlConnection& connection) {
        return connection.query("SELECT run_text FROM runs WHERE id = $1", {runId});
    });
    if (rows.empty()) return std::nullopt;
    return rows[0].at(0);
}

std::int64_t BoardStore::entryCount() {
    Lease lease(*this, answerTime_);
    auto rows = lease.use([&](SqlConnection& connection) {
        return connection.query("SELECT COUNT(*) FROM entries");
    });
    return numberFrom<std::int64_t>(rows.at(0).at(0));
}

std::optional<std::string> BoardStore::whyNotStoring() {
    return writes_.check([&] {
        std::optional<Submission> unstored;
        {
            std::lock_guard lock(mutex_);
            unstored.swap(unstored_);
        }
        try {
            // The very write that failed, if it was a run's; else a row written and taken back
            // (a database may skip writing a row that does not change).
            auto within = std::min(answerTime_, kProbeTime);
            if (unstored) {
                storeWithin(*unstored, within);
                return;
            }
            Lease lease(*this, within);
            lease.inTransaction([](SqlConnection& connection) {
                connection.query("INSERT INTO board_schema (version) VALUES (0)");
                connection.query("DELETE FROM board_schema WHERE version = 0");
                return 0;
            });
        } catch (const DatabaseUnavailable&) {
            // The lease told the health why, and a run that failed again is kept again.
        }
    });
}

std::optional<std::string> BoardStore::health() {
    if (auto why = whyNotStoring()) return why;
    try {
        Lease lease(*this, answerTime_);
        lease.use([](SqlConnection& connection) { return connection.query("SELECT 1"); });
        return std::nullopt;
    } catch (const DatabaseUnavailable& failure) {
        return reasonFor(failure);
    }
}

}  // namespace board
