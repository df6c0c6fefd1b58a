#include "board/board_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "board/board_api.h"
#include "board/client_address.h"

namespace board {

namespace {

using std::chrono::milliseconds;

const char* reasonOf(int status) {
    switch (status) {
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        default:
            return "Bad Request";
    }
}

// The board's own answer, in the API's error form, that ends the connection.
std::string closingAnswer(int status, const std::string& message, std::chrono::seconds retryAfter) {
    httplib::Response response;
    answerError(response, status, message);
    std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) + "\r\n";
    answer += "Content-Type: " + response.get_header_value("Content-Type") + "\r\n";
    answer += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    answer += "Access-Control-Allow-Origin: *\r\nConnection: close\r\n";
    if (retryAfter.count() > 0)
        answer += "Retry-After: " + std::to_string(retryAfter.count()) + "\r\n";
    return answer + "\r\n" + response.body;
}

std::string megabytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

}  // namespace

BoardServer::BoardServer(const RequestBounds& bounds, std::size_t connectionsPerClient,
                         const TrustedProxies& proxies)
    : bounds_(bounds), clients_(connectionsPerClient), proxies_(proxies) {}

int BoardServer::bindTo(const std::string& host, int port) {
    bool bound = port == 0 ? (port = bind_to_any_port(host)) > 0 : bind_to_port(host, port);
    if (!bound) return 0;
    // The library's queue of connections to accept holds five: a burst of clients beyond that
    // would wait seconds for the system to try their connections again.
    ::listen(svr_sock_, SOMAXCONN);
    return port;
}

bool BoardServer::process_and_close_socket(socket_t socket) {
    // The library's read time-out is the longest silence, reading a request or writing.
    RequestBounds bounds = bounds_;
    bounds.silence = std::chrono::duration_cast<milliseconds>(
        std::chrono::seconds(read_timeout_sec_) + std::chrono::microseconds(read_timeout_usec_));
    {
        RequestStream stream(socket, bounds);
        bool lingering = false;
        if (auto peer = addressOfSocket(socket)) {
            // A trusted proxy's connections each carry a client of their own: never capped.
            const bool proxy = proxies_.isProxy(*peer);
            auto admission = proxy ? std::nullopt : clients_.admit(clientOf(*peer));
            if (proxy || admission) {
                lingering = serve(stream);
            } else {
                stream.sendAnswer(closingAnswer(429, "too many connections from this address",
                                                std::chrono::seconds(keep_alive_timeout_sec_)));
            }
        }
        stream.finish(lingering);
    }
    close(socket);
    return true;
}

// The requests of one connection, one after another while the client keeps it open; whether
// the board ended it with an answer, perhaps before the request was all read.
bool BoardServer::serve(RequestStream& stream) {
    auto stopping = [this] { return svr_sock_ == INVALID_SOCKET; };
    milliseconds idle = std::chrono::seconds(keep_alive_timeout_sec_);
    for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
        if (!stream.awaitRequest(idle, stopping)) return false;
        stream.beginRequest();
        bool clientEnds = false;
        bool answered = process_request(stream, left == 1, clientEnds, nullptr);
        if (stream.breach() != RequestStream::Breach::None) {
            answerBreach(stream);
            return true;
        }
        if (!answered) return false;
        if (clientEnds || stream.answerEndsConnection()) return true;
    }
    return true;
}

void BoardServer::answerBreach(RequestStream& stream) const {
    using Breach = RequestStream::Breach;
    switch (stream.breach()) {
        case Breach::HeadTooLarge:
            stream.sendAnswer(closingAnswer(
                431,
                "the request's headers are larger than " + std::to_string(bounds_.headBytes >> 10) +
                    " KB or more than " + std::to_string(bounds_.headerLines) + " lines",
                {}));
            break;
        case Breach::TooLarge:
            stream.sendAnswer(
                closingAnswer(413, "the body is larger than " + megabytes(bounds_.bodyBytes), {}));
            break;
        case Breach::TooSlow:
            stream.sendAnswer(closingAnswer(
                408,
                "the request came too slowly: it took more than " +
                    std::to_string(std::chrono::ceil<std::chrono::seconds>(bounds_.whole).count()) +
                    " seconds",
                {}));
            break;
        case Breach::None:
            break;
    }
}

}  // namespace board
