#include "platform/url/url.hpp"

#include "platform/text/utf8_text.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace velmo {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool urlIsDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return urlIsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int hexValue(char c) {
    if (urlIsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// RFC 3986 section 2: the character classes every component is built from.
bool isUnreserved(char c) { return isAlpha(c) || urlIsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelim(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }

bool isUserInfoChar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; }
bool isRegNameChar(char c) { return isUnreserved(c) || isSubDelim(c); }
bool isPathChar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@' || c == '/'; }
bool isQueryChar(char c) { return isPathChar(c) || c == '?'; }  // the fragment uses the same set

// Text made only of allowed characters and well-formed "%XX" escapes.
bool isEncodedText(std::string_view text, bool (*allowed)(char)) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) return false;
            i += 2;
        } else if (!allowed(text[i])) {
            return false;
        }
    }
    return true;
}

bool isValidScheme(std::string_view scheme) {
    if (scheme.empty() || !isAlpha(scheme.front())) return false;
    return std::all_of(scheme.begin(), scheme.end(),
                       [](char c) { return isAlpha(c) || urlIsDigit(c) || c == '+' || c == '-' || c == '.'; });
}

// RFC 3986 section 3.2.2: IP-literal = "[" ( IPv6address / IPvFuture ) "]".
bool isValidIpLiteral(std::string_view literal) {
    if (literal.size() < 2 || literal.front() != '[' || literal.back() != ']') return false;
    const std::string inner(literal.substr(1, literal.size() - 2));
    if (!inner.empty() && (inner.front() == 'v' || inner.front() == 'V')) {
        const auto dot = inner.find('.');
        if (dot == std::string::npos || dot < 2 || dot + 1 == inner.size()) return false;
        const auto version = std::string_view(inner).substr(1, dot - 1);
        const auto rest = std::string_view(inner).substr(dot + 1);
        return std::all_of(version.begin(), version.end(), isHexDigit) &&
               std::all_of(rest.begin(), rest.end(), [](char c) { return isUserInfoChar(c); });
    }
    // inet_pton reads a C string: a NUL inside the literal would hide everything after it.
    if (inner.find('\0') != std::string::npos) return false;
    in6_addr address{};
    return inet_pton(AF_INET6, inner.c_str(), &address) == 1;
}

bool isValidHost(std::string_view host) {
    if (!host.empty() && host.front() == '[') return isValidIpLiteral(host);
    return isEncodedText(host, isRegNameChar);
}

bool isValid(const UrlComponents& c) {
    if (c.scheme && !isValidScheme(*c.scheme)) return false;
    if (c.host) {
        if (c.userInfo && !isEncodedText(*c.userInfo, isUserInfoChar)) return false;
        if (!isValidHost(*c.host)) return false;
        if (c.port && !std::all_of(c.port->begin(), c.port->end(), urlIsDigit)) return false;
        // Section 3.3: after an authority the path is empty or begins with "/".
        if (!c.path.empty() && c.path.front() != '/') return false;
    } else {
        if (c.userInfo || c.port) return false;
        // Without an authority a leading "//" would be read back as one.
        if (c.path.starts_with("//")) return false;
        // Section 4.2: a relative reference's first segment may not hold ":", or it would read as a scheme.
        if (!c.scheme && c.path.substr(0, c.path.find('/')).find(':') != std::string::npos) return false;
    }
    if (!isEncodedText(c.path, isPathChar)) return false;
    if (c.query && !isEncodedText(*c.query, isQueryChar)) return false;
    if (c.fragment && !isEncodedText(*c.fragment, isQueryChar)) return false;
    return true;
}

// RFC 3986 section 5.3.
std::string recompose(const UrlComponents& c) {
    std::string text;
    if (c.scheme) text += *c.scheme + ":";
    if (c.host) {
        text += "//";
        if (c.userInfo) text += *c.userInfo + "@";
        text += *c.host;
        if (c.port) text += ":" + *c.port;
    }
    text += c.path;
    if (c.query) text += "?" + *c.query;
    if (c.fragment) text += "#" + *c.fragment;
    return text;
}

