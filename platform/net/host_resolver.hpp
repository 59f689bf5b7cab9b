#pragma once
#include <asio/awaitable.hpp>

#include <functional>
#include <string>
#include <vector>

namespace velmo {

// The numeric addresses of a host name (an IP literal gives itself, without brackets). Fails
// with UrlError cannotFindHost when the name has no address and dnsLookupFailed when the lookup
// itself fails; a cancelled caller gets the cancellation error.
using HostResolver = std::function<asio::awaitable<std::vector<std::string>>(std::string host)>;

// The system's resolver (getaddrinfo, through Asio on the caller's executor).
[[nodiscard]] HostResolver systemHostResolver();

}  // namespace velmo
