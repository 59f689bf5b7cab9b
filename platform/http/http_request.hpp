#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

struct HttpHeader {
    std::string name;
    std::string value;
    bool operator==(const HttpHeader&) const = default;
};

// In the order they were added or received; a name may repeat.
using HttpHeaders = std::vector<HttpHeader>;

// The value of the first header with this name; names compare without regard to ASCII case.
[[nodiscard]] std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name);

// Takes one line of a response head, as the network gives it with its line end, into `received`:
// a status line ("HTTP/...") empties it, as what came before belonged to an interim answer; a line
// opening with a space or tab continues the last value (obsolete folding, RFC 9112 section 5.2);
// "name: value" adds a header, both trimmed of blanks; a line without a colon is ignored. True only
// for the blank line that ends a head.
[[nodiscard]] bool readResponseHeaderLine(HttpHeaders& received, std::string_view line);

// One HTTP request as a value. The transport adds only what framing needs (Host, Content-Length,
// Accept-Encoding): no cookies, no Content-Type of its own.
struct HttpRequest {
    std::string method = "GET";
    std::string url{};
    HttpHeaders headers{};
    // Absent: no body at all. Present and empty: a body of zero bytes ("Content-Length: 0").
    std::optional<std::string> body{};
    // The longest the exchange may go without a byte moving either way, connecting included;
    // absent: the transport's own. A long download is never cut off while bytes keep coming.
    std::optional<std::chrono::milliseconds> idleTimeout{};
    // The longest the whole exchange may take, head and body; absent: no such bound.
    std::optional<std::chrono::milliseconds> totalTimeout{};
    // The most body bytes the caller takes once content encoding is undone: a longer body stops
    // the exchange with UrlError dataLengthExceedsMaximum, so a small compressed answer cannot
    // grow into gigabytes. Absent: no such bound.
    std::optional<std::int64_t> maxBodyBytes{};
    // A numeric IPv4 or IPv6 address ("203.0.113.7", "2001:db8::1") to connect to in place of
    // resolving the URL's host; TLS still checks the certificate against the URL's host. A caller
    // that vetted the host's addresses pins one, so the name cannot move elsewhere meanwhile.
    std::optional<std::string> connectAddress{};

    // Throws std::invalid_argument for a method that is not an RFC 9110 token or a header whose
    // name is not a token or whose value holds CR, LF or NUL: such a header would let its value
    // (a token from elsewhere, say) write further headers of its own. Also throws for a
    // `connectAddress` that is not a numeric address.
    void check() const;

    bool operator==(const HttpRequest&) const = default;
};

}  // namespace velmo
