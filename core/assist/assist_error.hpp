#pragma once
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/async/clock.hpp"

namespace velmo {

// The one failure of a writing-help call: every transport, HTTP and stream failure is mapped into
// it. The cases carry no words: the writing-help interface words each case. what() is logName(),
// for log lines only.
class AssistError : public std::runtime_error {
public:
    enum class Case : std::uint8_t {
        invalidRequest,    // the provider or relay rejected the request as malformed; message()
        rateLimited,       // too many requests; retryAfter()
        server,            // the provider failed; status()
        network,           // a transport failure other than offline or cancelled; code()
        keyUnavailable,    // the stored credential could not be read; keychainStatus()
        emptyInput,        // there was nothing to send
        invalidKey,        // the provider refused the API key
        permissionDenied,  // the key lacks permission
        billing,           // the provider account cannot pay
        modelUnavailable,  // the model id is unknown or not available
        requestTooLarge,   // the provider refused the body as too large
        overloaded,
        offline,            // no network connection
        interrupted,        // the answer stream ended before it was complete
        unexpectedResponse, // an answer that cannot be read
        memoryUnavailable,  // the stored writing notes could not be read
        cancelled,
        notSignedIn,        // no signed-in account identifies this computer to the relay
        relayRefused,       // the relay does not accept this computer
        relayUnauthorized,  // the relay refused the install token
        dailyLimitReached,  // the relay's daily limit for this computer is used up
        relayUnavailable,
    };

    // A case with its empty payload: invalidRequest(""), rateLimited and server with none,
    // network and keyUnavailable with 0. The cases without a payload are made this way.
    explicit AssistError(Case which);

    // The message is the provider's own text, or empty when none came; it never reaches what().
    [[nodiscard]] static AssistError invalidRequest(std::string message);
    // The wait the server asked for, when it named one.
    [[nodiscard]] static AssistError rateLimited(std::optional<Duration> retryAfter);
    // The provider's HTTP status, when known.
    [[nodiscard]] static AssistError server(std::optional<int> status);
    // The URL error code of the failed exchange (UrlError::Code's integer value).
    [[nodiscard]] static AssistError network(int code);
    // The keyring's status code, or 0 when the key store failed for another reason.
    [[nodiscard]] static AssistError keyUnavailable(std::int32_t status);

    // The error an answer of the provider or the relay stands for: a known error type decides
    // first, the HTTP status only when the type is absent or unknown. A stream's "error" event
    // has neither status nor wait.
    [[nodiscard]] static AssistError from(std::optional<int> status, std::optional<std::string_view> type,
                                          std::optional<std::string_view> message,
                                          std::optional<Duration> retryAfter);
    // The error a thrown failure stands for: an AssistError as it is, cancellation as cancelled,
    // a UrlError by its code (no connection, data not allowed or roaming off: offline; cancelled;
    // any other: network with the code), anything else unexpectedResponse.
    [[nodiscard]] static AssistError from(const std::exception_ptr& thrown);

    [[nodiscard]] Case which() const noexcept { return which_; }
    [[nodiscard]] const std::string& message() const noexcept { return message_; }
    [[nodiscard]] const std::optional<Duration>& retryAfter() const noexcept { return retryAfter_; }
    [[nodiscard]] const std::optional<int>& status() const noexcept { return status_; }
    [[nodiscard]] int code() const noexcept { return number_; }
    [[nodiscard]] std::int32_t keychainStatus() const noexcept { return number_; }

    // Worth trying again later: a rate limit, a server, network or stream failure, an overloaded
    // provider, no connection, an unavailable relay. The client's own retries follow a narrower rule.
    [[nodiscard]] bool isRetryable() const noexcept;
    // The short form for the log, never shown: the case name ("relayUnavailable"), "server 503" or
    // "server -", "network -1009", "keyUnavailable -25300"; invalidRequest leaves its message out.
    [[nodiscard]] std::string logName() const;

    // Same case and equal payload.
    bool operator==(const AssistError& other) const noexcept {
        return which_ == other.which_ && message_ == other.message_ && retryAfter_ == other.retryAfter_ &&
               status_ == other.status_ && number_ == other.number_;
    }

private:
    AssistError(Case which, std::string message, std::optional<Duration> retryAfter, std::optional<int> status,
                std::int32_t number);

    Case which_;
    std::string message_;
    std::optional<Duration> retryAfter_;
    std::optional<int> status_;
    std::int32_t number_;  // network's URL error code or keyUnavailable's keyring status
};

}  // namespace velmo
