#include "platform/net/ip_address.hpp"

#include <asio/ip/address.hpp>

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>

namespace velmo {
namespace {

std::optional<asio::ip::address> parsed(std::string_view text) noexcept {
    // Asio also reads forms inet_pton refuses for IPv4 ("1", "0x7f.1"); only the dotted quad and
    // IPv6 text count here, so such a form never slips past the checks below as something else.
    if (text.empty() || text.size() > 64) return std::nullopt;
    // Asio reads the text as a C string: whatever follows a NUL would go unread, so "::1\0junk"
    // would pass for "::1". IPv6 has several spellings of one address, so for it the parsed form
    // cannot be compared with the text; the text must simply be read whole.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    asio::error_code error;
    const asio::ip::address address = asio::ip::make_address(std::string(text), error);
    if (error) return std::nullopt;
    if (address.is_v4() && address.to_string() != text) return std::nullopt;
    return address;
}

bool isPublicV4(const asio::ip::address_v4::bytes_type& b) noexcept {
    const std::uint8_t a0 = b[0];
    const std::uint8_t a1 = b[1];
    if (a0 == 0) return false;                                // "this network" (RFC 791), unspecified
    if (a0 == 10) return false;                               // RFC 1918
    if (a0 == 100 && (a1 & 0xC0) == 64) return false;         // shared address space (RFC 6598)
    if (a0 == 127) return false;                              // loopback
    if (a0 == 169 && a1 == 254) return false;                 // link-local (RFC 3927)
    if (a0 == 172 && (a1 & 0xF0) == 16) return false;         // RFC 1918
    if (a0 == 192 && a1 == 168) return false;                 // RFC 1918
    if (a0 == 192 && a1 == 0 && b[2] == 0) return false;      // IETF protocol assignments (RFC 6890)
    if (a0 >= 224) return false;                              // multicast, reserved, broadcast
    return true;
}

bool isPublicV6(const asio::ip::address_v6::bytes_type& b) noexcept {
    const auto embeddedV4 = [&b] { return asio::ip::address_v4::bytes_type{b[12], b[13], b[14], b[15]}; };
    bool firstTenZero = true;
    for (int i = 0; i < 10; ++i) firstTenZero = firstTenZero && b[i] == 0;
    // ::ffff:a.b.c.d (mapped) and ::a.b.c.d (compatible, which also covers :: and ::1).
    if (firstTenZero && b[10] == 0xFF && b[11] == 0xFF) return isPublicV4(embeddedV4());
    if (firstTenZero && b[10] == 0 && b[11] == 0) return isPublicV4(embeddedV4());
    // 64:ff9b::/96 (RFC 6052): a NAT64 gateway forwards to the IPv4 address inside.
    constexpr std::array<std::uint8_t, 12> kNat64 = {0, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0};
    bool nat64 = true;
    for (std::size_t i = 0; i < kNat64.size(); ++i) nat64 = nat64 && b[i] == kNat64[i];
    if (nat64) return isPublicV4(embeddedV4());
    // 64:ff9b:1::/48 (RFC 8215) is NAT64 of the network's own choosing, and 6to4's 2002::/16
    // (RFC 3056) reaches whatever IPv4 address its relays are handed, this machine's among them.
    if (b[0] == 0 && b[1] == 0x64 && b[2] == 0xFF && b[3] == 0x9B && b[4] == 0 && b[5] == 1) return false;
    if (b[0] == 0x20 && b[1] == 0x02) return false;
    if ((b[0] & 0xFE) == 0xFC) return false;                  // unique-local fc00::/7
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return false;  // link-local fe80::/10
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0xC0) return false;  // site-local fec0::/10
    if (b[0] == 0xFF) return false;                           // multicast
    return true;
}

}  // namespace

bool isNumericAddress(std::string_view text) noexcept { return parsed(text).has_value(); }

bool isPublicAddress(std::string_view numericAddress) noexcept {
    const std::optional<asio::ip::address> address = parsed(numericAddress);
    if (!address) return false;
    if (address->is_v4()) return isPublicV4(address->to_v4().to_bytes());
    return isPublicV6(address->to_v6().to_bytes());
}

bool isAddressOfThisComputer(std::string_view numericAddress) noexcept {
    std::optional<asio::ip::address> address = parsed(numericAddress);
    if (!address) return false;
    if (address->is_v6() && address->to_v6().is_v4_mapped()) {
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address->to_v6());
    }
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) return false;
    bool found = false;
    for (const ifaddrs* entry = interfaces; entry != nullptr && !found; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr) continue;
        if (entry->ifa_addr->sa_family == AF_INET && address->is_v4()) {
            asio::ip::address_v4::bytes_type bytes{};
            std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, bytes.size());
            found = asio::ip::address_v4(bytes) == address->to_v4();
        } else if (entry->ifa_addr->sa_family == AF_INET6 && address->is_v6()) {
            asio::ip::address_v6::bytes_type bytes{};
            std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr, bytes.size());
            // The zone of a link-local address does not change the machine it names.
            found = asio::ip::address_v6(bytes).to_bytes() == address->to_v6().to_bytes();
        }
    }
    ::freeifaddrs(interfaces);
    return found;
}

bool isLoopbackAddress(std::string_view numericAddress) noexcept {
    const std::optional<asio::ip::address> address = parsed(numericAddress);
    if (!address) return false;
    if (address->is_v4()) return address->to_v4() == asio::ip::address_v4::loopback();
    return address->to_v6() == asio::ip::address_v6::loopback() && address->to_v6().scope_id() == 0;
}

}  // namespace velmo
