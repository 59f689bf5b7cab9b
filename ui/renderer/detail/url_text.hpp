#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/url/url.hpp"

// The text rules every link and image source of a mail body passes before it is trusted.
namespace velmo::detail {

// Tabs, line breaks and NULs go wherever they stand (a wrapped address is joined again), then
// controls and spaces at either end.
[[nodiscard]] std::string trimmedURLText(std::string_view text);

// The lower-cased scheme before the first ":", when the text has a well-formed one.
[[nodiscard]] std::optional<std::string> urlScheme(std::string_view text);

// The URL when its host is a plain ASCII name or address that every URL reader takes as the same
// host: an escaped host is decoded and set again, and a host still escaped or not ASCII after
// that gives nothing. Numeric hosts must be written in their one canonical form and ports must be
// in range, since browsers rewrite or refuse the rest and would open a host other than the shown.
[[nodiscard]] std::optional<Url> plainHostURL(Url url);

// Whether a URL's host, read as a browser reads it (percent-decoded, an IPv4 address in any
// spelling the WHATWG URL parser takes, trailing dots dropped), names this machine or its network:
// this machine's host name, localhost and its subdomains and aliases, the system resolver's
// gateway names, ".local" names; loopback, link-local, private, unspecified and multicast
// addresses, IPv4-mapped ones and the NAT64 and 6to4 prefixes that lead to them included.
[[nodiscard]] bool isLocalNetworkHost(std::string_view encodedHost);

}  // namespace velmo::detail
