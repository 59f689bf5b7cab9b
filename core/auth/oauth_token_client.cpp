/*
 * Sends the token endpoint's two requests, code exchange and refresh, and the revocation request,
 * and turns token answers into OAuthTokens. Both token requests are built by one helper and their
 * answers decoded by another, so the secret and the access token are treated alike in both. They
 * differ in what a missing member means: an exchange needs a refresh token, while a refresh falls
 * back to the tokens it was given. The client stores no tokens; they come in as arguments and go
 * out as results.
 */
#include "core/auth/oauth_token_client.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/auth/auth_error.hpp"
#include "core/auth/detail/auth_logger.hpp"
#include "core/auth/detail/oauth_exchange.hpp"
#include "core/auth/form_encoding.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// Keeps an absurd "expires_in" from overflowing the clock's range.
constexpr std::int64_t kLongestLifetimeSeconds = std::int64_t{100} * 366 * 24 * 3600;

// A listed member: absent or null is nothing, a string is read, any other type fails the read.
bool readOptionalText(const nlohmann::json& json, const char* key, std::optional<std::string>& out) {
    // When the member is absent, null or of the wrong type, out is left untouched; the return
    // value tells a wrong type from the other two.
    const auto member = json.find(key);
    if (member == json.end() || member->is_null()) return true;
    if (!member->is_string()) return false;
    out = member->get<std::string>();
    return true;
}

bool readOptionalSeconds(const nlohmann::json& json, const char* key, std::optional<std::int64_t>& out) {
    const auto member = json.find(key);
    if (member == json.end() || member->is_null()) return true;
    if (member->is_number_integer()) {
        // An unsigned value above INT64_MAX would turn negative in the cast, and a long lifetime
        // would read as one long past. It is capped at INT64_MAX first.
        out = member->is_number_unsigned()
                  ? static_cast<std::int64_t>(std::min<std::uint64_t>(member->get<std::uint64_t>(), INT64_MAX))
                  : member->get<std::int64_t>();
        return true;
    }
    // A whole number written with a fraction ("3600.0") is still whole seconds.
    if (member->is_number_float()) {
        const double value = member->get<double>();
        // The limit of 9.0e18 lies below 2^63, about 9.22e18, so the cast that follows stays in
        // range. A value such as 3600.5 is refused rather than rounded.
        if (std::trunc(value) != value || std::fabs(value) > 9.0e18) return false;
        out = static_cast<std::int64_t>(value);
        return true;
    }
    return false;
}

OAuthTokens::Time expiryAfter(OAuthTokens::Time answeredAt, std::optional<std::int64_t> expiresIn) {
    // Without a stated lifetime the token is recorded as expiring at the moment the answer came.
    if (!expiresIn) return answeredAt;
    // The limit comes to 3,162,240,000 seconds, about a hundred years. A negative lifetime is
    // allowed and puts the expiry before the answer.
    const auto seconds = std::clamp(*expiresIn, -kLongestLifetimeSeconds, kLongestLifetimeSeconds);
    return answeredAt + std::chrono::seconds(seconds);
}

}  // namespace

std::optional<OAuthTokenClient::TokenResponse> OAuthTokenClient::TokenResponse::decode(std::string_view body) noexcept {
    // Parsing without exceptions matters here because the function is noexcept; malformed text
    // fails the object test below.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto access = json.find("access_token");
    if (access == json.end() || !access->is_string()) return std::nullopt;
    TokenResponse response{.accessToken = access->get<std::string>()};
    // One member of the wrong type rejects the whole answer, even when the access token was read.
    // Absent members do not.
    if (!readOptionalSeconds(json, "expires_in", response.expiresIn) ||
        !readOptionalText(json, "refresh_token", response.refreshToken) ||
        !readOptionalText(json, "scope", response.scope) || !readOptionalText(json, "id_token", response.idToken)) {
        return std::nullopt;
    }
    return response;
}

// A null session is replaced by a CurlTransport of the client's own, so session_ can be
// dereferenced without a test in the requests below.
OAuthTokenClient::OAuthTokenClient(OAuthClientConfiguration configuration, std::shared_ptr<HttpTransport> session,
                                   Clock now)
    : configuration_(std::move(configuration)),
      session_(session ? std::move(session) : std::make_shared<CurlTransport>()),
      now_(std::move(now)) {}

namespace {

// RFC 6749 section 4.1.3 and 6: a form POST that asks for JSON. The client secret, when there is
// one, goes last.
HttpRequest tokenRequest(const OAuthClientConfiguration& configuration, FormPairs pairs) {
    // An empty secret counts as none, so no blank client_secret field is sent. The pairs were
    // taken by value, and the addition stays inside this function.
    if (configuration.clientSecret && !configuration.clientSecret->empty()) {
        pairs.emplace_back("client_secret", *configuration.clientSecret);
    }
    return HttpRequest{
        .method = "POST",
        .url = configuration.endpoints.token.text(),
        .headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}},
        .body = formEncode(pairs),
    };
}

