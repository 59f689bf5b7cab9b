#pragma once
#include <string_view>

#include "platform/url/url.hpp"

namespace velmo {

// The writing-help relay's host the build was configured with (CMake VELMO_RELAY_HOST); empty by
// default, which keeps the relay off: the writing help then uses the user's own API key.
[[nodiscard]] std::string_view builtRelayHost() noexcept;

// Stands in for a relay host that is missing or unusable: a reserved domain that never resolves,
// so a request meant for the relay fails as a network error and reaches no one.
inline constexpr std::string_view kRelayPlaceholderHost = "relay.velmo.invalid";

// "https://" and the host trimmed of spaces and tabs (line breaks stay and make it unusable); the
// placeholder host when nothing is left or no address can be formed from it.
[[nodiscard]] Url relayBaseURL(std::string_view host);

}  // namespace velmo
