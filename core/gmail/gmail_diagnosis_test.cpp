#include "core/gmail/gmail_diagnosis.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/gmail/gmail_call.hpp"
#include "core/gmail/gmail_call_limits.hpp"
#include "core/gmail/gmail_token_provider.hpp"
#include "core/gmail/scripted_gmail_token_provider.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/http/scripted_transport.hpp"
#include "platform/net/url_error.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {
namespace {

using Check = GmailDiagnosis::Check;
using Exchange = ScriptedTransport::Exchange;

constexpr std::string_view kBase = "https://gmail.example.test";
constexpr std::string_view kGmailDiagnosisProfile = R"({"emailAddress":"ann@example.com","historyId":"77"})";
constexpr std::string_view kNoAnswer = "No answer from Gmail. Check the network and try again.";
constexpr std::string_view kNotAccepted = "The sign-in was not accepted. Run velmo-cli login for this account again.";

std::string profileURL() { return std::string(kBase) + GmailCalls::profile().target(); }
std::string historyURL() {
    return std::string(kBase) + GmailCalls::history("77", std::nullopt, 1, std::nullopt).target();
}
std::string labelsURL() { return std::string(kBase) + GmailCalls::labels().target(); }

std::string gmailDiagnosisErrorBody(int status, std::string_view reason) {
    return R"({"error":{"code":)" + std::to_string(status) + R"(,"message":"no","errors":[{"reason":")" +
           std::string(reason) + R"("}]}})";
}

Exchange gmailDiagnosisAnswer(std::string url, int status, std::string body = "{}") {
    return Exchange{.method = "GET", .url = std::move(url), .status = status, .pieces = {std::move(body)}};
}

Exchange gmailDiagnosisFailure(std::string url, UrlError::Code code) {
    return Exchange{.method = "GET", .url = std::move(url), .failure = code};
}

class GmailDiagnosisRun : public ::testing::Test {
protected:
    std::vector<Check> run(ScriptedGmailTokenProvider::Outcome current,
                           std::vector<ScriptedGmailTokenProvider::Outcome> refreshes = {}) {
        tokens = std::make_shared<ScriptedGmailTokenProvider>(std::move(current), std::move(refreshes));
        const GmailDiagnosis diagnosis(tokens, *Url::parse(kBase), transport);
        auto checks = blockOn(AsyncRuntime::shared().workers(), diagnosis.run());
        EXPECT_EQ(transport->remaining(), 0u) << "the script was not used up";
        return checks;
    }

    std::vector<std::string> authorizations() const {
        std::vector<std::string> seen;
        for (const auto& request : transport->requests()) {
            seen.push_back(headerValue(request.headers, "Authorization").value_or(""));
        }
        return seen;
    }

    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<ScriptedGmailTokenProvider> tokens;
};

TEST_F(GmailDiagnosisRun, WithoutATokenReportsOnlyTheTokenStepAndAsksNothing) {
    const struct {
        std::exception_ptr error;
        std::string reason;
    } cases[] = {
        {std::make_exception_ptr(GmailTokenProviderError::reauthRequired()), "GmailTokenProviderError"},
        {std::make_exception_ptr(UrlError(UrlError::Code::notConnectedToInternet)), "UrlError"},
        {std::make_exception_ptr(std::runtime_error("secret refresh token r-123")), "runtime_error"},
    };
    for (const auto& c : cases) {
        const auto checks = run(c.error);
        EXPECT_EQ(checks, (std::vector<Check>{{"token", std::nullopt, c.reason}}));
        EXPECT_EQ(checks.front().meaning(), kNoAnswer);
    }
    EXPECT_TRUE(transport->requests().empty());
}

