#pragma once

#include <httplib.h>

#include <string>
#include <vector>

namespace board {

// The reverse proxies the board is told to trust (--trust-proxy). Behind one, every connection
// comes from the proxy, which names the client it served as the last hop of X-Forwarded-For.
// Anyone may write that header, so from anyone else it is ignored.
class TrustedProxies {
  public:
    // `addresses`: numeric addresses, as canonicalAddress takes them.
    explicit TrustedProxies(const std::vector<std::string>& addresses);

    // Whether `peer` (a numeric address) is a trusted proxy, whose connections carry many
    // clients.
    bool isProxy(const std::string& peer) const;
    // The address of the client that sent a request from `peer` with the X-Forwarded-For lines
    // `forwardedFor`: the proxy's last hop, or else the peer itself.
    std::string addressOf(const std::string& peer,
                          const std::vector<std::string>& forwardedFor) const;
    std::string addressOf(const httplib::Request& request) const;

  private:
    std::vector<std::string> addresses_;
};

}  // namespace board
