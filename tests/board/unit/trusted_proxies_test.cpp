#include "board/trusted_proxies.h"

#include <gtest/gtest.h>

namespace board {
namespace {

// Only the proxy the board trusts names the client; the client's own hops before the proxy's,
// and any header from anyone else, are what a client may forge.
TEST(TrustedProxies, TakeTheLastHopFromTheTrustedProxyAlone) {
    TrustedProxies proxies({"127.0.0.1", "2001:db8::7"});
    struct Case {
        const char* what;
        std::string peer;
        std::vector<std::string> forwardedFor;
        std::string sender;
    };
    const Case cases[] = {
        {"the proxy names its client", "127.0.0.1", {"198.51.100.4"}, "198.51.100.4"},
        {"a forged hop before the proxy's",
         "127.0.0.1",
         {"203.0.113.9, 198.51.100.4"},
         "198.51.100.4"},
        {"a forged line before the proxy's",
         "127.0.0.1",
         {"203.0.113.9", "198.51.100.4"},
         "198.51.100.4"},
        {"the proxy mapped into IPv6", "::ffff:127.0.0.1", {"198.51.100.4"}, "198.51.100.4"},
        {"an IPv6 proxy and client", "2001:db8::7", {"2001:DB8::1:2"}, "2001:db8::1:2"},
        {"the proxy without the header", "127.0.0.1", {}, "127.0.0.1"},
        {"the proxy naming no address", "127.0.0.1", {"198.51.100.4, unknown"}, "127.0.0.1"},
        {"a direct client's forgery", "192.0.2.8", {"198.51.100.4"}, "192.0.2.8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proxies.addressOf(c.peer, c.forwardedFor), c.sender) << c.what;
    EXPECT_TRUE(proxies.isProxy("127.0.0.1"));
    EXPECT_FALSE(proxies.isProxy("127.0.0.2"));
    EXPECT_EQ(TrustedProxies({}).addressOf("127.0.0.1", {"198.51.100.4"}), "127.0.0.1")
        << "no proxy trusted: the header is ignored";
}

}  // namespace
}  // namespace board
