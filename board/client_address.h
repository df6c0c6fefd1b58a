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

// An address as one text however it was written (IPv6 in its short form, an IPv4 address
// written as IPv6 as the IPv4 address), to tell one host from another; nothing for text that is
// no address.
std::optional<std::string> canonicalAddress(std::string_view numericAddress);

// The address, as canonicalAddress writes it, at the far end of a connected socket; nothing
// when the system cannot say (the client is already gone).
std::optional<std::string> addressOfSocket(int socket);

}  // namespace board
