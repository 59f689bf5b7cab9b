#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/auth/auth_error.hpp"

namespace velmo::OAuthHTTP {

// An OAuth error answer (RFC 6749 section 5.2).
struct ErrorBody {
    std::string error;
    std::optional<std::string> errorDescription;
    bool operator==(const ErrorBody&) const = default;

    // Nothing when the body is not a JSON object whose "error" is a string (the Gmail API's
    // error answers carry an object there) and whose "error_description", when present and not
    // null, is a string.
    [[nodiscard]] static std::optional<ErrorBody> decode(std::string_view body) noexcept;
};

// The one rule for an unsuccessful answer of the token, revocation and profile endpoints:
// "invalid_grant" is AuthError::invalidGrant (its description dropped), any other OAuth error
// body is AuthError::tokenEndpoint, and a body that is none is AuthError::http with the status.
[[nodiscard]] AuthError error(std::string_view body, std::int64_t status);

}  // namespace velmo::OAuthHTTP
