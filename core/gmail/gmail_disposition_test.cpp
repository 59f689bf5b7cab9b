#include "core/gmail/gmail_disposition.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace velmo {

// Names the case and payload when a table row fails.
void PrintTo(const GmailDisposition& disposition, std::ostream* out) {
    struct Printer {
        std::ostream* out;
        void operator()(const GmailDisposition::Retry& retry) const {
            *out << "retry(rateLimited " << retry.rateLimited << ", status " << retry.status << ", retryAfter ";
            if (retry.retryAfter) {
                *out << retry.retryAfter->count() << " ns)";
            } else {
                *out << "none)";
            }
        }
        void operator()(const GmailDisposition::Failure& failure) const {
            *out << "failure(" << failure.error.what() << " reason " << failure.error.reason().value_or("none")
                 << ", message " << failure.error.message().value_or("none") << ")";
        }
        void operator()(const GmailDisposition::Success&) const { *out << "success"; }
        void operator()(const GmailDisposition::Unauthorized&) const { *out << "unauthorized"; }
    };
    std::visit(Printer{out}, disposition.value);
}

namespace {

using namespace std::chrono_literals;
using Retry = GmailDisposition::Retry;
using GmailDispositionFailure = GmailDisposition::Failure;

const WallTime kGmailDispositionNewYear2030 = std::chrono::sys_days(
    std::chrono::year_month_day{std::chrono::year(2030), std::chrono::January, std::chrono::day(1)});

GmailDisposition retry(bool rateLimited, std::optional<Duration> retryAfter, int status) {
    return {Retry{rateLimited, retryAfter, status}};
}

GmailDisposition apiFailure(int status, std::optional<std::string> reason = std::nullopt,
                            std::optional<std::string> message = std::nullopt) {
    return {GmailDispositionFailure{GmailError::api(status, std::move(reason), std::move(message))}};
}

std::string bodyWithMessage(std::string_view reason, std::string_view message) {
    return R"({"error":{"code":429,"errors":[{"reason":")" + std::string(reason) + R"("}],"message":")" +
           std::string(message) + R"("}})";
}

constexpr std::string_view kUserRateLimit =
    R"({"error":{"code":403,"message":"User-rate limit exceeded.","errors":[{"reason":"userRateLimitExceeded"}]}})";
constexpr std::string_view kForbidden =
    R"({"error":{"code":403,"message":"Delegation denied.","status":"PERMISSION_DENIED","errors":[{"reason":"forbidden"}]}})";
constexpr std::string_view kDetailsRateLimit =
    R"({"error":{"errors":[{"domain":"global"}],"details":[{"reason":"RATE_LIMIT_EXCEEDED"}]}})";
constexpr std::string_view kBothLists =
    R"({"error":{"errors":[{"reason":"domainPolicy"}],"details":[{"reason":"RATE_LIMIT_EXCEEDED"}],"message":"m"}})";
constexpr std::string_view kExhaustedWithOtherReason =
    R"({"error":{"status":"RESOURCE_EXHAUSTED","errors":[{"reason":"quotaExceeded"}]}})";
constexpr std::string_view kExhaustedWithoutReason = R"({"error":{"status":"RESOURCE_EXHAUSTED"}})";
constexpr std::string_view kBadRequest =
    R"({"error":{"code":400,"message":"Invalid id value","errors":[{"reason":"invalidArgument"}]}})";

