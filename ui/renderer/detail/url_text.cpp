#include "ui/renderer/detail/url_text.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/text/utf8_text.hpp"
#include "platform/text/text_split.hpp"

namespace velmo::detail {
namespace {

bool urlIsASCIILetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool urlIsASCIIDigit(char c) { return c >= '0' && c <= '9'; }
bool urlIsASCIIHexDigit(char c) { return urlIsASCIIDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::vector<std::string_view> hostLabels(std::string_view host) { return splitText(host, '.'); }

// Browsers read a host whose last label is a number (decimal, or hexadecimal after "0x") as an
// IPv4 address in any of several spellings ("0x7f.1", "2130706433").
bool endsInNumber(std::string_view host) {
    auto labels = hostLabels(host);
    if (labels.size() > 1 && labels.back().empty()) labels.pop_back();
    const std::string_view last = labels.back();
    if (!last.empty() && std::all_of(last.begin(), last.end(), urlIsASCIIDigit)) return true;
    return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
           std::all_of(last.begin() + 2, last.end(), urlIsASCIIHexDigit);
}

bool isCanonicalIPv4(std::string_view host) {
    const auto labels = hostLabels(host);
    if (labels.size() != 4) return false;
    return std::all_of(labels.begin(), labels.end(), [](std::string_view label) {
        if (label.empty() || label.size() > 3 || !std::all_of(label.begin(), label.end(), urlIsASCIIDigit)) return false;
        if (label.size() > 1 && label[0] == '0') return false;
        return std::stoi(std::string(label)) <= 255;
    });
}

// The serialisation browsers show: eight lower-case hexadecimal pieces without leading zeros, the
// first longest run of two or more zero pieces written "::".
std::string canonicalIPv6(const in6_addr& address) {
    std::array<unsigned, 8> pieces{};
    for (std::size_t i = 0; i < 8; ++i) pieces[i] = address.s6_addr[2 * i] * 256u + address.s6_addr[2 * i + 1];
    std::size_t bestStart = 8, bestLength = 1;
    for (std::size_t i = 0; i < 8;) {
        std::size_t end = i;
        while (end < 8 && pieces[end] == 0) ++end;
        if (end - i > bestLength) bestStart = i, bestLength = end - i;
        i = end == i ? i + 1 : end;
    }
    std::string text;
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == bestStart) {
            text += i == 0 ? "::" : ":";
            i += bestLength - 1;
            continue;
        }
        char piece[8];
        std::snprintf(piece, sizeof piece, "%x", pieces[i]);
        text += piece;
        if (i != 7) text += ":";
    }
    return text;
}

bool isCanonicalIPLiteral(std::string_view host) {
    const std::string inner = asciiLowercased(host.substr(1, host.size() - 2));
    in6_addr address{};
    if (inet_pton(AF_INET6, inner.c_str(), &address) != 1) return false;  // also refuses IPvFuture
    return canonicalIPv6(address) == inner;
}

bool hasPortInRange(const Url& url) {
    const auto& port = url.components().port;
    if (!port) return true;
    const auto digits = std::string_view(*port).substr(std::min(port->find_first_not_of('0'), port->size()));
    return digits.size() < 5 || (digits.size() == 5 && digits <= "65535");
}

// WHATWG URL Standard, "IPv4 number parser": "0x" is hexadecimal, a leading "0" octal.
std::optional<std::uint64_t> whatwgIPv4Number(std::string_view part) {
    int radix = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        radix = 16;
        part.remove_prefix(2);
    } else if (part.size() >= 2 && part[0] == '0') {
        radix = 8;
        part.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (const char c : part) {
        const int digit = urlIsASCIIDigit(c) ? c - '0' : urlIsASCIIHexDigit(c) ? (c | 0x20) - 'a' + 10 : radix;
        if (digit >= radix) return std::nullopt;
        value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFull) return std::nullopt;  // too large for any part: the host fails
    }
    return value;
}

