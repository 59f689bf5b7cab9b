#include "platform/http/http_request.hpp"

#include <stdexcept>

#include "platform/net/ip_address.hpp"

namespace velmo {
namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}

// RFC 9110 section 5.6.2: tchar.
bool isToken(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alphanumeric && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) return false;
    }
    return true;
}

std::string_view trimmedField(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

bool isSafeFieldValue(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name) {
    for (const auto& header : headers) {
        if (equalsIgnoringAsciiCase(header.name, name)) return header.value;
    }
    return std::nullopt;
}

void HttpRequest::check() const {
    if (!isToken(method)) throw std::invalid_argument("HTTP method is not a token");
    for (const auto& header : headers) {
        // The name may be shown; the value may be a secret and never goes into the message.
        if (!isToken(header.name)) throw std::invalid_argument("HTTP header name is not a token");
        if (!isSafeFieldValue(header.value)) {
            throw std::invalid_argument("HTTP header " + header.name + " holds a line break or NUL");
        }
    }
    if (connectAddress && !isNumericAddress(*connectAddress)) {
        throw std::invalid_argument("HTTP connect address is not a numeric address");
    }
}

bool readResponseHeaderLine(HttpHeaders& received, std::string_view raw) {
    const std::string_view line = trimmedField(raw);
    if (line.starts_with("HTTP/")) {
        received.clear();
        return false;
    }
    if (line.empty()) return true;
    if ((raw.front() == ' ' || raw.front() == '\t') && !received.empty()) {
        received.back().value += ' ';
        received.back().value += line;
        return false;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    received.push_back({std::string(trimmedField(line.substr(0, colon))), std::string(trimmedField(line.substr(colon + 1)))});
    return false;
}

}  // namespace velmo
