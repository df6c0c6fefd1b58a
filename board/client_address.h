#pragma once

#include <httplib.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace board {

// An IP address as one text whatever way it was written (IPv6 in its short form, an IPv4 address
// mapped into IPv6 as plain IPv4); nothing for anything that is no address.
std::optional<std::string> canonicalAddress(std::string_view text);

// Who sent a request, for the limits on each sender. Behind a reverse proxy every connection
// comes from the proxy; a proxy the board is told to trust (--trust-proxy) names the client it
// served as the last hop of X-Forwarded-For. Anyone else may write that header, so from anyone
// else it is ignored.
class ClientAddress {
  public:
    // `trustedProxies`: addresses, each as canonicalAddress takes it.
    explicit ClientAddress(const std::vector<std::string>& trustedProxies);

    // Whether connections from `peer` are a trusted proxy's, each carrying many clients.
    bool isTrustedProxy(const std::string& peer) const;
    // The sender of a request from `peer` with the X-Forwarded-For lines `forwardedFor`.
    std::string of(const std::string& peer, const std::vector<std::string>& forwardedFor) const;
    std::string of(const httplib::Request& request) const;

  private:
    std::vector<std::string> trusted_;
};

}  // namespace board
