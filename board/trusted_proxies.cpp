#include "board/trusted_proxies.h"

#include <algorithm>
#include <string_view>

#include "board/client_address.h"

namespace board {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

}  // namespace

TrustedProxies::TrustedProxies(const std::vector<std::string>& addresses) {
    for (const std::string& address : addresses) {
        if (auto canonical = canonicalAddress(address)) addresses_.push_back(*canonical);
    }
}

bool TrustedProxies::isProxy(const std::string& peer) const {
    auto address = canonicalAddress(peer);
    return address && std::find(addresses_.begin(), addresses_.end(), *address) != addresses_.end();
}

std::string TrustedProxies::addressOf(const std::string& peer,
                                      const std::vector<std::string>& forwardedFor) const {
    const std::string sender = canonicalAddress(peer).value_or(peer);
    if (forwardedFor.empty() || !isProxy(peer)) return sender;
    // The last hop is the one the proxy itself added; those before it came from the client.
    std::string_view hops = forwardedFor.back();
    auto comma = hops.rfind(',');
    auto client =
        canonicalAddress(trimmed(comma == std::string_view::npos ? hops : hops.substr(comma + 1)));
    // A proxy that names no address is the sender itself, as it would be without the header.
    return client.value_or(sender);
}

std::string TrustedProxies::addressOf(const httplib::Request& request) const {
    std::vector<std::string> forwardedFor;
    const std::size_t lines = request.get_header_value_count("X-Forwarded-For");
    for (std::size_t i = 0; i < lines; ++i) {
        forwardedFor.push_back(request.get_header_value("X-Forwarded-For", i));
    }
    return addressOf(request.remote_addr, forwardedFor);
}

}  // namespace board
