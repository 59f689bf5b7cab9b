/*
 * Builds the consent address for one attempt and later checks the redirect against the values kept
 * from building it. The constructor draws the secrets and writes them into the query, while code()
 * compares address and state before it reads an error or a code. The same object must therefore
 * serve both ends of an attempt, since another one would hold a different state.
 */
#include "core/auth/authorization_request.hpp"

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/auth/auth_error.hpp"
#include "core/auth/detail/auth_logger.hpp"
#include "core/auth/form_encoding.hpp"
#include "core/auth/oauth_client_configuration.hpp"
#include "platform/log/logger.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// The text before the first "?" or "#", separators at the very start skipped.
std::string_view addressWithoutParameters(std::string_view text) {
    const auto start = text.find_first_not_of("?#");
    if (start == std::string_view::npos) return {};
    const auto rest = text.substr(start);
    return rest.substr(0, rest.find_first_of("?#"));
}

}  // namespace

AuthorizationRequest::AuthorizationRequest(const OAuthClientConfiguration& configuration, std::string redirectAddress,
                                           const std::optional<std::string>& loginHint)
    : state(PKCE::randomText()), redirectURI(std::move(redirectAddress)) {
    // Reads the member redirectURI, because the parameter was moved into it.
    std::vector<std::pair<std::string, std::string>> parameters{
        {"client_id", configuration.clientID},
        {"redirect_uri", redirectURI},
        {"response_type", "code"},
        {"scope", configuration.joinedScopes()},
        {"code_challenge", pkce.challenge()},
        {"code_challenge_method", std::string(PKCE::method)},
        {"state", state},
    };
    if (loginHint && !loginHint->empty()) parameters.emplace_back("login_hint", *loginHint);
    else parameters.emplace_back("prompt", "select_account");

    // Only the query is replaced; the other components stay. "/auth?hl=en#top" becomes
    // "/auth?client_id=...#top".
    UrlComponents components = configuration.endpoints.authorization.components();
    components.query = formEncode(parameters);
    // A form-encoded query is always valid query text, so only an unusable configured address fails.
    auto address = Url::fromComponents(std::move(components));
    if (!address) throw std::invalid_argument("the authorisation address cannot take a query");
    url = std::move(*address);
}

AuthorizationRequest::AuthorizationRequest(const OAuthClientConfiguration& configuration,
                                           const std::optional<std::string>& loginHint)
    : AuthorizationRequest(configuration, configuration.redirectURI, loginHint) {}

std::string AuthorizationRequest::code(const Url& callbackURL) const {
    // Both sides are lowercased whole, path included; a different port or a longer path still
    // fails.
    if (lowercased(addressWithoutParameters(callbackURL.text())) != lowercased(redirectURI)) {
        detail::authLogger().error("Sign-in redirect went to another address");
        throw AuthError::invalidCallback();
    }
    auto parameters = parseForm(callbackURL.percentEncodedQuery());
    for (auto& [name, value] : parseForm(callbackURL.components().fragment)) {
        // try_emplace leaves an existing name alone, so "?code=c3#code=c4" yields c3.
        parameters.try_emplace(name, std::move(value));
    }

    // RFC 6749 section 10.12: only a redirect that carries this attempt's state is read at all.
    const auto echoed = parameters.find("state");
    if (echoed == parameters.end() || echoed->second != state) {
        detail::authLogger().error("Sign-in redirect did not carry this attempt's state");
        throw AuthError::invalidCallback();
    }
    // Looked up before the code, so a redirect that carries both counts as a refusal.
    if (const auto error = parameters.find("error"); error != parameters.end()) {
        detail::authLogger().error("Google refused the sign-in (%{public}s)", error->second);
        throw AuthError::authorizationDenied(error->second);
    }
    // An empty code falls through to the same error as a missing one.
    if (const auto code = parameters.find("code"); code != parameters.end() && !code->second.empty()) {
        return code->second;
    }
    detail::authLogger().error("Sign-in redirect carried no code");
    throw AuthError::invalidCallback();
}

std::string AuthorizationRequest::code(std::string_view callbackURL) const {
    const auto parsed = Url::parse(callbackURL);
    // Text that is no URL, such as one with a raw blank in its query, gets the same error as a
    // redirect that fails the checks.
    if (!parsed) throw AuthError::invalidCallback();
    return code(*parsed);
}

}  // namespace velmo