TEST_F(GmailDiagnosisRun, AllWellGivesThreeChecksWithoutAdvice) {
    transport->append(gmailDiagnosisAnswer(profileURL(), 200, std::string(kGmailDiagnosisProfile)));
    transport->append(gmailDiagnosisAnswer(historyURL(), 200, R"({"historyId":"78"})"));
    transport->append(gmailDiagnosisAnswer(labelsURL(), 200, R"({"labels":[]})"));
    const auto checks = run(std::string("t1"));
    ASSERT_EQ(checks, (std::vector<Check>{{"users.getProfile", 200, std::nullopt},
                                          {"users.history.list", 200, std::nullopt},
                                          {"users.labels.list", 200, std::nullopt}}));
    for (const auto& check : checks) EXPECT_EQ(check.meaning(), std::nullopt);
    // Exactly the two headers of a plain GET, no body, and the client's deadlines of the call.
    for (const auto& request : transport->requests()) {
        EXPECT_EQ(request.headers, (HttpHeaders{{"Authorization", "Bearer t1"}, {"Accept", "application/json"}}));
        EXPECT_EQ(request.body, std::nullopt);
        EXPECT_EQ(request.idleTimeout, std::chrono::milliseconds(8000));
        EXPECT_EQ(request.totalTimeout, std::chrono::milliseconds(30000));
        // Bounded as the client bounds the same call: a history page may be the largest.
        ASSERT_TRUE(request.maxBodyBytes);
        EXPECT_LE(*request.maxBodyBytes, GmailCallLimits::kHistoryAnswerBytes);
    }
}

TEST_F(GmailDiagnosisRun, ARefreshedTokenServesTheRequestsAfterIt) {
    transport->append(gmailDiagnosisAnswer(profileURL(), 401, gmailDiagnosisErrorBody(401, "authError")));
    transport->append(gmailDiagnosisAnswer(profileURL(), 200, std::string(kGmailDiagnosisProfile)));
    transport->append(gmailDiagnosisAnswer(historyURL(), 200, "{}"));
    transport->append(gmailDiagnosisAnswer(labelsURL(), 200, "{}"));
    const auto checks = run(std::string("t1"), {std::string("t2")});
    EXPECT_EQ(checks.front(), (Check{"users.getProfile", 200, std::nullopt}));
    EXPECT_EQ(authorizations(), (std::vector<std::string>{"Bearer t1", "Bearer t2", "Bearer t2", "Bearer t2"}));
    EXPECT_EQ(tokens->rejected(), std::vector<std::string>{"t1"});
}

TEST_F(GmailDiagnosisRun, ASecond401IsTheCheckAndTheNextRequestMayRefreshAgain) {
    transport->append(gmailDiagnosisAnswer(profileURL(), 401, gmailDiagnosisErrorBody(401, "authError")));
    transport->append(gmailDiagnosisAnswer(profileURL(), 401, gmailDiagnosisErrorBody(401, "authError")));
    transport->append(gmailDiagnosisAnswer(labelsURL(), 401, gmailDiagnosisErrorBody(401, "authError")));
    transport->append(gmailDiagnosisAnswer(labelsURL(), 200, "{}"));
    const auto checks = run(std::string("t1"), {std::string("t2"), std::string("t3")});
    ASSERT_EQ(checks, (std::vector<Check>{{"users.getProfile", 401, "authError"},
                                          {"users.history.list", std::nullopt, "skipped, no history ID"},
                                          {"users.labels.list", 200, std::nullopt}}));
    EXPECT_EQ(checks[0].meaning(), kNotAccepted);
    EXPECT_EQ(checks[1].meaning(), std::nullopt);
    EXPECT_EQ(authorizations(), (std::vector<std::string>{"Bearer t1", "Bearer t2", "Bearer t2", "Bearer t3"}));
}

TEST_F(GmailDiagnosisRun, AFailedRefreshLeavesNoTokenForTheRestOfTheRun) {
    transport->append(gmailDiagnosisAnswer(profileURL(), 401, gmailDiagnosisErrorBody(401, "authError")));
    // No refresh scripted: the provider says the account must sign in again.
    const auto checks = run(std::string("t1"));
    ASSERT_EQ(checks, (std::vector<Check>{{"users.getProfile", std::nullopt, "no token"},
                                          {"users.history.list", std::nullopt, "skipped, no history ID"},
                                          {"users.labels.list", std::nullopt, "no token"}}));
    EXPECT_EQ(checks[0].meaning(), kNoAnswer);
    EXPECT_EQ(transport->requests().size(), 1u);
}

