#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/async/actor.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/url/url.hpp"

namespace velmo {

class AssistKeyStore;
class HttpTransport;

// The client of the writing-help relay, through which the writing help reaches the model when
// the user has no key of their own. It owns the install token: reads it, obtains one when there
// is none, replaces one the relay refused, and keeps at most one install request in flight,
// shared by every caller waiting for it. The token lives only in the store.
class AssistRelay final : public Actor {
public:
    // Yields an OpenID ID token of the signed-in user, or nothing when nobody is signed in. Only
    // an ID token: a mail access token would let the relay read and send mail. Callable from
    // any thread; never throws.
    using IdentityToken = std::function<asio::awaitable<std::optional<std::string>>()>;

    // The keyring account under which the wiring stores the install token.
    static constexpr std::string_view tokenAccount = "zcxxd-luhvtpm-ewydw";

    // The base address must be https, or http on 127.0.0.1 for a loopback test server: any
    // other base never receives the ID token. Without a session, the relay makes the writing
    // help's own (AnthropicMessagesClient::makeSession()).
    AssistRelay(const asio::any_io_executor& executor, Url baseURL, std::shared_ptr<AssistKeyStore> tokenStore,
                IdentityToken identityToken, std::shared_ptr<HttpTransport> session = nullptr,
                Clock clock = systemClock());

    // The base address with "v1/write" and "v1/install" appended, a slash between when it lacks one.
    [[nodiscard]] std::string writeURL() const;
    [[nodiscard]] std::string installURL() const;

    // The token to use now, exactly as stored; installs first when the store holds none or only
    // blanks. Throws AssistError (keyUnavailable when the store cannot be read, no install then).
    [[nodiscard]] asio::awaitable<std::string> token();
    // A token other than the one the relay refused: another caller's renewal, or a new install
    // after the refused one is deleted.
    [[nodiscard]] asio::awaitable<std::string> renewToken(std::string rejecting);
    // A new token from the relay, stored; or the result of the install already under way.
    // Cancelling a waiter neither ends the install nor that waiter's wait for its result.
    [[nodiscard]] asio::awaitable<std::string> install();

private:
    struct Issuing;

    [[nodiscard]] std::string appended(std::string_view path) const;

    Url baseURL_;
    std::shared_ptr<AssistKeyStore> tokenStore_;
    IdentityToken identityToken_;
    std::shared_ptr<HttpTransport> session_;
    Clock clock_;
    std::shared_ptr<Issuing> issuing_;
};

}  // namespace velmo
