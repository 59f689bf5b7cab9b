#pragma once
#include <asio/any_io_executor.hpp>

#include <memory>
#include <string_view>

#include "core/auth/authorization_user_agent.hpp"

namespace velmo {

class UrlOpener;

// The application's way to the consent page: the user's own browser, and Google's answer on a
// loopback redirect (RFC 8252 section 7.3). Each attempt listens on 127.0.0.1 at a port the
// system picks, and its redirect address "http://127.0.0.1:<port>/oauth2redirect" stands in for
// the configuration's; the listener takes the one redirect that carries the attempt's state and
// closes. The user closing the browser cannot be seen from here: the attempt waits until the
// caller cancels it, which closes the listener and ends it with AuthError::cancelled.
class WebAuthenticationSessionAgent final : public AuthorizationUserAgent {
public:
    static constexpr std::string_view redirectPath = "/oauth2redirect";

    // Listeners run on `executor`; `opener` shows the consent page (SystemUrlOpener in the
    // application) and must outlive the agent's sessions.
    WebAuthenticationSessionAgent(asio::any_io_executor executor, UrlOpener& opener);

    // Throws AuthError::cancelled when no loopback listener can be opened.
    [[nodiscard]] std::unique_ptr<AuthorizationSession> begin(const OAuthClientConfiguration& configuration) override;

private:
    asio::any_io_executor executor_;
    UrlOpener* opener_;
};

}  // namespace velmo
