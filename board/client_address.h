#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace board {

// The unit the board counts a client by: an IPv4 address, or an IPv6 address's /64 (the least a
// site is given, so one client cannot pass for many by changing the lower half). An IPv4
// address written as IPv6 (::ffff:a.b.c.d) counts as the IPv4 address.
//
// "192.0.2.7" -> "192.0.2.7"; "2001:db8:1:2:3:4:5:6" -> "2001:db8:1:2::/64". Text that is no
// address is its own unit.
std::string clientOf(std::string_view numericAddress);

// The unit of the client at the far end of a connected socket; nothing when the system cannot
// say (the client is already gone).
std::optional<std::string> clientOfSocket(int socket);

}  // namespace board
