#include "board/client_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>

namespace board {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

}  // namespace

std::optional<std::string> canonicalAddress(std::string_view text) {
    const std::string address(text);
    std::array<unsigned char, 16> bytes{};
    std::array<char, INET6_ADDRSTRLEN> written{};
    if (inet_pton(AF_INET, address.c_str(), bytes.data()) == 1) {
        return inet_ntop(AF_INET, bytes.data(), written.data(), written.size());
    }
    if (inet_pton(AF_INET6, address.c_str(), bytes.data()) != 1) return std::nullopt;
    constexpr std::array<unsigned char, 12> kMappedIpv4{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(kMappedIpv4.begin(), kMappedIpv4.end(), bytes.begin())) {
        return inet_ntop(AF_INET, bytes.data() + kMappedIpv4.size(), written.data(),
                         written.size());
    }
    return inet_ntop(AF_INET6, bytes.data(), written.data(), written.size());
}

ClientAddress::ClientAddress(const std::vector<std::string>& trustedProxies) {
    for (const std::string& proxy : trustedProxies) {
        if (auto address = canonicalAddress(proxy)) trusted_.push_back(*address);
    }
}

bool ClientAddress::isTrustedProxy(const std::string& peer) const {
    auto address = canonicalAddress(peer);
    return address && std::find(trusted_.begin(), trusted_.end(), *address) != trusted_.end();
}

std::string ClientAddress::of(const std::string& peer,
                              const std::vector<std::string>& forwardedFor) const {
    const std::string sender = canonicalAddress(peer).value_or(peer);
    if (forwardedFor.empty() || !isTrustedProxy(peer)) return sender;
    // The last hop is the one the proxy itself added; those before it came from the client.
    std::string_view hops = forwardedFor.back();
    auto comma = hops.rfind(',');
    auto client =
        canonicalAddress(trimmed(comma == std::string_view::npos ? hops : hops.substr(comma + 1)));
    // A proxy that names no address is the sender itself, as it would be without the header.
    return client.value_or(sender);
}

std::string ClientAddress::of(const httplib::Request& request) const {
    std::vector<std::string> forwardedFor;
    const std::size_t lines = request.get_header_value_count("X-Forwarded-For");
    for (std::size_t i = 0; i < lines; ++i) {
        forwardedFor.push_back(request.get_header_value("X-Forwarded-For", i));
    }
    return of(request.remote_addr, forwardedFor);
}

}  // namespace board
