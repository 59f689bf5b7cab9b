#pragma once
#include <string_view>

namespace velmo {

// Whether the text is one numeric IPv4 address in dotted-decimal form or one IPv6 address
// (RFC 4291 section 2.2 text, no brackets, an optional "%zone").
[[nodiscard]] bool isNumericAddress(std::string_view text) noexcept;

// Whether a numeric address reaches the public internet rather than this computer or the
// networks around it: false for unspecified, loopback, private (RFC 1918) and shared (RFC 6598),
// link-local, unique-local (RFC 4193), site-local, multicast and reserved addresses, the
// local-use NAT64 (64:ff9b:1::/48) and 6to4 (2002::/16) prefixes, for IPv4 addresses carried
// inside IPv6 (mapped, compatible, RFC 6052 NAT64) judged as themselves, and for any text that
// is not a numeric address.
[[nodiscard]] bool isPublicAddress(std::string_view numericAddress) noexcept;

// Whether a numeric address is one of this computer's own interfaces (a public address the
// machine holds reaches its listeners as loopback does), read from the interfaces at the call.
// An IPv4-mapped address counts as the IPv4 address it carries.
[[nodiscard]] bool isAddressOfThisComputer(std::string_view numericAddress) noexcept;

// Whether a numeric address is the one a server on this computer alone listens at: 127.0.0.1, or
// ::1 in any of its IPv6 spellings, without a zone.
[[nodiscard]] bool isLoopbackAddress(std::string_view numericAddress) noexcept;

}  // namespace velmo
