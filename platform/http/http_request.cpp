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

}  // namespace velmo