TEST(GmailDisposition, SortsEveryStatus) {
    // The table holds views: a body built here must outlive it.
    const std::string retryDateBody = bodyWithMessage("backendError", "Retry after 2030-01-01T00:00:10Z");
    const struct {
        const char* name;
        int status;
        std::optional<std::string_view> header;
        std::string_view body;
        bool isHistoryList;
        GmailDisposition expected;
    } cases[] = {
        {"204", 204, std::nullopt, "", false, {GmailDisposition::Success{}}},
        {"299 with an error body", 299, std::nullopt, kForbidden, false, {GmailDisposition::Success{}}},
        {"199", 199, std::nullopt, "", false, apiFailure(199)},
        {"300", 300, std::nullopt, "", false, apiFailure(300)},
        {"400 with a body", 400, std::nullopt, kBadRequest, false,
         apiFailure(400, "invalidArgument", "Invalid id value")},
        {"400 to the history list is no stale history id", 400, std::nullopt, kBadRequest, true,
         apiFailure(400, "invalidArgument", "Invalid id value")},
        {"401, body not read", 401, "5", kUserRateLimit, false, {GmailDisposition::Unauthorized{}}},
        {"402", 402, std::nullopt, "", false, apiFailure(402)},
        {"403 rate limited by a reason under errors", 403, std::nullopt, kUserRateLimit, false,
         retry(true, std::nullopt, 403)},
        {"403 rate limited by a reason under details", 403, std::nullopt, kDetailsRateLimit, false,
         retry(true, std::nullopt, 403)},
        {"403 tests and reports the reason under errors first", 403, std::nullopt, kBothLists, false,
         apiFailure(403, "domainPolicy", "m")},
        {"403 rate limited by status, another reason", 403, std::nullopt, kExhaustedWithOtherReason, false,
         retry(true, std::nullopt, 403)},
        {"403 rate limited by status, no reason", 403, std::nullopt, kExhaustedWithoutReason, false,
         retry(true, std::nullopt, 403)},
        {"403 refused, status text not carried", 403, std::nullopt, kForbidden, false,
         apiFailure(403, "forbidden", "Delegation denied.")},
        {"403 rate limited with a header wait", 403, "4", kUserRateLimit, false, retry(true, 4s, 403)},
        {"403 refused ignores a header wait", 403, "4", kForbidden, false,
         apiFailure(403, "forbidden", "Delegation denied.")},
        {"403 empty body", 403, "4", "", false, apiFailure(403)},
        {"403 body not JSON", 403, std::nullopt, "<html>Forbidden</html>", false, apiFailure(403)},
        {"403 body with a key of the wrong type", 403, std::nullopt,
         R"({"error":{"errors":[{"reason":"userRateLimitExceeded"}],"message":7}})", false, apiFailure(403)},
        {"404 to the history list", 404, std::nullopt, kBadRequest, true, {GmailDispositionFailure{GmailError::historyTooOld()}}},
        {"404 to any other call", 404, std::nullopt, kBadRequest, false, {GmailDispositionFailure{GmailError::notFound()}}},
        {"405", 405, std::nullopt, kBadRequest, false, apiFailure(405, "invalidArgument", "Invalid id value")},
        {"428", 428, std::nullopt, "", false, apiFailure(428)},
        {"429 whatever the body says", 429, std::nullopt, kForbidden, false, retry(true, std::nullopt, 429)},
        {"429 with a body that is not JSON", 429, "3", "Too Many Requests", false, retry(true, 3s, 429)},
        {"430", 430, std::nullopt, "", false, apiFailure(430)},
        {"499", 499, std::nullopt, "", false, apiFailure(499)},
        {"500", 500, std::nullopt, "", false, retry(false, std::nullopt, 500)},
        {"503 with a header wait", 503, "7", "", false, retry(false, 7s, 503)},
        {"503 reads no wait from its message", 503, std::nullopt,
         retryDateBody, false, retry(false, std::nullopt, 503)},
        {"503 with a rate-limit body stays a server error", 503, std::nullopt, kUserRateLimit, false,
         retry(false, std::nullopt, 503)},
        {"599", 599, std::nullopt, "", false, retry(false, std::nullopt, 599)},
        {"600", 600, std::nullopt, kBadRequest, false, apiFailure(600, "invalidArgument", "Invalid id value")},
        {"a negative status", -1, std::nullopt, "", false, apiFailure(-1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GmailDisposition::classify(c.status, c.header, c.body, c.isHistoryList, kGmailDispositionNewYear2030), c.expected);
    }
}

TEST(GmailDisposition, TakesTheRateLimitWaitFromHeaderOrMessage) {
    const struct {
        const char* name;
        std::optional<std::string_view> header;
        std::string message;
        std::optional<Duration> retryAfter;
    } cases[] = {
        {"header seconds", "3", "Rate Limit Exceeded", 3s},
        {"header HTTP date", "Tue, 01 Jan 2030 00:01:00 GMT", "Rate Limit Exceeded", 60s},
        {"message date with fraction", std::nullopt, "User-rate limit exceeded.  Retry after 2030-01-01T00:00:10.500Z",
         10500ms},
        {"message date without fraction", std::nullopt, "Retry after 2030-01-01T00:00:10Z", 10s},
        {"message date in the past", std::nullopt, "Retry after 2029-12-31T00:00:00.000Z", 0s},
        {"message token that is no date", std::nullopt, "Retry after later", std::nullopt},
        {"the header wins over the message", "5", "Retry after 2030-01-01T00:00:30Z", 5s},
        {"an unreadable header leaves the message", "later", "Retry after 2030-01-01T00:00:30Z", 30s},
        {"an empty header leaves the message", "  ", "Retry after 2030-01-01T00:00:30Z", 30s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = bodyWithMessage("rateLimitExceeded", c.message);
        EXPECT_EQ(GmailDisposition::classify(429, c.header, body, false, kGmailDispositionNewYear2030), retry(true, c.retryAfter, 429));
        EXPECT_EQ(GmailDisposition::classify(403, c.header, body, false, kGmailDispositionNewYear2030), retry(true, c.retryAfter, 403));
    }
}

TEST(GmailDisposition, ComparesRetriesByEveryField) {
    EXPECT_EQ(retry(true, std::nullopt, 429), retry(true, std::nullopt, 429));
    EXPECT_NE(retry(true, std::nullopt, 429), retry(true, 0s, 429));
    EXPECT_NE(retry(true, 1s, 429), retry(true, 1s, 403));
    EXPECT_NE(retry(true, 1s, 503), retry(false, 1s, 503));
    EXPECT_NE(apiFailure(403, "forbidden"), apiFailure(403, "forbidden", "m"));
}

}  // namespace
}  // namespace velmo
