#include "core/gmail/gmail_error.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using GmailErrorCode = UrlError::Code;

TEST(GmailError, SaysOneSentencePerCase) {
    const struct {
        const char* name;
        GmailError error;
        const char* sentence;
    } cases[] = {
        {"rate limited, no wait", GmailError::rateLimited(std::nullopt), "Gmail is rate limiting this account."},
        {"rate limited, wait of exactly 0 s", GmailError::rateLimited(0s),
         "Gmail is rate limiting this account. Retry in 0 s."},
        {"rate limited, whole seconds truncated", GmailError::rateLimited(90700ms),
         "Gmail is rate limiting this account. Retry in 90 s."},
        {"rate limited, 1.9 s reads 1", GmailError::rateLimited(1900ms),
         "Gmail is rate limiting this account. Retry in 1 s."},
        {"rate limited, 0.4 s reads 0", GmailError::rateLimited(400ms),
         "Gmail is rate limiting this account. Retry in 0 s."},
        {"server", GmailError::server(503), "Gmail had a server error (503)."},
        {"api without a reason hides the message", GmailError::api(403, std::nullopt, "Insufficient scopes"),
         "Gmail refused the request (403)."},
        {"api with a reason", GmailError::api(403, "userRateLimitExceeded", "slow down"),
         "Gmail refused the request (403, userRateLimitExceeded)."},
        {"api reason is not read as a pattern", GmailError::api(400, "{status}", std::nullopt),
         "Gmail refused the request (400, {status})."},
        {"transport shows the raw code", GmailError::transport(GmailErrorCode::timedOut), "The connection failed (-1001)."},
        {"invalid response", GmailError::invalidResponse("decode GmailThread"),
         "Unexpected response from Gmail (decode GmailThread)."},
        {"invalid response, empty detail", GmailError::invalidResponse(""), "Unexpected response from Gmail ()."},
        {"token unavailable", GmailError::tokenUnavailable("KeychainError"),
         "No access token available (KeychainError)."},
        {"token unavailable, empty detail", GmailError::tokenUnavailable(""), "No access token available ()."},
        {"needs reauth", GmailError::needsReauth(), "The account needs a new sign-in."},
        {"history too old", GmailError::historyTooOld(), "The saved history ID is too old. A resync is needed."},
        {"not found", GmailError::notFound(), "Gmail could not find it."},
        {"offline", GmailError::offline(), "No connection to Gmail."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.error.what(), c.sentence);
    }
}

TEST(GmailError, NamesItselfShortlyForTheLog) {
    const struct {
        const char* name;
        GmailError error;
        const char* label;
    } cases[] = {
        {"rate limited, whatever the wait", GmailError::rateLimited(30s), "rateLimited"},
        {"server", GmailError::server(503), "503"},
        {"api with a reason, never the message", GmailError::api(403, "domainPolicy", "Ask your admin"),
         "403 domainPolicy"},
        {"api without a reason", GmailError::api(400, std::nullopt, "Bad Request"), "400"},
        {"transport by the code's number", GmailError::transport(GmailErrorCode::notConnectedToInternet), "transport -1009"},
        {"invalid response, detail left out", GmailError::invalidResponse("decode GmailThread"), "invalidResponse"},
        {"token unavailable, detail left out", GmailError::tokenUnavailable("KeychainError"), "tokenUnavailable"},
        {"needs reauth", GmailError::needsReauth(), "401 reauth"},
        {"history too old", GmailError::historyTooOld(), "404 historyTooOld"},
        {"not found", GmailError::notFound(), "404"},
        {"offline", GmailError::offline(), "offline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.logLabel(), c.label);
    }
}

TEST(GmailError, EqualsOnlyTheSameCaseWithTheSamePayload) {
    const struct {
        const char* name;
        GmailError left, right;
        bool equal;
    } cases[] = {
        {"no wait against a wait of 0 s", GmailError::rateLimited(std::nullopt), GmailError::rateLimited(0s), false},
        {"two absent waits", GmailError::rateLimited(std::nullopt), GmailError::rateLimited(std::nullopt), true},
        {"waits compared as durations", GmailError::rateLimited(2s), GmailError::rateLimited(2000ms), true},
        {"different waits", GmailError::rateLimited(2s), GmailError::rateLimited(3s), false},
        {"api differing only in message", GmailError::api(403, std::nullopt, "a"),
         GmailError::api(403, std::nullopt, "b"), false},
        {"api absent reason against empty reason", GmailError::api(400, std::nullopt, std::nullopt),
         GmailError::api(400, "", std::nullopt), false},
        {"api all equal", GmailError::api(409, "conflict", "m"), GmailError::api(409, "conflict", "m"), true},
        {"server status", GmailError::server(500), GmailError::server(502), false},
        {"server against api of one status", GmailError::server(500), GmailError::api(500, std::nullopt, std::nullopt),
         false},
        {"transport codes", GmailError::transport(GmailErrorCode::timedOut), GmailError::transport(GmailErrorCode::networkConnectionLost),
         false},
        {"invalid response detail", GmailError::invalidResponse("a"), GmailError::invalidResponse("a"), true},
        {"detail of another case", GmailError::invalidResponse("a"), GmailError::tokenUnavailable("a"), false},
        {"cases without payload", GmailError::offline(), GmailError::offline(), true},
        {"notFound against historyTooOld", GmailError::notFound(), GmailError::historyTooOld(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left == c.right, c.equal);
        EXPECT_EQ(c.right == c.left, c.equal);
    }
}

TEST(GmailError, KeepsItsPayloadForCallersAndTheLog) {
    const GmailError api = GmailError::api(403, "domainPolicy", "Blocked by the administrator");
    EXPECT_EQ(api.which(), GmailError::Case::api);
    EXPECT_EQ(api.status(), 403);
    EXPECT_EQ(api.reason(), "domainPolicy");
    EXPECT_EQ(api.message(), "Blocked by the administrator");

    const GmailError copy = api;
    EXPECT_EQ(copy, api);
    EXPECT_STREQ(copy.what(), api.what());

    EXPECT_EQ(GmailError::rateLimited(5s).retryAfter(), Duration(5s));
    EXPECT_EQ(GmailError::transport(GmailErrorCode::secureConnectionFailed).code(), GmailErrorCode::secureConnectionFailed);
    EXPECT_EQ(GmailError::tokenUnavailable("TokenStoreError").detail(), "TokenStoreError");
}

}  // namespace
}  // namespace velmo
