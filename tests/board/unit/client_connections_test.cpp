/*
 * Checks the cap on connections that one client may hold open at once. admit hands back an
 * Admission or nothing, and the count falls when the Admission is destroyed, so the tests steer
 * the count by what they keep alive.
 */
#include "board/client_connections.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/client_address.h"

namespace board {
namespace {

TEST(ClientConnections, AdmitsSoManyFromOneClientAndMoreOnceOneCloses) {
    ClientConnections connections(2);
    std::vector<ClientConnections::Admission> open;
    open.push_back(*connections.admit("192.0.2.1"));
    open.push_back(*connections.admit("192.0.2.1"));
    EXPECT_FALSE(connections.admit("192.0.2.1"));
    // The Admission is a temporary that ends with this statement, so the next line finds none
    // open.
    EXPECT_TRUE(connections.admit("192.0.2.2")) << "another address has its own count";
    EXPECT_EQ(connections.openBy("192.0.2.2"), 0u) << "an admission that ends closes";
    open.pop_back();
    EXPECT_EQ(connections.openBy("192.0.2.1"), 1u);
    EXPECT_TRUE(connections.admit("192.0.2.1"));
}

TEST(ClientConnections, CountsTheAddressesOfOneSlash64AsOneClient) {
    ClientConnections connections(1);
    auto first = connections.admit(clientOf("2001:db8:1:2::1"));
    ASSERT_TRUE(first);
    EXPECT_FALSE(connections.admit(clientOf("2001:db8:1:2:aaaa:bbbb:cccc:dddd")));
    EXPECT_TRUE(connections.admit(clientOf("2001:db8:1:3::1")));
}

TEST(ClientConnections, ZeroLiftsTheCap) {
    ClientConnections connections(0);
    std::vector<ClientConnections::Admission> open;
    for (int i = 0; i < 1000; ++i) {
        auto admission = connections.admit("192.0.2.1");
        ASSERT_TRUE(admission) << i;
        // Kept, or each admission would end with its turn and never more than one would be open.
        open.push_back(std::move(*admission));
    }
}

}  // namespace
}  // namespace board
