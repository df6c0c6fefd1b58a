#pragma once

#include <httplib.h>

#include <cstddef>
#include <string>

#include "board/client_connections.h"
#include "board/request_stream.h"
#include "board/trusted_proxies.h"

namespace board {

// The HTTP server of the board, which faces strangers: each connection read through a
// RequestStream held to the request bounds, and at most so many connections from one client
// (an address, an IPv6 /64) at once; a client past that is answered 429 at once and closed, so
// that it never keeps a serving thread. A trusted proxy's connections carry many clients: they
// are not capped.
class BoardServer : public httplib::Server {
  public:
    BoardServer(const RequestBounds& bounds, std::size_t connectionsPerClient,
                const TrustedProxies& proxies);

    // Binds to host:port, port 0 taking a free one; the port bound, or 0 when it cannot bind.
    int bindTo(const std::string& host, int port);

  private:
    bool process_and_close_socket(socket_t socket) override;
    bool serve(RequestStream& stream);
    void answerBreach(RequestStream& stream) const;

    RequestBounds bounds_;
    ClientConnections clients_;
    const TrustedProxies& proxies_;
};

}  // namespace board
