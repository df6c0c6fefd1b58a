#include "board/request_stream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace board {

namespace {

using Clock = RequestStream::Clock;
using std::chrono::milliseconds;

// Waits until the socket can be read (POLLIN) or written (POLLOUT), for at most `wait`.
bool ready(int socket, short events, milliseconds wait) {
    pollfd watched{socket, events, 0};
    for (;;) {
        int got = poll(&watched, 1, static_cast<int>(std::max(wait, milliseconds(0)).count()));
        if (got < 0 && errno == EINTR) continue;
        return got > 0;
    }
}

milliseconds until(Clock::time_point deadline) {
    return std::chrono::ceil<milliseconds>(deadline - Clock::now());
}

void addressText(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

// An answer's head is short; one that is not is not looked into further.
constexpr std::size_t kLongestAnswerHead = 16u << 10;

}  // namespace

RequestStream::RequestStream(int socket, const RequestBounds& bounds)
    : socket_(socket), bounds_(bounds) {}

bool RequestStream::awaitRequest(milliseconds idle, const std::function<bool()>& stopping) {
    if (bufferStart_ < bufferEnd_) return true;
    // Short waits, so that a board that stops does not wait for its silent clients.
    constexpr milliseconds kLook(100);
    Clock::time_point deadline = Clock::now() + idle;
    while (!stopping()) {
        milliseconds left = until(deadline);
        if (left <= milliseconds(0)) return false;
        if (ready(socket_, POLLIN, std::min(left, kLook))) return true;
    }
    return false;
}

void RequestStream::beginRequest() {
    requestDeadline_ = Clock::now() + bounds_.whole;
    headBytes_ = 0;
    bodyBytes_ = 0;
    inHead_ = true;
    headLines_ = 0;
    lineBytes_ = 0;
    lineStartsWithReturn_ = false;
    answering_ = false;
    answerHead_.clear();
    answerHeadRead_ = false;
    answerEndsConnection_ = false;
}

bool RequestStream::is_readable() const {
    return bufferStart_ < bufferEnd_ || ready(socket_, POLLIN, bounds_.silence);
}

bool RequestStream::is_writable() const {
    return ready(socket_, POLLOUT, bounds_.silence);
}

ssize_t RequestStream::read(char* ptr, size_t size) {
    if (breach_ != Breach::None) return -1;
    if (bufferStart_ == bufferEnd_ && !fill()) return -1;
    std::size_t taken = std::min(size, bufferEnd_ - bufferStart_);
    if (!take(buffer_.data() + bufferStart_, taken)) return -1;
    std::memcpy(ptr, buffer_.data() + bufferStart_, taken);
    bufferStart_ += taken;
    return static_cast<ssize_t>(taken);
}

// Reads what the client has sent, waiting for it at most the silence allowed and never past
// the request's deadline.
bool RequestStream::fill() {
    for (;;) {
        milliseconds left = until(requestDeadline_);
        if (left <= milliseconds(0)) {
            breach_ = Breach::TooSlow;
            return false;
        }
        if (!ready(socket_, POLLIN, std::min(left, bounds_.silence))) {
            if (until(requestDeadline_) <= milliseconds(0)) breach_ = Breach::TooSlow;
            return false;
        }
        ssize_t got = recv(socket_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (got <= 0) return false;
        bufferStart_ = 0;
        bufferEnd_ = static_cast<std::size_t>(got);
        return true;
    }
}

// Counts bytes handed to the library against the bounds: the head line by line until its
// blank line, then the body.
bool RequestStream::take(const char* data, std::size_t size) {
    std::size_t i = 0;
    for (; inHead_ && i < size; ++i) {
        ++headBytes_;
        if (lineBytes_++ == 0) lineStartsWithReturn_ = data[i] == '\r';
        if (data[i] != '\n') continue;
        bool blank = lineBytes_ == 2 && lineStartsWithReturn_;
        lineBytes_ = 0;
        if (blank && headLines_ > 0) {
            inHead_ = false;
        } else {
            ++headLines_;
        }
    }
    bodyBytes_ += size - i;
    if (headBytes_ > bounds_.headBytes || headLines_ > bounds_.headerLines + 1) {
        breach_ = Breach::HeadTooLarge;
    } else if (bodyBytes_ > bounds_.bodyBytes + bounds_.bodyBytes / 4) {
        breach_ = Breach::TooLarge;
    }
    return breach_ == Breach::None;
}

ssize_t RequestStream::write(const char* ptr, size_t size) {
    if (breach_ != Breach::None) return static_cast<ssize_t>(size);
    readAnswerHead(ptr, size);
    return sendAll(ptr, size) ? static_cast<ssize_t>(size) : -1;
}

bool RequestStream::sendAnswer(const std::string& answer) {
    return sendAll(answer.data(), answer.size());
}

// The head of the answer (past any "100 Continue"), for whether it ends the connection.
void RequestStream::readAnswerHead(const char* data, std::size_t size) {
    if (answerHeadRead_) return;
    answerHead_.append(data, std::min(size, kLongestAnswerHead));
    for (;;) {
        std::size_t end = answerHead_.find("\r\n\r\n");
        if (end == std::string::npos) {
            answerHeadRead_ = answerHead_.size() > kLongestAnswerHead;
            return;
        }
        std::string_view head(answerHead_.data(), end + 2);
        if (!head.starts_with("HTTP/1.1 1")) {
            answerEndsConnection_ = containsIgnoringCase(head, "\r\nConnection: close\r\n");
            answerHeadRead_ = true;
            return;
        }
        answerHead_.erase(0, end + 4);
    }
}

// Sends all of `data`, waiting at most the silence allowed for the client to take more and
// never past the answer's deadline.
bool RequestStream::sendAll(const char* data, std::size_t size) {
    if (!answering_) {
        answering_ = true;
        answerDeadline_ = Clock::now() + bounds_.whole;
    }
    while (size > 0) {
        milliseconds left = until(answerDeadline_);
        if (left <= milliseconds(0) || !ready(socket_, POLLOUT, std::min(left, bounds_.silence))) {
            return false;
        }
        ssize_t sent = send(socket_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

void RequestStream::finish(bool linger) {
    shutdown(socket_, SHUT_WR);
    // No more than a request may be, and for a lingering close no longer than the silence
    // allowed: a client that keeps sending past that has its connection reset, after the
    // answer.
    std::size_t most = bounds_.headBytes + bounds_.bodyBytes + bounds_.bodyBytes / 4;
    Clock::time_point end = Clock::now() + (linger ? bounds_.silence : milliseconds(0));
    for (std::size_t drained = 0; drained < most;) {
        if (!ready(socket_, POLLIN, until(end))) break;
        ssize_t got = recv(socket_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        drained += static_cast<std::size_t>(got);
    }
}

void RequestStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        addressText(address, length, ip, port);
    }
}

void RequestStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        addressText(address, length, ip, port);
    }
}

}  // namespace board
