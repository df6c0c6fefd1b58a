#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace board {

// A value bound to a statement's parameter: SQL text never carries outside input.
using SqlValue = std::variant<std::int64_t, double, std::string>;

// One row of an answer, every column as text (numbers in their shortest exact form).
using SqlRow = std::vector<std::string>;

// The database is out of reach (not started, restarted, stopped, the network) or did not answer
// in time: the board answers 503 and tries again on the next request.
struct DatabaseUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The database answers but takes no writes now: its disk is full or failing, it is read-only,
// or another program holds its lock.
struct DatabaseCannotWrite : DatabaseUnavailable {
    // `cause` is a fixed text fit for anyone to read ("the disk is full"); `detail`, the
    // database's own words for the board's log, may name its files and hosts.
    DatabaseCannotWrite(std::string cause, const std::string& detail)
        : DatabaseUnavailable(detail), cause(std::move(cause)) {}
    std::string cause;
};

// One connection to the board's database. Statements use $1, $2, ... for their parameters on
// every database, so that the board's SQL is one text for all of them.
class SqlConnection {
  public:
    using Clock = std::chrono::steady_clock;

    virtual ~SqlConnection() = default;
    virtual std::vector<SqlRow> query(const std::string& sql,
                                      const std::vector<SqlValue>& parameters = {}) = 0;
    // Starts a transaction that holds the database's write lock from its first statement, so
    // that two board processes migrating or storing at once follow one another.
    virtual void beginWriting() = 0;
    virtual void commit() = 0;
    // Ends the transaction under way, if any, without its changes; never waits on a database
    // that does not answer.
    virtual void rollback() noexcept = 0;
    // A lock on the schema held until the end of the transaction (several boards may start at
    // once on one database).
    virtual void lockSchema() = 0;

    // Every statement from now on has its answer by `deadline`, waits for locks included, or
    // throws DatabaseUnavailable; a connection whose statement ran past it is not used again.
    void setDeadline(Clock::time_point deadline) { deadline_ = deadline; }

  protected:
    Clock::time_point deadline() const { return deadline_; }

  private:
    Clock::time_point deadline_ = Clock::now() + std::chrono::seconds(10);
};

}  // namespace board
