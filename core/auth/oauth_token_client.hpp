#pragma once
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/auth/oauth_client_configuration.hpp"
#include "core/auth/oauth_tokens.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

class HttpTransport;

// Google's token and revocation endpoints (RFC 6749 sections 4.1.3 and 6, RFC 7009): exchanges
// an authorisation code, refreshes an access token, revokes a token. Keeps nothing between
// calls; copies share the transport. Only status 200 counts as success: any other answer throws
// OAuthHTTP::error of its body, an answer that cannot be read throws AuthError::invalidResponse,
// and failures of the transport itself pass on unchanged as UrlError.
class OAuthTokenClient {
public:
    // The token endpoint's answer; keys not listed are ignored.
    struct TokenResponse {
        std::string accessToken;                  // "access_token", required
        std::optional<std::int64_t> expiresIn{};  // "expires_in", whole seconds
        std::optional<std::string> refreshToken{};
        std::optional<std::string> scope{};  // blank-separated
        std::optional<std::string> idToken{};
        bool operator==(const TokenResponse&) const = default;

        // Nothing when the body is not a JSON object with a string "access_token", or a listed
        // key holds a value of another JSON type (null counts as absent).
        [[nodiscard]] static std::optional<TokenResponse> decode(std::string_view body) noexcept;
    };

    // How long a request may go without a byte moving.
    static constexpr std::chrono::seconds kRequestTimeout{60};

    // Without a transport the client makes its own CurlTransport (no cookies, no cache). `now` is
    // read once per token answer, after the answer arrived.
    explicit OAuthTokenClient(OAuthClientConfiguration configuration, std::shared_ptr<HttpTransport> session = nullptr,
                              Clock now = systemClock());

    [[nodiscard]] const OAuthClientConfiguration& configuration() const noexcept { return configuration_; }
    [[nodiscard]] const std::shared_ptr<HttpTransport>& session() const noexcept { return session_; }

    // Code exchange with the PKCE verifier (RFC 7636 section 4.5) and the redirect address the
    // code was sent to. Throws AuthError::missingRefreshToken when Google sends none. Without
    // "scope" in the answer the configured scopes are taken as granted.
    [[nodiscard]] asio::awaitable<OAuthTokens> exchange(std::string code, std::string verifier,
                                                        std::string redirectURI) const;
    // New tokens for stored ones: the refresh token, scope and ID token are kept where the answer
    // brings none. AuthError::invalidGrant means the grant is gone; nothing is retried here.
    [[nodiscard]] asio::awaitable<OAuthTokens> refresh(OAuthTokens tokens) const;
    // Sign-out passes the refresh token, which ends the whole grant.
    asio::awaitable<void> revoke(std::string token) const;

private:
    OAuthClientConfiguration configuration_;
    std::shared_ptr<HttpTransport> session_;
    Clock now_;
};

}  // namespace velmo
