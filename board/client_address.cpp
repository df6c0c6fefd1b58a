/*
 * Brings network addresses into one spelling, so that equal addresses compare equal as text. One
 * function gives a key for a client, which for IPv6 covers a whole network; the other two give the
 * full address, from text or from the far end of a connected socket. All of them share the same
 * formatting helpers.
 */
#include "board/client_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace board {

namespace {

std::string ipv4Text(const in_addr& address) {
    char text[INET_ADDRSTRLEN];
    return inet_ntop(AF_INET, &address, text, sizeof text) ? text : "";
}

// An IPv4 address written as IPv6 is the IPv4 address.
std::string ipv6Text(const in6_addr& address) {
    // In the mapped form the IPv4 address is the last four of the sixteen bytes, hence the offset
    // of 12.
    if (IN6_IS_ADDR_V4MAPPED(&address)) {
        in_addr ipv4;
        std::memcpy(&ipv4, address.s6_addr + 12, sizeof ipv4);
        return ipv4Text(ipv4);
    }
    char text[INET6_ADDRSTRLEN];
    return inet_ntop(AF_INET6, &address, text, sizeof text) ? text : "";
}

std::string clientOfIpv6(const in6_addr& address) {
    if (IN6_IS_ADDR_V4MAPPED(&address)) return ipv6Text(address);
    in6_addr prefix = address;
    // Bytes 0 to 7 stay and 8 to 15 become zero, so addresses that differ only in the second half
    // share one key.
    std::fill(prefix.s6_addr + 8, prefix.s6_addr + 16, 0);
    std::string text = ipv6Text(prefix);
    return text.empty() ? "" : text + "/64";
}

}  // namespace

std::string clientOf(std::string_view numericAddress) {
    std::string text(numericAddress);
    in_addr ipv4;
    if (inet_pton(AF_INET, text.c_str(), &ipv4) == 1) return ipv4Text(ipv4);
    in6_addr ipv6;
    if (inet_pton(AF_INET6, text.c_str(), &ipv6) == 1) return clientOfIpv6(ipv6);
    // Text that is no address is its own key, unchanged.
    return text;
}

std::optional<std::string> canonicalAddress(std::string_view numericAddress) {
    std::string text(numericAddress);
    in_addr ipv4;
    if (inet_pton(AF_INET, text.c_str(), &ipv4) == 1) return ipv4Text(ipv4);
    in6_addr ipv6;
    if (inet_pton(AF_INET6, text.c_str(), &ipv6) == 1) return ipv6Text(ipv6);
    return std::nullopt;
}

std::optional<std::string> addressOfSocket(int socket) {
    // Large enough for either family; ss_family tells which one was filled in.
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        return std::nullopt;
    }
    if (peer.ss_family == AF_INET) {
        return ipv4Text(reinterpret_cast<const sockaddr_in&>(peer).sin_addr);
    }
    if (peer.ss_family == AF_INET6) {
        return ipv6Text(reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr);
    }
    return std::nullopt;
}

}  // namespace board
