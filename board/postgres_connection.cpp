#include "board/postgres_connection.h"

#include <libpq-fe.h>

#include <charconv>
#include <memory>

namespace board {

namespace {

std::string asText(const SqlValue& value) {
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    char buffer[32];
    auto* integer = std::get_if<std::int64_t>(&value);
    auto [end, error] =
        integer ? std::to_chars(buffer, buffer + sizeof buffer, *integer)
                : std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value));
    return std::string(buffer, end);
}

// Connection failures and a server shutting down or starting: the server is away for now.
bool isServerAway(const PGresult* result, const PGconn* connection) {
    if (PQstatus(connection) != CONNECTION_OK) return true;
    // The server's own errors always carry a code; one without came from losing the server.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state) return true;
    std::string code = state;
    return code.starts_with("08") || code == "57P01" || code == "57P02" || code == "57P03";
}

}  // namespace

PostgresConnection::PostgresConnection(std::string url) : url_(std::move(url)) {
    connect();
}

PostgresConnection::~PostgresConnection() {
    PQfinish(connection_);
}

void PostgresConnection::connect() {
    PQfinish(connection_);
    // The URL may name every setting; a server that does not answer is given up after a while.
    const char* keys[] = {"dbname", "connect_timeout", nullptr};
    const char* values[] = {url_.c_str(), "5", nullptr};
    connection_ = PQconnectdbParams(keys, values, 1);
    if (PQstatus(connection_) != CONNECTION_OK) {
        std::string message = connection_ ? PQerrorMessage(connection_) : "out of memory";
        PQfinish(connection_);
        connection_ = nullptr;
        throw DatabaseUnavailable("cannot reach the PostgreSQL server: " + message);
    }
    // The server's notices ("already exists, skipping") are no news to the board's log.
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
}

std::vector<SqlRow> PostgresConnection::query(const std::string& sql,
                                              const std::vector<SqlValue>& parameters) {
    if (!connection_ || PQstatus(connection_) != CONNECTION_OK) connect();
    std::vector<std::string> texts;
    texts.reserve(parameters.size());
    for (const SqlValue& value : parameters) texts.push_back(asText(value));
    std::vector<const char*> pointers;
    for (const std::string& text : texts) pointers.push_back(text.c_str());
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(
        PQexecParams(connection_, sql.c_str(), static_cast<int>(pointers.size()), nullptr,
                     pointers.data(), nullptr, nullptr, 0),
        PQclear);
    ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string message = PQerrorMessage(connection_);
        if (isServerAway(result.get(), connection_)) {
            throw DatabaseUnavailable("the PostgreSQL server went away: " + message);
        }
        throw std::runtime_error("database: " + message);
    }
    std::vector<SqlRow> rows;
    for (int r = 0; r < PQntuples(result.get()); ++r) {
        SqlRow row;
        for (int c = 0; c < PQnfields(result.get()); ++c) {
            row.emplace_back(PQgetvalue(result.get(), r, c),
                             static_cast<std::size_t>(PQgetlength(result.get(), r, c)));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void PostgresConnection::beginWriting() {
    query("BEGIN", {});
}

void PostgresConnection::commit() {
    query("COMMIT", {});
}

void PostgresConnection::rollback() noexcept {
    if (connection_ && PQstatus(connection_) == CONNECTION_OK &&
        PQtransactionStatus(connection_) != PQTRANS_IDLE) {
        PQclear(PQexec(connection_, "ROLLBACK"));
    }
}

void PostgresConnection::lockSchema() {
    // Any number that no other program on the same database uses: the board's own.
    query("SELECT pg_advisory_xact_lock(582603)", {});
}

}  // namespace board
