#pragma once
#include <asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <string>

#include "core/assist/assist_configuration.hpp"
#include "core/assist/assist_progress.hpp"
#include "core/assist/messages_result.hpp"
#include "platform/async/clock.hpp"
#include "platform/random/random_fraction.hpp"

namespace velmo {

class AssistError;
class CurlTransport;
class HttpTransport;
struct MessagesRequest;

// The one place where the writing help talks HTTP to a language model: it posts a request to
// the configured endpoint, reads the streamed answer, retries transient failures with a capped,
// jittered back-off and turns every failure into an AssistError. It keeps no state of its own,
// so sends may run at once on one client; they share only the transport.
class AnthropicMessagesClient {
public:
    // The writing help's own transport: no cookies, no cache, 60 s idle per attempt, and no
    // redirect followed, so a credential never reaches a second host. `trustedCertificates`
    // replace the system's store, for a test's loopback server.
    [[nodiscard]] static std::unique_ptr<CurlTransport> makeSession(
        std::optional<std::string> trustedCertificates = std::nullopt);

    // `sleep` waits between attempts and throws when its coroutine is cancelled; `jitter` draws
    // the back-off's random part; `clock` dates a "retry-after" given as an HTTP date.
    AnthropicMessagesClient(HttpTransport& session, AssistConfiguration configuration, Sleep sleep, Random jitter,
                            Clock clock = systemClock());

    // Sends the request with an API key ("x-api-key") or a bearer token ("authorization") and
    // returns the answer; throws only AssistError. `progress` hears sent before each attempt and
    // the running character count while text arrives.
    [[nodiscard]] asio::awaitable<MessagesResult> send(const MessagesRequest& request, std::string credential,
                                                       bool isAPIKey, AssistProgressCallback progress = {}) const;

    // The wait after failed attempt `attempt` (counted from 1) before the next one; none when a
    // rate limit asks for longer than the cap. Honoured server waits are exact; every other wait
    // is 0.5 s doubled per attempt up to 32 s, capped, and up to a quarter longer at random.
    [[nodiscard]] std::optional<Duration> retryDelay(const AssistError& error, int attempt) const;

    [[nodiscard]] const AssistConfiguration& configuration() const noexcept { return configuration_; }

private:
    asio::awaitable<MessagesResult> attempt(const std::string& body, const std::string& credential, bool isAPIKey,
                                            bool hasFallbacks, const AssistProgressCallback& progress) const;

    HttpTransport* session_;
    AssistConfiguration configuration_;
    Sleep sleep_;
    Random jitter_;
    Clock clock_;
};

}  // namespace velmo
