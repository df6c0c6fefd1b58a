#pragma once

#include <string>

#include "board/sql_connection.h"

struct sqlite3;

namespace board {

// The embedded database: one file, written with its journal so that a kill never leaves half
// a transaction. A full or failing disk, a read-only file and a lock held past the deadline
// throw DatabaseCannotWrite.
class SqliteConnection : public SqlConnection {
  public:
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    std::vector<SqlRow> query(const std::string& sql,
                              const std::vector<SqlValue>& parameters) override;
    void beginWriting() override;
    void commit() override;
    void rollback() noexcept override;
    void lockSchema() override {}  // the write lock taken by beginWriting already covers it

  private:
    static int pastDeadline(void* connection);

    sqlite3* db_ = nullptr;
};

}  // namespace board
