#pragma once
#include <asio/awaitable.hpp>

#include <memory>
#include <string>

#include "platform/url/url.hpp"

namespace velmo {

struct OAuthClientConfiguration;

// One sign-in attempt's way to the consent page and back. It is ready to receive Google's
// redirect before the consent page is shown, so the authorisation request can name its
// address; whatever it holds for that (a loopback listener) is released when it is destroyed.
class AuthorizationSession {
public:
    virtual ~AuthorizationSession() = default;

    // The redirect address the authorisation request must name for this attempt.
    [[nodiscard]] virtual const std::string& redirectURI() const = 0;

    // Shows the consent page at `url` and returns the redirect that ended it exactly as it
    // arrived, every query item kept; reading the code out of it is the caller's business.
    // `state` is the attempt's state value: a redirect that does not carry it is never returned.
    // Throws AuthError::cancelled when the user gives up, the page cannot be shown or the
    // calling coroutine is cancelled; other failures pass on unchanged. Call it once.
    [[nodiscard]] virtual asio::awaitable<Url> authorize(Url url, std::string state) = 0;
};

// Shows Google's consent page to the user and brings back the redirect: the system browser and
// a loopback listener in the application, an in-process stand-in in scripted runs.
class AuthorizationUserAgent {
public:
    virtual ~AuthorizationUserAgent() = default;

    // Prepares a new attempt for the client in `configuration`; throws AuthError::cancelled
    // when no way back can be made ready.
    [[nodiscard]] virtual std::unique_ptr<AuthorizationSession> begin(
        const OAuthClientConfiguration& configuration) = 0;
};

}  // namespace velmo