OAuthTokenClient::TokenResponse decodedTokenAnswer(const std::string& body) {
    auto answer = OAuthTokenClient::TokenResponse::decode(body);
    // decode() accepts an empty access_token because it is a string. It is refused here, with the
    // same error as an answer that could not be decoded.
    if (!answer || answer->accessToken.empty()) throw AuthError::invalidResponse();
    return std::move(*answer);
}

}  // namespace

// The arguments are taken by value so that they live in the coroutine's frame across the co_await.
// The client itself is only referred to and must outlive the awaitable.
asio::awaitable<OAuthTokens> OAuthTokenClient::exchange(std::string code, std::string verifier,
                                                        std::string redirectURI) const {
    // The redirect address comes from the caller, not from configuration_.redirectURI. OAuth
    // requires it to be the one the consent request carried, and the verifier must likewise belong
    // to that request's challenge.
    HttpRequest request = tokenRequest(configuration_, {
                                                           {"grant_type", "authorization_code"},
                                                           {"code", std::move(code)},
                                                           {"code_verifier", std::move(verifier)},
                                                           {"client_id", configuration_.clientID},
                                                           {"redirect_uri", std::move(redirectURI)},
                                                       });
    const HttpResponse response = co_await detail::sendOAuthRequest(*session_, std::move(request), "Code exchange");
    TokenResponse answer = decodedTokenAnswer(response.body);
    // Without a refresh token the sign-in could not be renewed once the access token expires, so
    // the exchange fails even though an access token came.
    if (!answer.refreshToken || answer.refreshToken->empty()) {
        detail::authLogger().error("Code exchange brought no refresh token");
        throw AuthError::missingRefreshToken();
    }
    // The clock is read after the answer has come, so an expires_in of 3600 means one hour from
    // then. An answer without a scope stands for the scopes asked for, as OAuth defines it, and an
    // empty ID token is stored as none.
    const auto answeredAt = now_();
    OAuthTokens tokens{
        .accessToken = std::move(answer.accessToken),
        .refreshToken = std::move(*answer.refreshToken),
        .expiresAt = expiryAfter(answeredAt, answer.expiresIn),
        .scope = answer.scope ? std::move(*answer.scope) : configuration_.joinedScopes(),
        .idToken = answer.idToken && !answer.idToken->empty() ? std::move(answer.idToken) : std::nullopt,
    };
    // The moves above took only the answer's texts, so expiresIn can still be read. A lifetime
    // that was not given is logged as 0.
    detail::authLogger().info("Code exchanged; the access token lasts %ld s", answer.expiresIn.value_or(0));
    co_return tokens;
}

// An answer with nothing but an access token and a lifetime gives tokens with the old refresh
// token, scope and ID token. An empty refresh or ID token counts as absent, but an empty scope
// replaces the old one.
asio::awaitable<OAuthTokens> OAuthTokenClient::refresh(OAuthTokens tokens) const {
    // The refresh token is copied into the request, not moved, because the old one is still needed
    // if the answer brings no new one.
    HttpRequest request = tokenRequest(configuration_, {
                                                           {"grant_type", "refresh_token"},
                                                           {"refresh_token", tokens.refreshToken},
                                                           {"client_id", configuration_.clientID},
                                                       });
    const HttpResponse response = co_await detail::sendOAuthRequest(*session_, std::move(request), "Token refresh");
    TokenResponse answer = decodedTokenAnswer(response.body);
    const auto answeredAt = now_();
    // Google sends a new refresh or ID token only now and then; the stored ones stay good.
    OAuthTokens refreshed{
        .accessToken = std::move(answer.accessToken),
        .refreshToken = answer.refreshToken && !answer.refreshToken->empty() ? std::move(*answer.refreshToken)
                                                                             : std::move(tokens.refreshToken),
        .expiresAt = expiryAfter(answeredAt, answer.expiresIn),
        .scope = answer.scope ? std::move(*answer.scope) : std::move(tokens.scope),
        .idToken = answer.idToken && !answer.idToken->empty() ? std::move(answer.idToken) : std::move(tokens.idToken),
    };
    detail::authLogger().info("Access token refreshed; it lasts %ld s", answer.expiresIn.value_or(0));
    co_return refreshed;
}

asio::awaitable<void> OAuthTokenClient::revoke(std::string token) const {
    // RFC 7009 section 2.1: the token alone; Google needs neither client id nor secret here.
    HttpRequest request{
        .method = "POST",
        .url = configuration_.endpoints.revocation.text(),
        .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
        .body = formEncode({{"token", std::move(token)}}),
    };
    // The answer's content is not used. If the request throws, the line below is not logged and
    // the exception goes to whoever awaits the revocation.
    co_await detail::sendOAuthRequest(*session_, std::move(request), "Token revocation");
    detail::authLogger().info("Token revoked");
}

}  // namespace velmo
