/*
 * Builds every AssistError value and decides which case a failure becomes. The factories and the
 * one-argument constructor all end in the private constructor, which composes the log text once
 * and hands it to std::runtime_error, so what() and logName() agree. One from() maps an answer,
 * trying the error type through errorOfType before it falls back to the HTTP status; the other
 * maps a caught exception by its C++ type. The only shared state is a constant name table, so the
 * mappings can run concurrently.
 */
#include "core/assist/assist_error.hpp"

#include <array>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "platform/net/url_error.hpp"

namespace velmo {
namespace {

using AssistCase = AssistError::Case;

// The size is spelled out, so a new case needs both a row and a larger number. A row too many
// fails to compile, while a row too few leaves a blank pair and makes the lookup for the left-out
// case end in "unknown".
constexpr std::array<std::pair<AssistCase, std::string_view>, 22> kAssistErrorCaseNames{{
    {AssistCase::invalidRequest, "invalidRequest"},
    {AssistCase::rateLimited, "rateLimited"},
    {AssistCase::server, "server"},
    {AssistCase::network, "network"},
    {AssistCase::keyUnavailable, "keyUnavailable"},
    {AssistCase::emptyInput, "emptyInput"},
    {AssistCase::invalidKey, "invalidKey"},
    {AssistCase::permissionDenied, "permissionDenied"},
    {AssistCase::billing, "billing"},
    {AssistCase::modelUnavailable, "modelUnavailable"},
    {AssistCase::requestTooLarge, "requestTooLarge"},
    {AssistCase::overloaded, "overloaded"},
    {AssistCase::offline, "offline"},
    {AssistCase::interrupted, "interrupted"},
    {AssistCase::unexpectedResponse, "unexpectedResponse"},
    {AssistCase::memoryUnavailable, "memoryUnavailable"},
    {AssistCase::cancelled, "cancelled"},
    {AssistCase::notSignedIn, "notSignedIn"},
    {AssistCase::relayRefused, "relayRefused"},
    {AssistCase::relayUnauthorized, "relayUnauthorized"},
    {AssistCase::dailyLimitReached, "dailyLimitReached"},
    {AssistCase::relayUnavailable, "relayUnavailable"},
}};

std::string_view assistErrorCaseName(AssistCase which) noexcept {
    for (const auto& [candidate, name] : kAssistErrorCaseNames) {
        if (candidate == which) return name;
    }
    // Reached only when a case has no row in the table.
    return "unknown";
}

// Takes the payload as arguments because it runs while the base class is being constructed, before
// the members exist. The message is deliberately no parameter, so provider text cannot enter
// what().
std::string assistErrorLogName(AssistCase which, const std::optional<int>& status, std::int32_t number) {
    std::string name(assistErrorCaseName(which));
    switch (which) {
        case AssistCase::server:
            return name + " " + (status ? std::to_string(*status) : std::string("-"));
        case AssistCase::network:
        case AssistCase::keyUnavailable:
            return name + " " + std::to_string(number);
        default:
            return name;
    }
}

// The error types of the provider's and the relay's error bodies that name a case of their own.
// A type stands for a case whatever the status; relay types come from our relay, the rest from
// the provider's Messages API.
std::optional<AssistError> errorOfType(std::string_view type, const std::optional<int>& status,
                                       std::optional<std::string_view> message,
                                       const std::optional<Duration>& retryAfter) {
    // Names are compared exactly, including upper and lower case.
    if (type == "relay_unauthorized") return AssistError(AssistCase::relayUnauthorized);
    if (type == "relay_refused") return AssistError(AssistCase::relayRefused);
    if (type == "relay_daily_limit") return AssistError(AssistCase::dailyLimitReached);
    // These two types are the only ones that carry the server's wait onward; for the others it is
    // dropped.
    if (type == "relay_busy" || type == "rate_limit_error") return AssistError::rateLimited(retryAfter);
    if (type == "relay_unavailable" || type == "relay_not_found") return AssistError(AssistCase::relayUnavailable);
    // Copies the text, since the view may not outlive the call; a missing message becomes an empty
    // one.
    if (type == "relay_invalid_request") return AssistError::invalidRequest(std::string(message.value_or("")));
    if (type == "authentication_error") return AssistError(AssistCase::invalidKey);
    if (type == "billing_error") return AssistError(AssistCase::billing);
    if (type == "permission_error") return AssistError(AssistCase::permissionDenied);
    if (type == "not_found_error") return AssistError(AssistCase::modelUnavailable);
    if (type == "request_too_large") return AssistError(AssistCase::requestTooLarge);
    if (type == "overloaded_error") return AssistError(AssistCase::overloaded);
    // The status travels along unexamined: "api_error" with 529 gives server(529), not overloaded.
    if (type == "api_error" || type == "timeout_error") return AssistError::server(status);
    // "invalid_request_error" also ends here, which leaves the decision to the status where there
    // is one.
    return std::nullopt;
}

}  // namespace

AssistError::AssistError(AssistCase which) : AssistError(which, {}, std::nullopt, std::nullopt, 0) {}

// The base is initialised before the members, so the log name is formed from the parameters;
// moving the message afterwards does not affect it.
AssistError::AssistError(AssistCase which, std::string message, std::optional<Duration> retryAfter,
                         std::optional<int> status, std::int32_t number)
    : std::runtime_error(assistErrorLogName(which, status, number)),
      which_(which),
      message_(std::move(message)),
      retryAfter_(retryAfter),
      status_(status),
      number_(number) {}

AssistError AssistError::invalidRequest(std::string message) {
    return AssistError(AssistCase::invalidRequest, std::move(message), std::nullopt, std::nullopt, 0);
}

AssistError AssistError::rateLimited(std::optional<Duration> retryAfter) {
    return AssistError(AssistCase::rateLimited, {}, retryAfter, std::nullopt, 0);
}

AssistError AssistError::server(std::optional<int> status) {
    return AssistError(AssistCase::server, {}, std::nullopt, status, 0);
}

AssistError AssistError::network(int code) { return AssistError(AssistCase::network, {}, std::nullopt, std::nullopt, code); }

AssistError AssistError::keyUnavailable(std::int32_t status) {
    return AssistError(AssistCase::keyUnavailable, {}, std::nullopt, std::nullopt, status);
}

AssistError AssistError::from(std::optional<int> status, std::optional<std::string_view> type,
                              std::optional<std::string_view> message, std::optional<Duration> retryAfter) {
    // A recognised type returns at once, so "relay_busy" on a 503 becomes rateLimited with its
    // wait and never reaches the status switch.
    if (type) {
        if (auto error = errorOfType(*type, status, message, retryAfter)) return std::move(*error);
    }
    const auto invalid = [&] { return invalidRequest(std::string(message.value_or(""))); };
    // Without a status, one more type still counts; comparing an empty optional with the literal
    // is false, so an absent type gives server without a status.
    if (!status) return type == "invalid_request_error" ? invalid() : server(std::nullopt);
    switch (*status) {
        case 401: return AssistError(AssistCase::invalidKey);
        case 402: return AssistError(AssistCase::billing);
        case 403: return AssistError(AssistCase::permissionDenied);
        case 404: return AssistError(AssistCase::modelUnavailable);
        // Both are below 500 and would otherwise become invalidRequest by the default; as server
        // they count as retryable.
        case 408:
        case 409: return server(status);
        case 413: return AssistError(AssistCase::requestTooLarge);
        case 429: return rateLimited(retryAfter);
        // Needs its own line, or the default would turn it into server(529).
        case 529: return AssistError(AssistCase::overloaded);
        // Everything else below 500 is an invalid request, even 201 or 304; 500 and above keep
        // their number in server.
        default: return *status < 500 ? invalid() : server(status);
    }
}

// The pointer must hold an exception, because rethrowing a null one is undefined. Cancellation is
// settled first, before the handlers below sort by type.
AssistError AssistError::from(const std::exception_ptr& thrown) {
    if (isCancellation(thrown)) return AssistError(AssistCase::cancelled);
    try {
        std::rethrow_exception(thrown);
    } catch (const AssistError& error) {
        // Returned as a copy with its payload intact, so mapping an already mapped error changes
        // nothing.
        return error;
    } catch (const UrlError& error) {
        switch (error.code()) {
            case UrlError::Code::cancelled: return AssistError(AssistCase::cancelled);
            case UrlError::Code::notConnectedToInternet:
            case UrlError::Code::dataNotAllowed:
            case UrlError::Code::internationalRoamingOff: return AssistError(AssistCase::offline);
            // Keeps the code's integer value, so a time-out stays distinguishable in the log as
            // "network -1001".
            default: return network(static_cast<int>(error.code()));
        }
    } catch (...) {
        // Any other failure (a request the transport refused to form, a parser's own error) is
        // an answer the client cannot read; the caller logs the case it becomes.
        return AssistError(AssistCase::unexpectedResponse);
    }
}

// Looks at the case alone, never at the payload. A newly added case is not retryable until it is
// listed here.
bool AssistError::isRetryable() const noexcept {
    switch (which_) {
        case AssistCase::rateLimited:
        case AssistCase::server:
        case AssistCase::network:
        case AssistCase::overloaded:
        case AssistCase::offline:
        case AssistCase::interrupted:
        case AssistCase::relayUnavailable:
            return true;
        default:
            return false;
    }
}

std::string AssistError::logName() const { return what(); }

}  // namespace velmo
