#pragma once

#include <string>

#include "board/sql_connection.h"

struct pg_conn;

namespace board {

// A PostgreSQL server, for boards that share one database. It connects at its first statement;
// connecting and every statement end at the deadline, however the server behaves (stopped, cut
// off, lost), with DatabaseUnavailable. A connection that failed so is closed and stays closed:
// the store opens another, so the board recovers by itself.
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
    void sendAll();
    // Waits until the server's socket is ready for `events` and returns those that are; past
    // the deadline the connection is given up.
    short awaitSocket(short events);
    [[noreturn]] void giveUp(const std::string& why);
    std::string serverSays() const;  // ": " and libpq's last words, if it has any
    void close() noexcept;

    std::string url_;
    pg_conn* connection_ = nullptr;
    bool givenUp_ = false;
};

}  // namespace board
