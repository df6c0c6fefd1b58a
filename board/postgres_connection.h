#pragma once

#include <string>

#include "board/sql_connection.h"

struct pg_conn;

namespace board {

// A PostgreSQL server, for boards that share one database. A lost server makes every call
// throw DatabaseUnavailable; the next call connects again, so the board recovers by itself.
class PostgresConnection : public SqlConnection {
  public:
    explicit PostgresConnection(std::string url);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    std::vector<SqlRow> query(const std::string& sql,
                              const std::vector<SqlValue>& parameters) override;
    void beginWriting() override;
    void commit() override;
    void rollback() noexcept override;
    void lockSchema() override;

  private:
    void connect();

    std::string url_;
    pg_conn* connection_ = nullptr;
};

}  // namespace board
