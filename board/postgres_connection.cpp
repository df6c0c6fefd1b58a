#include "board/postgres_connection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <memory>
#include <optional>

namespace board {

namespace {

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

std::string asText(const SqlValue& value) {
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    char buffer[32];
    auto* integer = std::get_if<std::int64_t>(&value);
    auto [end, error] =
        integer ? std::to_chars(buffer, buffer + sizeof buffer, *integer)
                : std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value));
    return std::string(buffer, end);
}

std::string withoutTrailingSpace(std::string text) {
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return text;
}

// Connection failures, a server shutting down or starting, a statement the server cancelled:
// the server is away for now.
bool isServerAway(const PGresult* result, const PGconn* connection) {
    if (PQstatus(connection) != CONNECTION_OK) return true;
    // The server's own errors always carry a code; one without came from losing the server.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state) return true;
    std::string code = state;
    return code.starts_with("08") || code == "57014" || code == "57P01" || code == "57P02" ||
           code == "57P03";
}

// A server that answers but cannot store, in fixed words: its own may name its files.
std::optional<std::string> cannotWriteCause(const std::string& code) {
    if (code == "53100") return "the server's disk is full";
    if (code.starts_with("53")) return "the server is out of resources";
    if (code == "25006") return "the server is read-only";
    if (code == "58030") return "the server's disk failed";
    return std::nullopt;
}

}  // namespace

PostgresConnection::PostgresConnection(std::string url) : url_(std::move(url)) {}

PostgresConnection::~PostgresConnection() {
    close();
}

void PostgresConnection::close() noexcept {
    PQfinish(connection_);
    connection_ = nullptr;
}

void PostgresConnection::giveUp(const std::string& why) {
    close();
    givenUp_ = true;
    throw DatabaseUnavailable(why);
}

std::string PostgresConnection::serverSays() const {
    if (!connection_ || !*PQerrorMessage(connection_)) return "";
    return ": " + withoutTrailingSpace(PQerrorMessage(connection_));
}

short PostgresConnection::awaitSocket(short events) {
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline() - Clock::now()).count();
        if (left <= 0) {
            // Closed rather than cancelled: this library's cancel waits for the server, which
            // may be the one not answering. The server gives up the statement by itself once it
            // sees the connection gone (client_connection_check_interval).
            giveUp("the PostgreSQL server did not answer in time");
        }
        pollfd socket{PQsocket(connection_), events, 0};
        if (socket.fd < 0) giveUp("the PostgreSQL server went away" + serverSays());
        int ready = poll(&socket, 1, static_cast<int>(std::min<std::int64_t>(left, INT_MAX)));
        if (ready > 0) return socket.revents;
        if (ready < 0 && errno != EINTR) giveUp("cannot wait for the PostgreSQL server");
    }
}

void PostgresConnection::connect() {
    // The URL may name every setting.
    const char* keys[] = {"dbname", nullptr};
    const char* values[] = {url_.c_str(), nullptr};
    connection_ = PQconnectStartParams(keys, values, 1);
    if (!connection_ || PQstatus(connection_) == CONNECTION_BAD) {
        giveUp("cannot reach the PostgreSQL server" + serverSays());
    }
    for (PostgresPollingStatusType state = PGRES_POLLING_WRITING; state != PGRES_POLLING_OK;
         state = PQconnectPoll(connection_)) {
        if (state == PGRES_POLLING_FAILED)
            giveUp("cannot reach the PostgreSQL server" + serverSays());
        awaitSocket(state == PGRES_POLLING_READING ? POLLIN : POLLOUT);
    }
    if (PQsetnonblocking(connection_, 1) != 0)
        giveUp("cannot talk to the PostgreSQL server" + serverSays());
    // The server's notices ("already exists, skipping") are no news to the board's log.
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
    // A statement whose board stopped waiting is given up by the server as soon as it sees the
    // connection closed, rather than finished for no one (servers from version 14 on).
    if (PQserverVersion(connection_) >= 140000) {
        query("SET client_connection_check_interval = 1000", {});
    }
}

void PostgresConnection::sendAll() {
    for (;;) {
        int unsent = PQflush(connection_);
        if (unsent == 0) return;
        if (unsent < 0) giveUp("cannot send to the PostgreSQL server" + serverSays());
        // A server that is sending may have to be read from before it reads more.
        if ((awaitSocket(POLLIN | POLLOUT) & POLLIN) && !PQconsumeInput(connection_)) {
            giveUp("the PostgreSQL server went away" + serverSays());
        }
    }
}

std::vector<SqlRow> PostgresConnection::query(const std::string& sql,
                                              const std::vector<SqlValue>& parameters) {
    if (givenUp_) throw DatabaseUnavailable("the connection to the PostgreSQL server is closed");
    if (!connection_) connect();
    std::vector<std::string> texts;
    texts.reserve(parameters.size());
    for (const SqlValue& value : parameters) texts.push_back(asText(value));
    std::vector<const char*> pointers;
    for (const std::string& text : texts) pointers.push_back(text.c_str());
    if (!PQsendQueryParams(connection_, sql.c_str(), static_cast<int>(pointers.size()), nullptr,
                           pointers.data(), nullptr, nullptr, 0)) {
        giveUp("cannot send to the PostgreSQL server" + serverSays());
    }
    sendAll();
    // One statement has one result; it is read as it comes, never waited for past the deadline.
    Result result(nullptr, PQclear);
    for (;;) {
        while (PQisBusy(connection_)) {
            awaitSocket(POLLIN);
            if (!PQconsumeInput(connection_))
                giveUp("the PostgreSQL server went away" + serverSays());
        }
        PGresult* next = PQgetResult(connection_);
        if (!next) break;
        if (result) {
            PQclear(next);
        } else {
            result.reset(next);
        }
    }
    ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        if (isServerAway(result.get(), connection_))
            giveUp("the PostgreSQL server went away" + serverSays());
        std::string message = withoutTrailingSpace(PQresultErrorMessage(result.get()));
        if (auto cause = cannotWriteCause(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE))) {
            throw DatabaseCannotWrite(*cause, "database: " + message);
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
    // Closing undoes the transaction on the server without waiting for it to answer a ROLLBACK.
    if (connection_ && PQtransactionStatus(connection_) != PQTRANS_IDLE) {
        close();
        givenUp_ = true;
    }
}

void PostgresConnection::lockSchema() {
    // Any number that no other program on the same database uses: the board's own.
    query("SELECT pg_advisory_xact_lock(582603)", {});
}

}  // namespace board