// WHATWG URL Standard, "IPv4 parser", for a host that ends in a number.
std::optional<std::uint32_t> whatwgIPv4(std::string_view host) {
    auto parts = hostLabels(host);
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;
    std::vector<std::uint64_t> numbers;
    for (const std::string_view part : parts) {
        const auto number = part.empty() ? std::nullopt : whatwgIPv4Number(part);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    const std::size_t lastBytes = 5 - numbers.size();
    if (numbers.back() >= (std::uint64_t{1} << (8 * lastBytes))) return std::nullopt;
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(address);
}

bool isLocalIPv4(std::uint32_t address) {
    static constexpr struct {
        std::uint32_t network;
        int prefix;
    } kLocalNetworks[] = {
        {0x00000000, 8},   // "this network", 0.0.0.0 included
        {0x0A000000, 8},   // private
        {0x64400000, 10},  // shared (carrier-grade NAT)
        {0x7F000000, 8},   // loopback
        {0xA9FE0000, 16},  // link-local
        {0xAC100000, 12},  // private
        {0xC0A80000, 16},  // private
        {0xE0000000, 4},   // multicast, which reaches the listeners of the machine's own network
        {0xFFFFFFFF, 32},  // broadcast
    };
    return std::any_of(std::begin(kLocalNetworks), std::end(kLocalNetworks), [address](const auto& range) {
        const std::uint32_t mask = ~std::uint32_t{0} << (32 - range.prefix);
        return (address & mask) == range.network;
    });
}

bool isLocalIPv6(const in6_addr& address) {
    const unsigned char* b = address.s6_addr;
    const auto zeros = [b](std::size_t from, std::size_t to) { return std::all_of(b + from, b + to, [](unsigned char x) { return x == 0; }); };
    const auto embeddedIPv4 = [b] {
        return static_cast<std::uint32_t>(b[12]) << 24 | static_cast<std::uint32_t>(b[13]) << 16 |
               static_cast<std::uint32_t>(b[14]) << 8 | b[15];
    };
    // Mapped (::ffff:a.b.c.d), compatible (::a.b.c.d, which takes in :: and ::1) and NAT64
    // (64:ff9b::a.b.c.d) addresses reach the IPv4 address they carry.
    const bool mapped = zeros(0, 10) && b[10] == 0xFF && b[11] == 0xFF;
    const bool nat64 = b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xFF && b[3] == 0x9B && zeros(4, 12);
    if (mapped || nat64 || zeros(0, 12)) return isLocalIPv4(embeddedIPv4());
    const bool linkOrSiteLocal = b[0] == 0xFE && (b[1] & 0x80) == 0x80;  // fe80::/10 and the old fec0::/10
    const bool uniqueLocal = (b[0] & 0xFE) == 0xFC;                      // fc00::/7
    const bool multicast = b[0] == 0xFF;
    // The local-use NAT64 prefix 64:ff9b:1::/48 and 6to4's 2002::/16 lead to IPv4 addresses that
    // the network's own gateways choose, this machine's among them.
    const bool localNat64 = b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xFF && b[3] == 0x9B && b[4] == 0x00 && b[5] == 0x01;
    const bool sixToFour = b[0] == 0x20 && b[1] == 0x02;
    return linkOrSiteLocal || uniqueLocal || multicast || localNat64 || sixToFour;
}

// Names the system's resolvers give this machine or its network: the host name, /etc/hosts'
// usual aliases of loopback, systemd-resolved's synthesised names, multicast DNS names and the
// container runtime's name of its host.
bool isLocalName(std::string_view host) {
    static constexpr std::string_view kLocalNames[] = {
        "localhost", "localhost.localdomain", "localhost6", "localhost6.localdomain6", "ip6-localhost",
        "ip6-loopback", "_gateway", "_outbound", "local", "host.docker.internal",
    };
    if (std::find(std::begin(kLocalNames), std::end(kLocalNames), host) != std::end(kLocalNames)) return true;
    if (host.ends_with(".localhost") || host.ends_with(".local")) return true;
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return false;
    const std::string own = asciiLowercased(name);
    return host == own || host == std::string_view(own).substr(0, own.find('.'));
}

}  // namespace

bool isLocalNetworkHost(std::string_view encodedHost) {
    const auto decoded = percentDecoded(encodedHost);
    std::string host = asciiLowercased(decoded ? std::string_view(*decoded) : encodedHost);
    if (host.starts_with('[')) {
        if (!host.ends_with(']')) return false;
        const std::string inner = host.substr(1, host.size() - 2);
        in6_addr address{};
        return inet_pton(AF_INET6, inner.c_str(), &address) == 1 && isLocalIPv6(address);
    }
    // The resolver takes "localhost.." and "127.0.0.1.." as their names without the dots.
    while (host.ends_with('.')) host.pop_back();
    if (host.empty()) return false;
    if (endsInNumber(host)) {
        const auto address = whatwgIPv4(host);
        return address && isLocalIPv4(*address);
    }
    return isLocalName(host);
}

std::string trimmedURLText(std::string_view text) {
    std::string cleaned;
    cleaned.reserve(text.size());
    for (const char c : text) {
        if (c != '\0' && c != '\t' && c != '\n' && c != '\r') cleaned.push_back(c);
    }
    // Scalars up to U+0020 are single bytes in UTF-8, so the ends are trimmed byte by byte.
    const auto isControlOrSpace = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    const auto first = std::find_if_not(cleaned.begin(), cleaned.end(), isControlOrSpace);
    const auto last = std::find_if_not(cleaned.rbegin(), std::make_reverse_iterator(first), isControlOrSpace).base();
    return std::string(first, last);
}

std::optional<std::string> urlScheme(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !urlIsASCIILetter(text[0])) return std::nullopt;
    const auto scheme = text.substr(0, colon);
    const bool wellFormed = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return urlIsASCIILetter(c) || urlIsASCIIDigit(c) || c == '+' || c == '-' || c == '.';
    });
    if (!wellFormed) return std::nullopt;
    return asciiLowercased(scheme);
}

std::optional<Url> plainHostURL(Url url) {
    const auto& encodedHost = url.percentEncodedHost();
    if (!encodedHost) return std::nullopt;
    std::optional<Url> continued;
    if (encodedHost->find('%') != std::string::npos) {
        const auto decoded = percentDecoded(*encodedHost);
        if (!decoded || decoded->empty()) return std::nullopt;
        UrlComponents components = url.components();
        components.host = *decoded;
        continued = Url::fromComponents(std::move(components));
        if (!continued) return std::nullopt;
    } else {
        continued = std::move(url);
    }
    const auto& host = continued->percentEncodedHost();
    if (!host || host->find('%') != std::string::npos) return std::nullopt;
    if (!std::all_of(host->begin(), host->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::nullopt;
    }
    if (host->starts_with("[")) {
        if (!isCanonicalIPLiteral(*host)) return std::nullopt;
    } else if (!host->empty() && endsInNumber(*host) && !isCanonicalIPv4(*host)) {
        return std::nullopt;
    }
    if (!hasPortInRange(*continued)) return std::nullopt;
    return continued;
}

}  // namespace velmo::detail
