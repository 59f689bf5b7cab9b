/*
 * Reads the body of a failed OAuth answer and picks the AuthError that describes it, falling back
 * to the HTTP status when the body is no OAuth error.
 */
#include "core/auth/oauth_http.hpp"

#include <nlohmann/json.hpp>

namespace velmo::OAuthHTTP {

std::optional<ErrorBody> ErrorBody::decode(std::string_view body) noexcept {
    // The false turns parse exceptions off: malformed text gives a discarded value, which is not
    // an object and so fails the next test. An exception leaving this noexcept function would end
    // the program.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto error = json.find("error");
    if (error == json.end() || !error->is_string()) return std::nullopt;
    ErrorBody decoded{.error = error->get<std::string>(), .errorDescription = std::nullopt};
    if (const auto description = json.find("error_description"); description != json.end() && !description->is_null()) {
        if (!description->is_string()) return std::nullopt;
        decoded.errorDescription = description->get<std::string>();
    }
    return decoded;
}

AuthError error(std::string_view body, std::int64_t status) {
    auto decoded = ErrorBody::decode(body);
    if (!decoded) return AuthError::http(status);
    if (decoded->error == "invalid_grant") return AuthError::invalidGrant();
    return AuthError::tokenEndpoint(std::move(decoded->error), std::move(decoded->errorDescription));
}

}  // namespace velmo::OAuthHTTP
