#pragma once
#include <string_view>

#include "platform/url/url.hpp"
#include "ui/writinghelp/writing_help_wording.hpp"

namespace velmo {

// The writing-help relay's host the build was configured with (CMake VELMO_RELAY_HOST); empty by
// default, which keeps the relay off: the writing help then uses the user's own API key.
[[nodiscard]] std::string_view builtRelayHost() noexcept;

// The path a request takes with a relay host of `host`: the relay when one is named, else the
// user's own key. The disclosure names it.
[[nodiscard]] constexpr WritingHelpWording::Route writingHelpRoute(std::string_view host) noexcept {
    return host.empty() ? WritingHelpWording::Route::ownKey : WritingHelpWording::Route::relay;
}

// Stands in for a relay host that is missing or unusable: a reserved domain that never resolves,
// so a request meant for the relay fails as a network error and reaches no one.
inline constexpr std::string_view kRelayPlaceholderHost = "relay.velmo.invalid";

// "https://" and the host trimmed of spaces and tabs (line breaks stay and make it unusable); the
// placeholder host when nothing is left or no address can be formed from it.
[[nodiscard]] Url relayBaseURL(std::string_view host);

}  // namespace velmo