// Splits per the expression of RFC 3986 appendix B; the grammar is checked afterwards.
std::optional<UrlComponents> split(std::string_view text) {
    UrlComponents c;
    const auto schemeEnd = text.find_first_of(":/?#");
    if (schemeEnd != std::string_view::npos && schemeEnd > 0 && text[schemeEnd] == ':') {
        c.scheme = std::string(text.substr(0, schemeEnd));
        text.remove_prefix(schemeEnd + 1);
    }
    if (text.starts_with("//")) {
        text.remove_prefix(2);
        const auto authorityEnd = std::min(text.find_first_of("/?#"), text.size());
        std::string_view authority = text.substr(0, authorityEnd);
        text.remove_prefix(authorityEnd);
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
            c.userInfo = std::string(authority.substr(0, at));
            authority.remove_prefix(at + 1);
        }
        std::size_t hostEnd = authority.size();
        if (authority.starts_with("[")) {
            const auto close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            hostEnd = close + 1;
            if (hostEnd < authority.size() && authority[hostEnd] != ':') return std::nullopt;
        } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
            hostEnd = colon;
        }
        c.host = std::string(authority.substr(0, hostEnd));
        if (hostEnd < authority.size()) c.port = std::string(authority.substr(hostEnd + 1));
    }
    const auto pathEnd = std::min(text.find_first_of("?#"), text.size());
    c.path = std::string(text.substr(0, pathEnd));
    text.remove_prefix(pathEnd);
    if (text.starts_with("?")) {
        const auto queryEnd = std::min(text.find('#'), text.size());
        c.query = std::string(text.substr(1, queryEnd - 1));
        text.remove_prefix(queryEnd);
    }
    if (text.starts_with("#")) c.fragment = std::string(text.substr(1));
    return c;
}

std::string decodedBytes(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
            bytes.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            bytes.push_back(text[i]);
        }
    }
    return bytes;
}

std::string decodedLossily(std::string_view text) { return lossyUTF8(decodedBytes(text)); }

}  // namespace

std::optional<std::string> percentDecoded(std::string_view text) {
    if (!isEncodedText(text, [](char) { return true; })) return std::nullopt;
    std::string bytes = decodedBytes(text);
    if (!isValidUTF8(bytes)) return std::nullopt;
    return bytes;
}

std::optional<Url> Url::parse(std::string_view text) noexcept {
    auto components = split(text);
    if (!components || !isValid(*components)) return std::nullopt;
    Url url;
    url.text_ = std::string(text);
    url.components_ = std::move(*components);
    return url;
}

std::optional<Url> Url::fromComponents(UrlComponents components) noexcept {
    if (!isValid(components)) return std::nullopt;
    Url url;
    url.text_ = recompose(components);
    url.components_ = std::move(components);
    return url;
}

std::optional<std::string> Url::host() const {
    if (!components_.host) return std::nullopt;
    return decodedLossily(*components_.host);
}

std::string Url::path() const { return decodedLossily(components_.path); }

std::vector<UrlQueryItem> Url::percentEncodedQueryItems() const {
    std::vector<UrlQueryItem> items;
    if (!components_.query || components_.query->empty()) return items;
    std::string_view rest = *components_.query;
    while (true) {
        const auto end = std::min(rest.find('&'), rest.size());
        const std::string_view piece = rest.substr(0, end);
        if (const auto equals = piece.find('='); equals == std::string_view::npos) {
            items.push_back({std::string(piece), std::nullopt});
        } else {
            items.push_back({std::string(piece.substr(0, equals)), std::string(piece.substr(equals + 1))});
        }
        if (end == rest.size()) break;
        rest.remove_prefix(end + 1);
    }
    return items;
}

std::vector<UrlQueryItem> Url::queryItems() const {
    auto items = percentEncodedQueryItems();
    for (auto& item : items) {
        item.name = decodedLossily(item.name);
        if (item.value) item.value = decodedLossily(*item.value);
    }
    return items;
}

std::optional<Url> Url::withPercentEncodedQueryItems(const std::vector<UrlQueryItem>& items) const {
    UrlComponents components = components_;
    components.query.reset();
    for (const auto& item : items) {
        if (item.name.find_first_of("&=") != std::string::npos) return std::nullopt;
        if (item.value && item.value->find('&') != std::string::npos) return std::nullopt;
        if (components.query) {
            *components.query += '&';
        } else {
            components.query.emplace();
        }
        *components.query += item.name;
        if (item.value) *components.query += '=' + *item.value;
    }
    return fromComponents(std::move(components));
}

}  // namespace velmo
