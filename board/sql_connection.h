#pragma once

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

// The database is out of reach (not started, restarted, the network): the board answers 503
// and tries again on the next request.
struct DatabaseUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One connection to the board's database. Statements use $1, $2, ... for their parameters on
// every database, so that the board's SQL is one text for all of them.
class SqlConnection {
  public:
    virtual ~SqlConnection() = default;
    virtual std::vector<SqlRow> query(const std::string& sql,
                                      const std::vector<SqlValue>& parameters = {}) = 0;
    // Starts a transaction that holds the database's write lock from its first statement, so
    // that two board processes migrating or storing at once follow one another.
    virtual void beginWriting() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    // A lock on the schema held until the end of the transaction (several boards may start at
    // once on one database).
    virtual void lockSchema() = 0;
};

}  // namespace board
