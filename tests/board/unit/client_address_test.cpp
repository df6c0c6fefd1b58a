/*
 * Checks how a client's address is turned into text, with no server of the board running. clientOf
 * is tried on the form by which clients are counted, canonicalAddress on the one spelling of an
 * address, and both take plain text from a table. addressOfSocket needs a real connection, so its
 * test opens a listener, a client and the accepted end on the loopback interface within one
 * process.
 */
#include "board/client_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace board {
namespace {

TEST(ClientAddress, CountsAnIpv4AddressAloneAndAnIpv6AddressByItsSlash64) {
    const struct {
        const char* address;
        const char* client;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"192.0.2.8", "192.0.2.8"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"2001:0DB8:0001:0002:0000:0000:0000:0009", "2001:db8:1:2::/64"},  // however written
        {"::ffff:192.0.2.7", "192.0.2.7"},  // IPv4 written as IPv6 is the IPv4 address
        {"::1", "::/64"},
        {"", ""},
        {"not an address", "not an address"},
    };
    for (const auto& row : cases) EXPECT_EQ(clientOf(row.address), row.client) << row.address;
}

// One host, one text: the form a trusted proxy's address is compared in.
TEST(ClientAddress, AnAddressIsWrittenOneWay) {
    // std::nullopt marks text that is no address: 256 does not fit an octet, and a trailing space
    // is not trimmed away.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"192.0.2.1", "192.0.2.1"},
        {"::ffff:192.0.2.1", "192.0.2.1"},
        {"2001:DB8:0:0:0:0:0:1", "2001:db8::1"},
        {"::1", "::1"},
        {"192.0.2.256", std::nullopt},
        {"192.0.2.1 ", std::nullopt},
        {"unknown", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, canonical] : cases)
        EXPECT_EQ(canonicalAddress(text), canonical) << text;
}

TEST(ClientAddress, OfASocketIsTheAddressAtItsFarEnd) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at zero, so the kernel picks a free one and getsockname below must read it
    // back before the client can connect.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    int client = socket(AF_INET, SOCK_STREAM, 0);
    // The listen queue completes the connection, so connect returns before accept is called and
    // one thread can play both ends.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), length), 0);
    int served = accept(listener, nullptr, nullptr);
    EXPECT_EQ(addressOfSocket(served), "127.0.0.1");
    EXPECT_EQ(addressOfSocket(listener), std::nullopt) << "a listening socket has no client";
    close(served);
    close(client);
    close(listener);
}

}  // namespace
}  // namespace board
