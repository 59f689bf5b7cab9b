#include "core/auth/web_authentication_session_agent.hpp"

#include <asio/cancellation_type.hpp>
#include <asio/this_coro.hpp>

#include <exception>
#include <system_error>
#include <utility>

#include "core/auth/auth_error.hpp"
#include "core/auth/detail/auth_logger.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/http/loopback_redirect_listener.hpp"
#include "platform/log/logger.hpp"
#include "platform/process/url_opener.hpp"

namespace velmo {
namespace {

class LoopbackSession final : public AuthorizationSession {
public:
    LoopbackSession(std::unique_ptr<LoopbackRedirectListener> listener, UrlOpener& opener)
        : listener_(std::move(listener)), opener_(&opener) {}

    [[nodiscard]] const std::string& redirectURI() const override { return listener_->redirectURI(); }

    asio::awaitable<Url> authorize(Url url, std::string state) override {
        const auto cancellation = co_await asio::this_coro::cancellation_state;
        if (cancellation.cancelled() != asio::cancellation_type::none) {
            detail::authLogger().notice("Sign-in was cancelled before the browser was opened");
            co_await listener_->close();
            throw AuthError::cancelled();
        }
        // The browser's answer waits in the listener's backlog until receive() takes it.
        bool opened = false;
        try {
            opener_->open(url);
            opened = true;
        } catch (const std::exception& error) {
            detail::authLogger().error("Sign-in could not open the browser: %{public}s", error.what());
        }
        if (!opened) {
            co_await listener_->close();
            throw AuthError::cancelled();
        }
        detail::authLogger().info("Sign-in: consent page opened, waiting on loopback port %d", listener_->port());
        try {
            co_return co_await listener_->receive(std::move(state));
        } catch (const std::exception& error) {
            if (!isCancellation(error)) throw;
        }
        detail::authLogger().notice("Sign-in was cancelled while the browser was open");
        throw AuthError::cancelled();
    }

private:
    std::unique_ptr<LoopbackRedirectListener> listener_;
    UrlOpener* opener_;
};

}  // namespace

WebAuthenticationSessionAgent::WebAuthenticationSessionAgent(asio::any_io_executor executor, UrlOpener& opener)
    : executor_(std::move(executor)), opener_(&opener) {}

std::unique_ptr<AuthorizationSession> WebAuthenticationSessionAgent::begin(const OAuthClientConfiguration&) {
    std::unique_ptr<LoopbackRedirectListener> listener;
    try {
        listener = std::make_unique<LoopbackRedirectListener>(executor_, std::string(redirectPath));
    } catch (const std::system_error& error) {
        detail::authLogger().error("Sign-in could not listen for Google's answer: %{public}s", error.what());
        throw AuthError::cancelled();
    }
    return std::make_unique<LoopbackSession>(std::move(listener), *opener_);
}

}  // namespace velmo
