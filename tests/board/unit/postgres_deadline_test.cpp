/*
 * Checks that a PostgresConnection gives up at its deadline, against a server that falls silent at
 * a chosen moment. StoppingServer runs on a thread of its own: serve polls the listener and one
 * client and gathers bytes in received_, and answer cuts whole messages from them and replies. The
 * test's thread learns through atomics how many connections came and whether one was closed.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "board/postgres_connection.h"

namespace board {
namespace {

using namespace std::chrono_literals;
using Clock = SqlConnection::Clock;

// The cast to unsigned char keeps a byte of 0x80 or more from being widened as a negative number,
// which would fill the higher bits. The bytes 00 00 01 04 give 260.
std::uint32_t bigEndian(const char* bytes) {
    auto byte = [&](int i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// Frames one message as the PostgreSQL protocol has it: a type byte, a big-endian length that
// counts itself but not the type, then the body. message('Z', "I") is Z, 00 00 00 05, I.
std::string message(char type, const std::string& body = "") {
    std::uint32_t length = static_cast<std::uint32_t>(body.size() + 4);
    std::string bytes(1, type);
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(length >> shift);
    return bytes + body;
}

// A stand-in PostgreSQL server on a socket in a folder of its own. It greets anyone as trusted
// and answers each statement with no rows, until it has given `answers` answers (the greeting
// the first); then it neither reads nor answers, as a stopped server, and only notes when the
// board closes the connection.
class StoppingServer {
  public:
    explicit StoppingServer(int answers) : answers_(answers) {
        folder_ = (std::filesystem::temp_directory_path() / "board-postgres-XXXXXX").string();
        if (!mkdtemp(folder_.data())) throw std::runtime_error("no temporary folder");
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // libpq takes a host that begins with a slash for a folder and looks in it for a socket of
        // this name, 5432 being its default port.
        std::string path = folder_ + "/.s.PGSQL.5432";
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 8) != 0) {
            throw std::runtime_error("cannot listen on " + path);
        }
        thread_ = std::thread([this] { serve(); });
    }
    ~StoppingServer() {
        // The thread polls listener_, so it is stopped and joined before the descriptor is closed;
        // an idle poll wakes after 20 ms to see the flag.
        stopping_ = true;
        thread_.join();
        close(listener_);
        std::filesystem::remove_all(folder_);
    }
    StoppingServer(const StoppingServer&) = delete;
    StoppingServer& operator=(const StoppingServer&) = delete;

    std::string url() const { return "postgresql:///board?host=" + folder_ + "&user=board"; }
    int connections() const { return connections_; }
    // Waits (a while at most) until the board has closed its connection.
    bool closedByTheBoard() const {
        for (int i = 0; i < 1000 && !closed_; ++i) std::this_thread::sleep_for(10ms);
        return closed_;
    }

  private:
    bool silent() const { return answered_ >= answers_; }

    void serve() {
        int client = -1;
        while (!stopping_) {
            // poll passes over a negative descriptor and sets its revents to 0, so having no
            // client needs no case of its own.
            pollfd watched[2] = {{listener_, POLLIN, 0}, {client, POLLRDHUP, 0}};
            // Once silent, POLLIN is no longer asked for: bytes left unread would wake poll at
            // once on each turn. POLLRDHUP still tells of a close behind them.
            if (client >= 0 && !silent()) watched[1].events |= POLLIN;
            if (poll(watched, 2, 20) <= 0) continue;
            if (watched[0].revents & POLLIN) {
                if (client >= 0) close(client);
                client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                ++connections_;
                greeted_ = false;
                received_.clear();
            }
            if (client < 0 || watched[1].revents == 0) continue;
            if (silent() || !(watched[1].revents & POLLIN)) {
                if (watched[1].revents & (POLLRDHUP | POLLHUP)) {
                    closed_ = true;
                    close(client);
                    client = -1;
                }
                continue;
            }
            char buffer[65536];
            ssize_t got = read(client, buffer, sizeof buffer);
            if (got <= 0) {
                closed_ = true;
                close(client);
                client = -1;
                continue;
            }
            received_.append(buffer, static_cast<std::size_t>(got));
            answer(client);
        }
        if (client >= 0) close(client);
    }

    // Answers every whole message received so far, up to the moment it falls silent.
    void answer(int client) {
        for (;;) {
            // Asked before each message, since one read may bring more of them than there are
            // answers left.
            if (silent()) return;
            // The first message of a connection has no type byte, so its header is the length
            // alone.
            std::size_t header = greeted_ ? 5 : 4;
            if (received_.size() < header) return;
            // Adds the type byte, which the length leaves out: a Sync of S, 00 00 00 04 is 4 + 5 -
            // 4 = 5 bytes long.
            std::size_t length = bigEndian(received_.data() + header - 4) + header - 4;
            if (received_.size() < length) return;
            char type = greeted_ ? received_[0] : '\0';
            received_.erase(0, length);
            std::string reply;
            if (!greeted_) {
                // Trusted at once: authenticated, of a version the board knows, ready for a
                // statement.
                std::string version = std::string("server_version") + '\0' + "15.0" + '\0';
                reply =
                    message('R', std::string(4, '\0')) + message('S', version) + message('Z', "I");
                greeted_ = true;
                ++answered_;
            } else if (type == 'P') {
                // Parse, Bind, Describe and Execute are replied to but not counted; the Sync that
                // ends a statement is, so a statement costs one answer however many messages it
                // takes.
                reply = message('1');
            } else if (type == 'B') {
                reply = message('2');
            } else if (type == 'D') {
                reply = message('n');
            } else if (type == 'E') {
                reply = message('C', std::string("SELECT 0") + '\0');
            } else if (type == 'S') {
                reply = message('Z', "I");
                ++answered_;
            }
            if (!reply.empty() && write(client, reply.data(), reply.size()) < 0) return;
        }
    }

    int answers_;
    std::string folder_;
    int listener_ = -1;
    std::thread thread_;
    std::atomic<bool> stopping_ = false;
    std::atomic<bool> closed_ = false;
    std::atomic<int> connections_ = 0;
    std::atomic<int> answered_ = 0;
    // Touched by the serving thread alone, as is received_, so neither is atomic.
    bool greeted_ = false;
    std::string received_;
};

TEST(PostgresDeadline, AStatementLeftUnansweredEndsAtItsDeadlineAndClosesTheConnection) {
    // The greeting, the connection's own setting and one statement.
    StoppingServer server(3);
    PostgresConnection connection(server.url());
    connection.setDeadline(Clock::now() + 10s);
    EXPECT_TRUE(connection.query("SELECT 1", {}).empty());
    connection.setDeadline(Clock::now() + 100ms);
    EXPECT_THROW(connection.query("SELECT 2", {}), DatabaseUnavailable);
    EXPECT_TRUE(server.closedByTheBoard());
    // A fresh deadline, so the failure below comes from the closed connection and not from time
    // run out.
    connection.setDeadline(Clock::now() + 10s);
    EXPECT_THROW(connection.query("SELECT 3", {}), DatabaseUnavailable)
        << "a connection given up is never opened again behind a transaction's back";
    EXPECT_EQ(server.connections(), 1);
}

TEST(PostgresDeadline, ConnectingToAServerThatNeverAnswersEndsAtTheDeadline) {
    StoppingServer server(0);
    PostgresConnection connection(server.url());
    connection.setDeadline(Clock::now() + 100ms);
    EXPECT_THROW(connection.query("SELECT 1", {}), DatabaseUnavailable);
    EXPECT_TRUE(server.closedByTheBoard());
}

TEST(PostgresDeadline, AStatementLongerThanTheSocketHoldsIsSentWhileTheServerReads) {
    // 4 MiB, at least 64 reads of the server's 64 KiB buffer.
    std::string run(4u << 20, 'k');
    {
        StoppingServer reading(4);
        PostgresConnection connection(reading.url());
        connection.setDeadline(Clock::now() + 10s);
        EXPECT_TRUE(connection.query("SELECT $1", {run}).empty());
        EXPECT_TRUE(connection.query("SELECT $1", {run}).empty()) << "and the next one too";
    }
    // Here the answers end before the statement, so its bytes are left unread and the sending
    // itself has to stop at the deadline.
    StoppingServer stopped(2);
    PostgresConnection connection(stopped.url());
    connection.setDeadline(Clock::now() + 200ms);
    EXPECT_THROW(connection.query("SELECT $1", {run}), DatabaseUnavailable);
    EXPECT_TRUE(stopped.closedByTheBoard());
}

}  // namespace
}  // namespace board
