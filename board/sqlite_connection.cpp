#include "board/sqlite_connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace board {

namespace {

std::string shortestText(double value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

// The board's SQL numbers its parameters as $1, $2, ...; SQLite reads the same as ?1, ?2, ...
std::string numberedForSqlite(std::string sql) {
    // This replaces each $ wherever it stands, quoted text included, so the SQL must use $ for
    // parameters only.
    for (char& c : sql) {
        if (c == '$') c = '?';
    }
    return sql;
}

// The failures that keep the board from storing runs are told apart from its own mistakes: the
// disk (full, failing, read-only) or a lock held by another program, then a statement past its
// deadline.
[[noreturn]] void fail(sqlite3* db, int code) {
    std::string detail = std::string("database: ") + sqlite3_errmsg(db);
    // The low byte is the primary code; an extended one such as 517 (5 + 2 * 256) is thus handled
    // as 5, SQLITE_BUSY.
    int primary = code & 0xff;
    switch (primary) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
            throw DatabaseCannotWrite(sqlite3_errstr(primary), detail);
        case SQLITE_INTERRUPT:
            throw DatabaseUnavailable("the database did not answer in time");
        default:
            throw std::runtime_error(detail);
    }
}

}  // namespace

// A nonzero return makes SQLite abandon the running statement with SQLITE_INTERRUPT, which fail()
// turns into DatabaseUnavailable.
int SqliteConnection::pastDeadline(void* connection) {
    return Clock::now() > static_cast<SqliteConnection*>(connection)->deadline() ? 1 : 0;
}

SqliteConnection::SqliteConnection(const std::string& path) {
    // NOMUTEX leaves out SQLite's own locking of the handle: two threads must not use this
    // connection at once.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // A failed open can still leave a handle to release, and the destructor does not run when
        // the constructor throws.
        sqlite3_close(db_);
        throw std::runtime_error("cannot open the database " + path + ": " + message);
    }
    // A statement still running at its deadline is interrupted (checked every thousand steps).
    sqlite3_progress_handler(db_, 1000, &SqliteConnection::pastDeadline, this);
    query("PRAGMA journal_mode=WAL", {});
    query("PRAGMA synchronous=FULL", {});
    query("PRAGMA foreign_keys=ON", {});
}

SqliteConnection::~SqliteConnection() {
    sqlite3_close(db_);
}

std::vector<SqlRow> SqliteConnection::query(const std::string& sql,
                                            const std::vector<SqlValue>& parameters) {
    // Another board process on the same file holding the lock is waited for, until the
    // deadline.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline() - Clock::now());
    // Past the deadline this is 0, so a held lock fails at once.
    sqlite3_busy_timeout(db_, static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1 << 30)));
    sqlite3_stmt* raw = nullptr;
    std::string text = numberedForSqlite(sql);
    int prepared =
        sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &raw, nullptr);
    if (prepared != SQLITE_OK) fail(db_, prepared);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        int index = static_cast<int>(i + 1);
        const SqlValue& value = parameters[i];
        if (auto* number = std::get_if<std::int64_t>(&value)) {
            sqlite3_bind_int64(raw, index, *number);
        } else if (auto* real = std::get_if<double>(&value)) {
            sqlite3_bind_double(raw, index, *real);
        } else {
            const std::string& s = std::get<std::string>(value);
            // SQLITE_TRANSIENT has SQLite take its own copy of the text.
            sqlite3_bind_text(raw, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
    }
    std::vector<SqlRow> rows;
    for (;;) {
        int step = sqlite3_step(raw);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) fail(db_, step);
        SqlRow row;
        for (int column = 0; column < sqlite3_column_count(raw); ++column) {
            if (sqlite3_column_type(raw, column) == SQLITE_FLOAT) {
                row.push_back(shortestText(sqlite3_column_double(raw, column)));
            } else {
                // The text is fetched before its length, since the fetch may convert the value and
                // change its size. NULL comes out as an empty string.
                auto* cell = reinterpret_cast<const char*>(sqlite3_column_text(raw, column));
                row.emplace_back(cell ? cell : "",
                                 static_cast<std::size_t>(sqlite3_column_bytes(raw, column)));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void SqliteConnection::beginWriting() {
    // IMMEDIATE takes the write lock here; a plain BEGIN would put it off until the first write.
    query("BEGIN IMMEDIATE", {});
}

void SqliteConnection::commit() {
    query("COMMIT", {});
}

void SqliteConnection::rollback() noexcept {
    // SQLite may already have rolled back by itself after an error such as a full disk; autocommit
    // is then on again and nothing is left to end.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace board
