#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/url/url.hpp"

namespace velmo {

// What the loopback redirect listener answers one request with.
struct RedirectRequestVerdict {
    int status = 400;  // 200, 400, 403, 404 or 405
    std::optional<Url> redirect{};  // set only for the one request that is taken

    bool operator==(const RedirectRequestVerdict&) const = default;
};

// Reads the request line of a request head (up to its first CR LF): "<method> <target> HTTP/1.x"
// with a target starting with "/". A target whose path is not `path` gets 404; then a target whose
// last "state" parameter (a form value) is not `expectedState` gets 403, whatever else it holds;
// then a method other than GET gets 405. The one taken gets 200 and the address `origin` followed
// by the target. Anything else, or a target that makes no address, gets 400.
[[nodiscard]] RedirectRequestVerdict examineRedirectRequest(std::string_view head, const std::string& path,
                                                            const std::string& expectedState, const std::string& origin);

}  // namespace velmo
