/*
 * Pins down the log names, the retryable set, equality and both from() mappings of AssistError.
 * Most tests are tables whose rows hold an input and the expected error, run in a loop that names
 * the row on failure. The mapping tests compare whole errors with operator==, so a wrong payload
 * fails them just as a wrong case does. Two tests walk one shared list of cases, and they check
 * only what that list contains.
 */
#include "core/assist/assist_error.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/cancellation.hpp"
#include "platform/net/url_error.hpp"

namespace velmo {
namespace {

using AssistErrorCase = AssistError::Case;
using std::chrono::seconds;

// Kept by hand: a case added to the enum but not here is skipped by the name and retry tests
// without any failure.
const std::vector<AssistErrorCase> kEveryAssistErrorCase{
    AssistErrorCase::invalidRequest,    AssistErrorCase::rateLimited,      AssistErrorCase::server,           AssistErrorCase::network,
    AssistErrorCase::keyUnavailable,    AssistErrorCase::emptyInput,       AssistErrorCase::invalidKey,       AssistErrorCase::permissionDenied,
    AssistErrorCase::billing,           AssistErrorCase::modelUnavailable, AssistErrorCase::requestTooLarge,  AssistErrorCase::overloaded,
    AssistErrorCase::offline,           AssistErrorCase::interrupted,      AssistErrorCase::unexpectedResponse, AssistErrorCase::memoryUnavailable,
    AssistErrorCase::cancelled,         AssistErrorCase::notSignedIn,      AssistErrorCase::relayRefused,     AssistErrorCase::relayUnauthorized,
    AssistErrorCase::dailyLimitReached, AssistErrorCase::relayUnavailable,
};

// Covers the payloads that show in the name and those that must not. The invalid request row
// carries a key-like text in its message, and expecting the bare "invalidRequest" proves that none
// of it reaches the log.
TEST(AssistError, LogsItsShortNameWithoutTheProvidersMessage) {
    // The wait of a rate limit is also left out of its name, whereas a keyring status of 0 is
    // still printed, which keeps "keyUnavailable 0" apart from a missing number.
    const struct {
        const char* name;
        AssistError error;
        std::string_view logName;
    } cases[] = {
        {"server without a status", AssistError::server(std::nullopt), "server -"},
        {"server with a status", AssistError::server(503), "server 503"},
        {"network", AssistError::network(-1009), "network -1009"},
        {"invalid request", AssistError::invalidRequest("max_tokens: must be positive, key sk-123"), "invalidRequest"},
        {"rate limited with a wait", AssistError::rateLimited(seconds(30)), "rateLimited"},
        {"key unavailable", AssistError::keyUnavailable(-25300), "keyUnavailable -25300"},
        {"key store failed", AssistError::keyUnavailable(0), "keyUnavailable 0"},
        {"empty input", AssistError(AssistErrorCase::emptyInput), "emptyInput"},
        {"relay unavailable", AssistError(AssistErrorCase::relayUnavailable), "relayUnavailable"},
        {"daily limit", AssistError(AssistErrorCase::dailyLimitReached), "dailyLimitReached"},
        {"unexpected response", AssistError(AssistErrorCase::unexpectedResponse), "unexpectedResponse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.logName(), c.logName);
        // what() is checked as well, since code that catches a plain std::exception sees only
        // that.
        EXPECT_EQ(std::string_view(c.error.what()), c.logName);
    }
    // Every case has a name of its own.
    std::vector<std::string> names;
    // Built without a payload, the three cases with a suffix read "server -", "network 0" and
    // "keyUnavailable 0", so they take part in the uniqueness check like the rest.
    for (const auto which : kEveryAssistErrorCase) {
        const std::string name = AssistError(which).logName();
        // Counted before the name is added, or each name would find itself.
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
        // "unknown" is the lookup's fallback, so this catches a listed case that has no row in the
        // name table.
        EXPECT_NE(name, "unknown");
        names.push_back(name);
    }
}

TEST(AssistError, RetryableCasesAreTheTransientOnes) {
    // Wider than what the client retries by itself: offline and relayUnavailable are here because
    // a later try may work, though the client does not repeat them.
    const std::vector<AssistErrorCase> retryable{AssistErrorCase::rateLimited, AssistErrorCase::server,      AssistErrorCase::network,         AssistErrorCase::overloaded,
                                      AssistErrorCase::offline,     AssistErrorCase::interrupted, AssistErrorCase::relayUnavailable};
    // Runs over the full list rather than the expected one, so a case that wrongly became
    // retryable fails too.
    for (const auto which : kEveryAssistErrorCase) {
        const bool expected = std::find(retryable.begin(), retryable.end(), which) != retryable.end();
        EXPECT_EQ(AssistError(which).isRetryable(), expected) << AssistError(which).logName();
    }
}

// Equality is what the mapping tests below rely on, so each kind of payload is shown to make a
// difference: wait, status, message and number.
TEST(AssistError, EqualsOnlyTheSameCaseWithTheSamePayload) {
    EXPECT_EQ(AssistError::rateLimited(std::nullopt), AssistError::rateLimited(std::nullopt));
    // Both spellings convert to the same Duration before they are stored, so the unit a caller
    // used does not matter.
    EXPECT_EQ(AssistError::rateLimited(seconds(2)), AssistError::rateLimited(std::chrono::milliseconds(2000)));
    EXPECT_NE(AssistError::rateLimited(seconds(2)), AssistError::rateLimited(std::nullopt));
    EXPECT_NE(AssistError::rateLimited(seconds(2)), AssistError::rateLimited(seconds(3)));
    // The factory with nothing to say and the plain constructor must give the same value, since
    // the code uses both ways; the empty message further down checks the same for invalidRequest.
    EXPECT_EQ(AssistError::server(std::nullopt), AssistError(AssistErrorCase::server));
    EXPECT_NE(AssistError::server(500), AssistError::server(std::nullopt));
    // These two differ although their log names are equal, so comparing logName() could not
    // replace operator==.
    EXPECT_NE(AssistError::invalidRequest("a"), AssistError::invalidRequest("b"));
    EXPECT_EQ(AssistError::invalidRequest(""), AssistError(AssistErrorCase::invalidRequest));
    EXPECT_NE(AssistError::network(-1001), AssistError::network(-1005));
    EXPECT_NE(AssistError(AssistErrorCase::offline), AssistError(AssistErrorCase::cancelled));
}

TEST(AssistError, MapsAnErrorAnswerByItsTypeBeforeItsStatus) {
    // Passed with every row, not just the rate limits. An expected server(503) has no wait, so a
    // wait that leaked into another case would break the comparison.
    const std::optional<Duration> wait = seconds(5);
    // Many typed rows carry a status that alone would give a different case: "relay_not_found" on
    // a 404 would be modelUnavailable, and "overloaded_error" on a 500 would be server(500). They
    // pass only if the type is consulted first. The rows with no type or an unknown one then
    // exercise the status table, including the edges 499 and 500 on either side of the split
    // between invalidRequest and server.
    const struct {
        const char* name;
        std::optional<int> status;
        std::optional<std::string_view> type;
        std::optional<std::string_view> message;
        AssistError expected;
    } cases[] = {
        {"relay unauthorized", 401, "relay_unauthorized", std::nullopt, AssistError(AssistErrorCase::relayUnauthorized)},
        {"relay refused", 403, "relay_refused", std::nullopt, AssistError(AssistErrorCase::relayRefused)},
        {"relay daily limit on a 400", 400, "relay_daily_limit", "used up", AssistError(AssistErrorCase::dailyLimitReached)},
        {"relay busy keeps the wait", 503, "relay_busy", std::nullopt, AssistError::rateLimited(wait)},
        {"relay unavailable", 502, "relay_unavailable", std::nullopt, AssistError(AssistErrorCase::relayUnavailable)},
        {"relay not found", 404, "relay_not_found", std::nullopt, AssistError(AssistErrorCase::relayUnavailable)},
        {"relay invalid request", 500, "relay_invalid_request", "bad body", AssistError::invalidRequest("bad body")},
        {"relay invalid request without a message", 422, "relay_invalid_request", std::nullopt,
         AssistError::invalidRequest("")},
        {"authentication", 400, "authentication_error", std::nullopt, AssistError(AssistErrorCase::invalidKey)},
        {"billing", 400, "billing_error", std::nullopt, AssistError(AssistErrorCase::billing)},
        {"permission", 401, "permission_error", std::nullopt, AssistError(AssistErrorCase::permissionDenied)},
        {"not found", 400, "not_found_error", std::nullopt, AssistError(AssistErrorCase::modelUnavailable)},
        {"too large", 400, "request_too_large", std::nullopt, AssistError(AssistErrorCase::requestTooLarge)},
        {"rate limit on a 400", 400, "rate_limit_error", std::nullopt, AssistError::rateLimited(wait)},
        {"overloaded on a 500", 500, "overloaded_error", std::nullopt, AssistError(AssistErrorCase::overloaded)},
        {"api error keeps the status", 529, "api_error", std::nullopt, AssistError::server(529)},
        {"timeout error without a status", std::nullopt, "timeout_error", std::nullopt,
         AssistError::server(std::nullopt)},
        {"type names compare exactly", 401, "Overloaded_Error", std::nullopt, AssistError(AssistErrorCase::invalidKey)},
        {"unknown type, no status", std::nullopt, "mystery_error", "m", AssistError::server(std::nullopt)},
        {"no type, no status", std::nullopt, std::nullopt, std::nullopt, AssistError::server(std::nullopt)},
        {"invalid request type, no status", std::nullopt, "invalid_request_error", "max_tokens too big",
         AssistError::invalidRequest("max_tokens too big")},
        {"invalid request type on a 400", 400, "invalid_request_error", "bad", AssistError::invalidRequest("bad")},
        {"invalid request type on a 500", 500, "invalid_request_error", "bad", AssistError::server(500)},
        {"401", 401, std::nullopt, std::nullopt, AssistError(AssistErrorCase::invalidKey)},
        {"402", 402, std::nullopt, std::nullopt, AssistError(AssistErrorCase::billing)},
        {"403", 403, std::nullopt, std::nullopt, AssistError(AssistErrorCase::permissionDenied)},
        {"404", 404, "unknown", std::nullopt, AssistError(AssistErrorCase::modelUnavailable)},
        {"408", 408, std::nullopt, std::nullopt, AssistError::server(408)},
        {"409", 409, std::nullopt, std::nullopt, AssistError::server(409)},
        {"413", 413, std::nullopt, std::nullopt, AssistError(AssistErrorCase::requestTooLarge)},
        {"429 keeps the wait", 429, std::nullopt, std::nullopt, AssistError::rateLimited(wait)},
        {"529", 529, std::nullopt, std::nullopt, AssistError(AssistErrorCase::overloaded)},
        {"201 is no success", 201, std::nullopt, std::nullopt, AssistError::invalidRequest("")},
        {"304", 304, std::nullopt, "moved", AssistError::invalidRequest("moved")},
        {"400 with the provider's message", 400, std::nullopt, "prompt is empty",
         AssistError::invalidRequest("prompt is empty")},
        {"499", 499, std::nullopt, std::nullopt, AssistError::invalidRequest("")},
        {"500", 500, std::nullopt, "oops", AssistError::server(500)},
        {"503", 503, std::nullopt, std::nullopt, AssistError::server(503)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = AssistError::from(c.status, c.type, c.message, wait);
        // The log name is printed as a hint on failure; it omits message and wait, so a mismatch
        // in those shows the right name and still fails.
        EXPECT_EQ(error, c.expected) << error.logName();
    }
    // The loop always supplies a wait, so the 429 without one is checked on its own: no wait is
    // invented.
    EXPECT_EQ(AssistError::from(429, std::nullopt, std::nullopt, std::nullopt), AssistError::rateLimited(std::nullopt));
}

// Exercises the overload that takes an exception pointer, with one row or more for each way it can
// decide: cancellation, an AssistError, a UrlError by code, and anything else.
TEST(AssistError, MapsAThrownFailureByItsKind) {
    using Code = UrlError::Code;
    // Cancellation comes in two forms, the coroutine's own error and a UrlError with the cancelled
    // code, and both must give the same case. The network rows expect literal numbers, which also
    // ties down the integer values of those UrlError codes. The thrown 42 is not derived from
    // std::exception, so it passes only because the last handler catches everything.
    const struct {
        const char* name;
        std::exception_ptr thrown;
        AssistError expected;
    } cases[] = {
        {"an assist error stays itself", std::make_exception_ptr(AssistError::server(502)), AssistError::server(502)},
        {"the cancellation error", cancellationError(), AssistError(AssistErrorCase::cancelled)},
        {"a cancelled exchange", std::make_exception_ptr(UrlError(Code::cancelled)), AssistError(AssistErrorCase::cancelled)},
        {"no connection", std::make_exception_ptr(UrlError(Code::notConnectedToInternet)),
         AssistError(AssistErrorCase::offline)},
        {"data not allowed", std::make_exception_ptr(UrlError(Code::dataNotAllowed)), AssistError(AssistErrorCase::offline)},
        {"roaming off", std::make_exception_ptr(UrlError(Code::internationalRoamingOff)),
         AssistError(AssistErrorCase::offline)},
        {"a time-out", std::make_exception_ptr(UrlError(Code::timedOut)), AssistError::network(-1001)},
        {"a lost connection", std::make_exception_ptr(UrlError(Code::networkConnectionLost)), AssistError::network(-1005)},
        {"an untrusted server", std::make_exception_ptr(UrlError(Code::serverCertificateUntrusted)),
         AssistError::network(-1202)},
        {"a malformed request", std::make_exception_ptr(std::invalid_argument("bad header")),
         AssistError(AssistErrorCase::unexpectedResponse)},
        {"something thrown that is no exception", std::make_exception_ptr(42),
         AssistError(AssistErrorCase::unexpectedResponse)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // from() rethrows inside itself and must let nothing escape; an exception getting out
        // would fail the test here.
        EXPECT_EQ(AssistError::from(c.thrown), c.expected);
    }
}

}  // namespace
}  // namespace velmo
