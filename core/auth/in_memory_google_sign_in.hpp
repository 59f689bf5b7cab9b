#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/auth/authorization_user_agent.hpp"
#include "core/auth/oauth_client_configuration.hpp"
#include "core/auth/oauth_tokens.hpp"

namespace velmo {

class HttpTransport;

// Google's four sign-in endpoints imitated inside the process, for fixture and scripted runs
// without a network: the real token client, profile client and sign-in flow run against it
// unchanged through session(), and its consent step answers from a script instead of a browser.
// Codes and tokens it issues are "<kind>.<the address as unpadded base64url>", so it needs to
// remember nothing about them. Every operation may come from any thread; the state is behind one
// lock. Requests that arrive once the instance is gone fail as for an unknown host.
class InMemoryGoogleSignIn {
public:
    // What the user does on the consent page.
    struct Account {  // consents as this address
        std::string email;
        bool operator==(const Account&) const = default;
    };
    struct Deny {  // Google sends the user back with this error code, e.g. "access_denied"
        std::string reason;
        bool operator==(const Deny&) const = default;
    };
    struct Cancel {  // closes the page
        bool operator==(const Cancel&) const = default;
    };
    using Answer = std::variant<Account, Deny, Cancel>;

    struct Shared;

    // The consent step as the sign-in flow's user agent: each attempt's redirect address is the
    // configuration's own (nothing listens for it), and its authorize() runs consent(). Copies
    // share the imitation and keep it alive.
    class SheetStandIn final : public AuthorizationUserAgent {
    public:
        explicit SheetStandIn(std::shared_ptr<Shared> signIn) : signIn_(std::move(signIn)) {}
        [[nodiscard]] std::unique_ptr<AuthorizationSession> begin(
            const OAuthClientConfiguration& configuration) override;

    private:
        std::shared_ptr<Shared> signIn_;
    };

    InMemoryGoogleSignIn();
    ~InMemoryGoogleSignIn();
    InMemoryGoogleSignIn(const InMemoryGoogleSignIn&) = delete;
    InMemoryGoogleSignIn& operator=(const InMemoryGoogleSignIn&) = delete;

    // "<random UUID>.in-memory-google.invalid": its own per instance, and never resolvable.
    [[nodiscard]] const std::string& host() const noexcept;
    // Client "in-memory.apps.googleusercontent.com" without a secret, its reversed-identifier
    // redirect address, the default scopes, and the endpoints "https://<host>/auth", "/token",
    // "/revoke" and "/profile".
    [[nodiscard]] const OAuthClientConfiguration& configuration() const noexcept;
    // The transport that serves this instance's host; give it to the token and profile clients.
    // Other hosts fail with UrlError cannotFindHost; while offline every request fails with
    // notConnectedToInternet.
    [[nodiscard]] std::shared_ptr<HttpTransport> session() const;
    [[nodiscard]] SheetStandIn userAgent() const;

    // The consent step: reads the consent address's query, records its login_hint, takes the
    // next scripted answer (else consent as the hint, else cancel), and gives the redirect to the
    // request's own redirect_uri: "?code=...&state=..." or "?error=...&state=...", the values
    // percent-encoded but for RFC 3986's unreserved characters. Throws AuthError::cancelled for a
    // cancel, AuthError::invalidCallback when the redirect address cannot form a URL.
    [[nodiscard]] std::string consent(std::string_view authorizationURL);

    // Appended to the scripted answers, used first in, first out.
    void enqueue(std::vector<Answer> answers);
    // The address's refresh tokens are refused from now on, until it consents again.
    void revoke(std::string_view email);
    void setOffline(bool offline);

    // One entry per consent, in order: its login_hint, or nothing.
    [[nodiscard]] std::vector<std::optional<std::string>> loginHints() const;
    // Revocation requests received.
    [[nodiscard]] int revocations() const;

    // Tokens that must be refreshed before use: an expired access token, a refresh token for the
    // address, expiry at the start of 1970, the default scopes, no ID token.
    [[nodiscard]] static OAuthTokens expiredTokens(std::string_view email);

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace velmo