TEST_F(GmailDiagnosisRun, ABaseAddressThatFormsNoURLAsksNothing) {
    tokens = std::make_shared<ScriptedGmailTokenProvider>(std::string("t1"));
    const GmailDiagnosis diagnosis(tokens, *Url::parse("gmail.example.test"), transport);
    const auto checks = blockOn(AsyncRuntime::shared().workers(), diagnosis.run());
    EXPECT_EQ(checks, (std::vector<Check>{{"users.getProfile", std::nullopt, "no token"},
                                          {"users.history.list", std::nullopt, "skipped, no history ID"},
                                          {"users.labels.list", std::nullopt, "no token"}}));
    EXPECT_TRUE(transport->requests().empty());
}

TEST_F(GmailDiagnosisRun, AProfileWithoutARecordSkipsTheHistoryButNotTheLabels) {
    const struct {
        const char* name;
        Exchange profile;
        Check expected;
    } cases[] = {
        {"offline",
         gmailDiagnosisFailure(profileURL(), UrlError::Code::notConnectedToInternet),
         {"users.getProfile", std::nullopt, "offline"}},
        {"timed out",
         gmailDiagnosisFailure(profileURL(), UrlError::Code::timedOut),
         {"users.getProfile", std::nullopt, "transport -1001"}},
        {"untrusted",
         gmailDiagnosisFailure(profileURL(), UrlError::Code::serverCertificateUntrusted),
         {"users.getProfile", std::nullopt, "transport -1202"}},
        {"cancelled",
         gmailDiagnosisFailure(profileURL(), UrlError::Code::cancelled),
         {"users.getProfile", std::nullopt, "cancelled"}},
        {"undecodable 200",
         gmailDiagnosisAnswer(profileURL(), 200, R"({"emailAddress":"ann@example.com"})"),
         {"users.getProfile", 200, std::nullopt}},
        {"refused",
         gmailDiagnosisAnswer(profileURL(), 403, gmailDiagnosisErrorBody(403, "insufficientPermissions")),
         {"users.getProfile", 403, "insufficientPermissions"}},
        {"refused without a body", gmailDiagnosisAnswer(profileURL(), 500, ""), {"users.getProfile", 500, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport->append(c.profile);
        transport->append(gmailDiagnosisAnswer(labelsURL(), 200, "{}"));
        const auto checks = run(std::string("t1"));
        EXPECT_EQ(checks, (std::vector<Check>{c.expected,
                                              {"users.history.list", std::nullopt, "skipped, no history ID"},
                                              {"users.labels.list", 200, std::nullopt}}));
    }
}

TEST_F(GmailDiagnosisRun, A404MeansOldHistoryOnlyForTheHistoryListing) {
    transport->append(gmailDiagnosisAnswer(profileURL(), 200, std::string(kGmailDiagnosisProfile)));
    transport->append(gmailDiagnosisAnswer(historyURL(), 404, gmailDiagnosisErrorBody(404, "notFound")));
    transport->append(gmailDiagnosisAnswer(labelsURL(), 404, gmailDiagnosisErrorBody(404, "notFound")));
    const auto checks = run(std::string("t1"));
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[1].meaning(), "The saved history is too old. The app resyncs.");
    EXPECT_EQ(checks[2].meaning(), "Gmail answered 404.");
}

TEST(GmailDiagnosisCheck, LinesAndAdvice) {
    const std::string limiting = "Google is limiting requests for this account. The app waits and retries.";
    const struct {
        Check check;
        std::string line;
        std::optional<std::string> meaning;
    } cases[] = {
        {{"users.getProfile", 200, std::nullopt}, "users.getProfile  200", std::nullopt},
        {{"users.getProfile", 204, std::nullopt}, "users.getProfile  204", std::nullopt},
        {{"users.getProfile", 401, "authError"}, "users.getProfile  401 authError", std::string(kNotAccepted)},
        {{"users.getProfile", 403, "insufficientPermissions"},
         "users.getProfile  403 insufficientPermissions",
         "The sign-in lacks the Gmail permission. Sign in again and allow mail access."},
        {{"users.labels.list", 403, "dailyLimitExceeded"},
         "users.labels.list  403 dailyLimitExceeded",
         "The Cloud project used its Gmail quota for today."},
        {{"users.labels.list", 403, "domainPolicy"},
         "users.labels.list  403 domainPolicy",
         "The Google Workspace admin does not allow this app for the domain."},
        {{"users.labels.list", 403, "SERVICE_DISABLED"},
         "users.labels.list  403 SERVICE_DISABLED",
         "The Gmail API is not turned on in the app's Cloud project."},
        {{"users.labels.list", 403, "forbidden"},
         "users.labels.list  403 forbidden",
         "Google refused the request for this account."},
        {{"users.labels.list", 403, std::nullopt},
         "users.labels.list  403",
         "Google refused the request for this account."},
        {{"users.labels.list", 403, "rateLimitExceeded"}, "users.labels.list  403 rateLimitExceeded", limiting},
        {{"users.labels.list", 429, std::nullopt}, "users.labels.list  429", limiting},
        {{"users.history.list", 404, "notFound"},
         "users.history.list  404 notFound",
         "The saved history is too old. The app resyncs."},
        {{"users.getProfile", 404, "notFound"}, "users.getProfile  404 notFound", "Gmail answered 404."},
        {{"users.getProfile", 500, "backendError"}, "users.getProfile  500 backendError", "Gmail answered 500."},
        {{"users.history.list", std::nullopt, "skipped, no history ID"},
         "users.history.list  skipped, no history ID",
         std::nullopt},
        {{"users.getProfile", std::nullopt, "offline"}, "users.getProfile  offline", std::string(kNoAnswer)},
        {{"users.getProfile", std::nullopt, "transport -1001"},
         "users.getProfile  transport -1001",
         std::string(kNoAnswer)},
        {{"users.labels.list", std::nullopt, std::nullopt}, "users.labels.list  no answer", std::string(kNoAnswer)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.check.line(), c.line);
        EXPECT_EQ(c.check.meaning(), c.meaning) << c.line;
    }
}

TEST(GmailDiagnosisRedaction, ShowsTheFirstLettersAndTheDomainsEnding) {
    const struct {
        std::string address;
        std::string shown;
    } cases[] = {
        {"ann@example.com", "a\u2026@e\u2026.com"},
        {"ann.lee@mail.example.co.uk", "a\u2026@m\u2026.uk"},
        {"ann@localhost", "a\u2026@l\u2026.localhost"},
        {"a@b.c", "a\u2026@b\u2026.c"},
        // The second "@" stays in the domain.
        {"ann@b@example.com", "a\u2026@b\u2026.com"},
        {"ann@...", "a\u2026@.\u2026"},
        // A character is what a reader sees as one, accents and all.
        {"e\u0301mile@\u00e9cole.fr", "e\u0301\u2026@\u00e9\u2026.fr"},
        {"annexample.com", "\u2026"},
        {"@example.com", "\u2026"},
        {"ann@", "\u2026"},
        {"@", "\u2026"},
        {"", "\u2026"},
    };
    for (const auto& c : cases) EXPECT_EQ(GmailDiagnosis::redacted(c.address), c.shown) << c.address;
}

// The three requests over real HTTP to the loopback fake, with what Gmail would see of them.
TEST(GmailDiagnosisOverHTTP, AsksTheLoopbackGmailForProfileHistoryAndLabels) {
    FakeGmailServer server;
    server.mailbox().addSample();
    server.requireToken("t1");
    auto tokens = std::make_shared<ScriptedGmailTokenProvider>(std::string("t1"));
    const GmailDiagnosis diagnosis(tokens, *Url::parse(server.baseUrl()), std::make_shared<CurlTransport>());
    const auto checks = blockOn(AsyncRuntime::shared().workers(), diagnosis.run());
    EXPECT_EQ(checks, (std::vector<Check>{{"users.getProfile", 200, std::nullopt},
                                          {"users.history.list", 200, std::nullopt},
                                          {"users.labels.list", 200, std::nullopt}}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].path, "/gmail/v1/users/me/history");
    EXPECT_EQ(requests[1].queryValues("startHistoryId"), std::vector<std::string>{server.mailbox().historyId()});
    EXPECT_EQ(requests[1].queryValues("maxResults"), std::vector<std::string>{"1"});
    EXPECT_TRUE(requests[1].queryValues("labelId").empty());
    EXPECT_TRUE(requests[1].queryValues("pageToken").empty());
    for (const auto& request : requests) EXPECT_EQ(request.header("User-Agent"), std::nullopt);
}

}  // namespace
}  // namespace velmo
