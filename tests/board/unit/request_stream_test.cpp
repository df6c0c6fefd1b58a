/*
 * Drives a RequestStream over a real socket pair and checks when it reports a breach of its bounds
 * and what then reaches the far end. The tests that read send their bytes first, call
 * beginRequest() and then read, all on one thread, so what they send must fit in the socket's
 * buffer. Reading stops at a byte count or a failure, and breach() then tells a broken bound from
 * plain silence. The last test only writes, and asks whether the answer ends the connection.
 */
#include "board/request_stream.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace board {
namespace {

using namespace std::chrono_literals;
using Breach = RequestStream::Breach;

// A connection whose far end is the test's: what the test writes there, the stream reads.
class Connection {
  public:
    explicit Connection(const RequestBounds& bounds) {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0);
        // Built here and not in an initializer, hence the optional: ends_[0] holds no descriptor
        // until socketpair has filled it.
        stream_.emplace(ends_[0], bounds);
    }
    // Both descriptors belong to this class. They are closed before stream_ is destroyed, since
    // members go after the destructor's body.
    ~Connection() {
        close(ends_[0]);
        close(ends_[1]);
    }
    RequestStream& stream() { return *stream_; }

    void send(const std::string& text) {
        ASSERT_EQ(write(ends_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Reads as the HTTP library does (a byte at a time, then in pieces) until `size` bytes or a
    // failure; what it read.
    std::size_t readAll(std::size_t size) {
        std::size_t got = 0;
        char piece[4096];
        while (got < size) {
            // Asks for no more than is still missing, so bytes of a following request stay in the
            // socket.
            ssize_t n = stream_->read(piece, std::min(sizeof piece, size - got));
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }
    std::string received() {
        char text[4096];
        // MSG_DONTWAIT turns "nothing was sent" into an empty string; a blocking recv would hang
        // the test instead.
        ssize_t n = recv(ends_[1], text, sizeof text, MSG_DONTWAIT);
        return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : "";
    }

  private:
    int ends_[2];
    std::optional<RequestStream> stream_;
};

// Small enough for a test to overstep by one line or byte. Silence runs out after 200 ms, long
// before the 10 s of the whole request, so a quiet peer meets that limit first.
RequestBounds smallBounds() {
    RequestBounds bounds;
    bounds.headBytes = 1024;
    bounds.headerLines = 4;
    bounds.bodyBytes = 1000;
    bounds.whole = 10s;
    bounds.silence = 200ms;
    return bounds;
}

// With one header line and an empty value the head is 25 + 7 + 2 = 34 bytes: request line, header
// line, blank line.
std::string headWith(int lines, std::size_t valueBytes = 1) {
    std::string head = "POST /api/runs HTTP/1.1\r\n";
    for (int i = 0; i < lines; ++i)
        head += "X-" + std::to_string(i) + ": " + std::string(valueBytes, 'a') + "\r\n";
    return head + "\r\n";
}

TEST(RequestStream, HoldsARequestToItsHeadAndBody) {
    // The 1 KB rows fill up those 34 bytes: a value of 990 gives exactly 1024, one of 991 gives
    // 1025. A body may reach 1000 + 250 = 1250 bytes, not counting the 35 bytes of head before it.
    const struct {
        const char* what;
        std::string request;
        Breach breach;
    } cases[] = {
        {"as many header lines as allowed", headWith(4), Breach::None},
        {"one more", headWith(5), Breach::HeadTooLarge},
        {"a head of 1 KB", headWith(1, 1024 - headWith(1, 0).size()), Breach::None},
        {"a byte more", headWith(1, 1025 - headWith(1, 0).size()), Breach::HeadTooLarge},
        {"a header line without its end", "GET / HTTP/1.1\r\nX: " + std::string(2000, 'a'),
         Breach::HeadTooLarge},
        {"lines ended by a bare line feed count too", "GET / HTTP/1.1\r\n" + std::string(6, '\n'),
         Breach::HeadTooLarge},
        {"a body with a quarter more for its framing", headWith(1) + std::string(1250, 'a'),
         Breach::None},
        {"a byte more", headWith(1) + std::string(1251, 'a'), Breach::TooLarge},
    };
    for (const auto& row : cases) {
        Connection connection(smallBounds());
        connection.send(row.request);
        connection.stream().beginRequest();
        std::size_t read = connection.readAll(row.request.size());
        EXPECT_EQ(connection.stream().breach(), row.breach) << row.what;
        // How much was read before a breach is left open; only an accepted request must arrive
        // whole.
        if (row.breach == Breach::None) {
            EXPECT_EQ(read, row.request.size()) << row.what;
        }
    }
}

TEST(RequestStream, EachRequestOfAConnectionHasItsOwnBounds) {
    Connection connection(smallBounds());
    // Four header lines and 900 body bytes. If counts carried over, the second request would reach
    // 8 lines against 4 and 1800 bytes against 1250, so beginRequest() must start them afresh.
    std::string request = headWith(4) + std::string(900, 'a');
    for (int i = 0; i < 3; ++i) {
        connection.send(request);
        connection.stream().beginRequest();
        EXPECT_EQ(connection.readAll(request.size()), request.size()) << i;
        EXPECT_EQ(connection.stream().breach(), Breach::None) << i;
    }
}

TEST(RequestStream, ARequestStillComingAtItsDeadlineIsTooSlowAndSilenceIsNot) {
    RequestBounds bounds = smallBounds();
    // With no time allowed, the deadline has passed by the first read, whatever has already
    // arrived.
    bounds.whole = 0ms;
    Connection late(bounds);
    late.send("GET / HTTP/1.1\r\n");
    late.stream().beginRequest();
    late.readAll(100);
    EXPECT_EQ(late.stream().breach(), Breach::TooSlow);

    Connection silent(smallBounds());
    silent.send("GET / HTTP/1.1\r\n");
    silent.stream().beginRequest();
    // Only 16 of the 100 bytes exist; the next read gives up after the 200 ms of silence, which
    // leaves breach() at None.
    EXPECT_EQ(silent.readAll(100), 16u);
    EXPECT_EQ(silent.stream().breach(), Breach::None)
        << "a silence within the deadline is the library's to answer";
}

TEST(RequestStream, OnceBreachedDropsTheLibrarysAnswerForTheBoards) {
    Connection connection(smallBounds());
    connection.send(headWith(5));
    connection.stream().beginRequest();
    connection.readAll(1000);
    ASSERT_EQ(connection.stream().breach(), Breach::HeadTooLarge);
    // The write claims all 28 bytes, so its caller sees success, yet received() below finds only
    // what sendAnswer() sent.
    EXPECT_EQ(connection.stream().write("HTTP/1.1 400 Bad Request\r\n\r\n", 28), 28);
    EXPECT_TRUE(connection.stream().sendAnswer("HTTP/1.1 431 ...\r\n\r\n"));
    EXPECT_EQ(connection.received(), "HTTP/1.1 431 ...\r\n\r\n");
}

TEST(RequestStream, AnAnswerThatSaysConnectionCloseEndsTheConnection) {
    // A Connection header counts only in a head, whatever its case. After an interim 100 the next
    // head is examined too, while the last row's 19 bytes are a body, as its Content-Length says.
    const struct {
        std::vector<std::string> writes;
        bool ends;
    } cases[] = {
        {{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n", "{}"}, false},
        {{"HTTP/1.1 413 Payload Too Large\r\nConnection: close\r\n\r\n"}, true},
        {{"HTTP/1.1 400 Bad\r\nconnection: Close\r\n", "\r\n"}, true},  // the head in pieces
        {{"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 400 Bad\r\nConnection: close\r\n\r\n"}, true},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 19\r\n\r\n", "Connection: close\r\n"}, false},
    };
    for (const auto& row : cases) {
        Connection connection(smallBounds());
        connection.stream().beginRequest();
        for (const std::string& text : row.writes)
            connection.stream().write(text.data(), text.size());
        EXPECT_EQ(connection.stream().answerEndsConnection(), row.ends) << row.writes[0];
    }
}

}  // namespace
}  // namespace board
