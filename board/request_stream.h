#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace board {

// What one request may take as it comes in, whatever a client sends.
struct RequestBounds {
    // The request line and its headers.
    std::size_t headBytes = 32u << 10;
    std::size_t headerLines = 100;
    // The body; a chunked body's framing may add a quarter to it.
    std::size_t bodyBytes = 0;
    // From the request's first byte to its last, and from its answer's first byte to its last.
    std::chrono::milliseconds whole{};
    // The longest silence while a request comes in, or while its answer cannot be sent.
    std::chrono::milliseconds silence{};
};

// One connection's socket as the HTTP library reads and writes it, held to RequestBounds.
//
// A request past a bound reads as a broken connection (the library gives up on it) and is
// marked with its breach, for the board to answer itself: while a breach stands, what the
// library writes is dropped. The stream also reads the head of each answer written, so that an
// answer saying "Connection: close" does end the connection.
class RequestStream : public httplib::Stream {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Breach { None, HeadTooLarge, TooLarge, TooSlow };

    RequestStream(int socket, const RequestBounds& bounds);

    // Waits up to `idle` for the next request's first byte, looking at `stopping` now and then;
    // false when none came, the client went away or the board stops.
    bool awaitRequest(std::chrono::milliseconds idle, const std::function<bool()>& stopping);
    // The first byte is here: the request's bounds start.
    void beginRequest();

    Breach breach() const { return breach_; }
    bool answerEndsConnection() const { return answerEndsConnection_; }
    // Sends the board's own answer, whatever the library wrote; false when the client does not
    // take it in time.
    bool sendAnswer(const std::string& answer);
    // Ends the sending half, and takes in what the client has already sent, so that closing
    // does not reset the connection under the answer; lingering, also what it goes on sending
    // for a while (the rest of a body refused before it was read), until it closes its half.
    void finish(bool linger);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

  private:
    bool fill();
    bool take(const char* data, std::size_t size);
    void readAnswerHead(const char* data, std::size_t size);
    bool sendAll(const char* data, std::size_t size);

    int socket_;
    RequestBounds bounds_;
    std::array<char, 16384> buffer_{};
    std::size_t bufferStart_ = 0;
    std::size_t bufferEnd_ = 0;

    // The request coming in.
    Clock::time_point requestDeadline_;
    std::size_t headBytes_ = 0;
    std::size_t bodyBytes_ = 0;
    bool inHead_ = true;
    std::size_t headLines_ = 0;
    std::size_t lineBytes_ = 0;
    bool lineStartsWithReturn_ = false;
    Breach breach_ = Breach::None;

    // Its answer going out.
    bool answering_ = false;
    Clock::time_point answerDeadline_;
    std::string answerHead_;
    bool answerHeadRead_ = false;
    bool answerEndsConnection_ = false;
};

}  // namespace board
