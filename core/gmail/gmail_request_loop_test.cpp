// The request loop of GmailClient over real TCP to the loopback fake, with waits on a clock
// that jumps ahead instead of sleeping, so every wait is recorded and none is spent.
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/gmail/detail/gmail_test_support.hpp"
#include "core/gmail/gmail_client.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_request_scheduler.hpp"
#include "core/gmail/gmail_system_connectivity.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "core/gmail/scripted_gmail_token_provider.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/async_stream.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/jumping_clock.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/log/log_capture.hpp"
#include "platform/net/scripted_path_monitor.hpp"
#include "platform/http/http_transport.hpp"
#include "platform/net/url_error.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kGmailRequestLoopProfile = R"({"emailAddress":"ann@example.com","historyId":"77"})";
constexpr std::string_view kLabel = R"({"id":"Label_1","name":"Trips"})";

// The time readings and the sleeps handed out come from the same clock, so a wait the client takes
// also moves the time its scheduler measures a hold against.
GmailClock gmailClockOf(const JumpingClock& clock) { return GmailClock{clock.uptime(), clock.sleep(), clock.clock()}; }

// The reason ends up in the log line and, for the 403 case, in the thrown error together with the
// fixed message "refused". It is inserted as it stands, so it must not contain a quote or a
// backslash.
std::string gmailRequestLoopErrorBody(int status, std::string_view reason) {
    return R"({"error":{"code":)" + std::to_string(status) + R"(,"message":"refused","errors":[{"reason":")" +
           std::string(reason) + R"("}]}})";
}

// With the default empty body there is no reason to read, which is why the expected log lines for
// such answers have a blank before the comma, as in "answered 503 , try 1".
FakeAnswer gmailRequestLoopAnswer(int status, std::string body = {}, std::vector<std::pair<std::string, std::string>> headers = {}) {
    return FakeAnswer{.status = status, .headers = std::move(headers), .body = std::move(body)};
}

FakeAnswer unauthorized() { return gmailRequestLoopAnswer(401, gmailRequestLoopErrorBody(401, "authError")); }

// What became of one run. At most one of the three is set; none is when the run threw something
// unexpected, which fails the test by itself.
struct Outcome {
    std::optional<GmailError> error;
    bool cancelled = false;
    bool ok = false;
};

// Fixture for runs against one loopback server. A test may call makeClient several times: client
// and token provider are then replaced, while the server's list of requests and the clock's list
// of sleeps go on growing. Tests that build several clients therefore compare differences, or
// start a new clock.
class RequestLoop : public ::testing::Test {
protected:
    // `current` is what the provider answers when asked for the token, either a token or an
    // exception to throw; `refreshes` are the replacements it has to give after a refusal.
    void makeClient(ScriptedGmailTokenProvider::Outcome current,
                    std::vector<ScriptedGmailTokenProvider::Outcome> refreshes = {}, std::int64_t concurrency = 1) {
        tokens = std::make_shared<ScriptedGmailTokenProvider>(std::move(current), std::move(refreshes));
        auto configuration = GmailClientConfiguration::shipped();
        configuration.baseURL = *Url::parse(server.baseUrl());
        // Without jitter the backoff is exactly 1 s, 2 s, 4 s, 8 s, so the recorded sleeps can be
        // compared for equality.
        configuration.retry.jitter = [] { return 0.0; };
        configuration.clock = gmailClockOf(clock);
        // No pace: the only waits the clock sees are the loop's own and the holds it places.
        configuration.quota.budget.pace.reset();
        // With the default of 1, a single admission that is not returned blocks the next one. That
        // is what makes admitsAtOnce() a check for a kept admission at the end of a run.
        configuration.quota.budget.maxConcurrentRequests = concurrency;
        // The limits are copied here, so a test that shortens them has to do so before it calls
        // makeClient.
        configuration.limits = limits;
        client = std::make_unique<GmailClient>(tokens, std::move(configuration));
    }

    // Blocks the test's thread until the work has finished on the worker threads. An error thrown
    // by the work comes out of this call, and outcomeOf depends on that.
    template <class R>
    R run(asio::awaitable<R> work) {
        return blockOn(AsyncRuntime::shared().workers(), std::move(work));
    }

    // Runs a call and turns its end into an Outcome, dropping the decoded value. With `admitted`
    // set, the caller must already have acquired an admission from the client's scheduler; the run
    // uses it and gives it back.
    template <class R>
    Outcome outcomeOf(GmailCall<R> call, bool admitted = false) {
        Outcome outcome;
        try {
            (void)run(client->execute(std::move(call), GmailPriority::sync, admitted));
            outcome.ok = true;
        } catch (const GmailError& error) {
            outcome.error = error;
        } catch (const std::exception& error) {
            // Cancellation is told apart by asking isCancellation, since it has no catch clause of
            // its own. Everything else that gets here is a failure of the test and not an outcome
            // to compare.
            outcome.cancelled = isCancellation(error);
            if (!outcome.cancelled) ADD_FAILURE() << "unexpected error: " << error.what();
        }
        return outcome;
    }

    std::vector<std::string> authorizations() const {
        std::vector<std::string> seen;
        // A request without the header adds an empty string, so the result keeps one entry per
        // request, in the server's order.
        for (const auto& request : server.requests()) seen.push_back(request.header("Authorization").value_or(""));
        return seen;
    }

    bool admitsAtOnce() { return detail::admitsAtOnce(client->scheduler()); }

    FakeGmailServer server;
    JumpingClock clock;
    GmailCallLimits limits{};
    std::shared_ptr<ScriptedGmailTokenProvider> tokens;
    // Being declared last, the client is destroyed first, while the provider, clock and server it
    // was built with still exist.
    std::unique_ptr<GmailClient> client;
};

// "Gmail <label> answered <status> <reason>, try <n>" for every line of the sync log.
std::vector<std::string> loopLines(const LogCapture& capture) {
    std::vector<std::string> lines;
    for (const auto& line : capture.lines()) {
        // Other categories and levels are dropped, so an empty result speaks only for the loop's
        // own notices and not for the whole log.
        if (line.subsystem == "velmo" && line.category == "sync" && line.level == LogLevel::notice) {
            lines.push_back(line.message);
        }
    }
    return lines;
}

TEST_F(RequestLoop, ActsOnEachAnswerAsItsStatusSays) {
    struct Case {
        const char* name;
        bool idempotent;  // profile() is; createLabel() is not
        // Serves twice: these answers are queued on the server, and their number is the number of
        // requests expected, so both a missing try and an extra one fail the case.
        std::vector<FakeAnswer> answers;
        std::optional<GmailError> thrown;  // absent: success
        // The sleeps the clock must have recorded, in order. An empty list means that the run
        // ended or succeeded without waiting.
        std::vector<Duration> waits;
        std::vector<std::string> lines;
    };
    const std::string label(kLabel);
    // Five tries are the most a run makes: five 503s give four waits, 1 + 2 + 4 + 8 = 15 s, and
    // the fifth answer is thrown without another wait. Retry-After 10 makes the single wait 10 s
    // where the backoff would be 1 s; 120 is more than the loop waits, so the run ends after one
    // request. A 429 is repeated even for createLabel, because the request was refused, while a
    // 500 is not and marks the error as one whose call may have taken effect.
    const std::vector<Case> cases = {
        {"200 at once", true, {gmailRequestLoopAnswer(200, std::string(kGmailRequestLoopProfile))}, std::nullopt, {}, {}},
        {"503 five times with backoff",
         true,
         std::vector<FakeAnswer>(5, gmailRequestLoopAnswer(503, gmailRequestLoopErrorBody(503, "backendError"))),
         GmailError::server(503),
         {1s, 2s, 4s, 8s},
         {"Gmail getProfile answered 503 backendError, try 1", "Gmail getProfile answered 503 backendError, try 2",
          "Gmail getProfile answered 503 backendError, try 3", "Gmail getProfile answered 503 backendError, try 4",
          "Gmail getProfile answered 503 backendError, try 5"}},
        {"503 then 200", true, {gmailRequestLoopAnswer(503), gmailRequestLoopAnswer(200, std::string(kGmailRequestLoopProfile))}, std::nullopt, {1s},
         {"Gmail getProfile answered 503 , try 1"}},
        {"500 on a call that must not repeat",
         false,
         {gmailRequestLoopAnswer(500, gmailRequestLoopErrorBody(500, "backendError"))},
         GmailError::server(500).markedMayHaveTakenEffect(),
         {},
         {"Gmail labelsCreate answered 500 backendError, try 1"}},
        {"429 with Retry-After 10 on a call that must not repeat",
         false,
         {gmailRequestLoopAnswer(429, gmailRequestLoopErrorBody(429, "rateLimitExceeded"), {{"Retry-After", "10"}}), gmailRequestLoopAnswer(200, label)},
         std::nullopt,
         {10s},
         {"Gmail labelsCreate answered 429 rateLimitExceeded, try 1"}},
        {"429 asking longer than the loop waits",
         true,
         {gmailRequestLoopAnswer(429, gmailRequestLoopErrorBody(429, "rateLimitExceeded"), {{"Retry-After", "120"}})},
         GmailError::rateLimited(120s),
         {},
         {"Gmail getProfile answered 429 rateLimitExceeded, try 1"}},
        {"503 asking longer than the loop waits",
         true,
         {gmailRequestLoopAnswer(503, {}, {{"Retry-After", "120"}})},
         GmailError::server(503),
         {},
         {"Gmail getProfile answered 503 , try 1"}},
        {"403 without a rate-limit reason",
         true,
         {gmailRequestLoopAnswer(403, gmailRequestLoopErrorBody(403, "insufficientPermissions"))},
         GmailError::api(403, "insufficientPermissions", "refused"),
         {},
         {"Gmail getProfile answered 403 insufficientPermissions, try 1"}},
        {"404", true, {gmailRequestLoopAnswer(404)}, GmailError::notFound(), {}, {"Gmail getProfile answered 404 , try 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock lets each case compare the whole list of sleeps. The server stays the same,
        // so its requests are counted from `before`.
        clock = JumpingClock();
        makeClient(std::string("t1"));
        const std::size_t before = server.requests().size();
        for (const auto& a : c.answers) server.enqueue(a);
        const LogCapture capture;
        const Outcome outcome = c.idempotent ? outcomeOf(GmailCalls::profile()) : outcomeOf(GmailCalls::createLabel("Trips"));
        if (c.thrown) {
            // ASSERT_TRUE leaves the test when there is no error, so the comparison below never
            // reads an empty optional.
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(*outcome.error, *c.thrown) << outcome.error->what();
        } else {
            EXPECT_TRUE(outcome.ok);
        }
        EXPECT_EQ(server.requests().size() - before, c.answers.size());
        EXPECT_EQ(clock.sleeps(), c.waits);
        EXPECT_EQ(loopLines(capture), c.lines);
        EXPECT_TRUE(admitsAtOnce()) << "an admission was kept";
    }
}

// Both halves ask for 120 s and both runs end at once with an error. They differ in what the next
// request meets: after the 429 the scheduler holds it, after the 503 it goes straight out.
TEST_F(RequestLoop, ARateLimitHoldsTheWholeAccountButAServerErrorDoesNot) {
    makeClient(std::string("t1"));
    server.enqueue(gmailRequestLoopAnswer(429, gmailRequestLoopErrorBody(429, "rateLimitExceeded"), {{"Retry-After", "120"}}));
    const Outcome limited = outcomeOf(GmailCalls::profile());
    ASSERT_TRUE(limited.error);
    EXPECT_EQ(*limited.error, GmailError::rateLimited(120s));
    EXPECT_TRUE(clock.sleeps().empty()) << "the run itself does not wait";

    // The next request of the account waits out the cap, not the 120 s asked for.
    server.enqueue(gmailRequestLoopAnswer(200, std::string(kGmailRequestLoopProfile)));
    EXPECT_TRUE(outcomeOf(GmailCalls::profile()).ok);
    // The run that failed did not sleep, so the clock shows just the hold the second request sat
    // out in the scheduler: 64 s.
    EXPECT_EQ(clock.now(), 64s);

    // The new client has a scheduler without a hold, but the clock keeps its 64 s, so the second
    // half compares with `before` and not with zero.
    makeClient(std::string("t1"));
    const Duration before = clock.now();
    server.enqueue(gmailRequestLoopAnswer(503, {}, {{"Retry-After", "120"}}));
    server.enqueue(gmailRequestLoopAnswer(200, std::string(kGmailRequestLoopProfile)));
    EXPECT_EQ(*outcomeOf(GmailCalls::profile()).error, GmailError::server(503));
    EXPECT_TRUE(outcomeOf(GmailCalls::profile()).ok);
    EXPECT_EQ(clock.now(), before) << "a server error holds nobody";
}

// A 401 leads to one refresh and an immediate second exchange, outside the count of attempts. Only
// one such replacement is allowed in a run.
TEST_F(RequestLoop, ReplacesARefusedTokenOnceWithoutCountingAnAttempt) {
    makeClient(std::string("t1"), {std::string("t2")});
    server.enqueue(unauthorized());
    server.enqueue(gmailRequestLoopAnswer(200, std::string(kGmailRequestLoopProfile)));
    const LogCapture capture;
    // Calls perform directly because its result tells which token the answer was obtained with,
    // which execute does not return. The request is built from the token handed to the lambda, and
    // that is how the second exchange comes to carry "t2".
    const auto raw = run(client->perform(1, GmailPriority::sync, true, false, "getProfile", false, nullptr,
                                         [this](const std::string& token) {
                                             HttpRequest request;
                                             request.url = server.baseUrl() + "/gmail/v1/users/me/profile";
                                             request.headers = {{"Authorization", "Bearer " + token}};
                                             return request;
                                         }));
    EXPECT_EQ(raw.token, "t2");
    EXPECT_EQ(authorizations(), (std::vector<std::string>{"Bearer t1", "Bearer t2"}));
    EXPECT_EQ(tokens->rejected(), std::vector<std::string>{"t1"});
    EXPECT_EQ(loopLines(capture), std::vector<std::string>{"Gmail getProfile answered 401 authError, try 1"});
    // The replacement goes out without any backoff, since the refusal was about the token and not
    // about load.
    EXPECT_TRUE(clock.sleeps().empty());

    // A second refusal in the same run means the account has to sign in again.
    makeClient(std::string("t1"), {std::string("t2")});
    server.enqueue(unauthorized());
    server.enqueue(unauthorized());
    const LogCapture again;
    EXPECT_EQ(*outcomeOf(GmailCalls::profile()).error, GmailError::needsReauth());
    // Both lines say "try 1": the exchange after the refresh still belongs to the first attempt.
    EXPECT_EQ(loopLines(again), (std::vector<std::string>{"Gmail getProfile answered 401 authError, try 1",
                                                          "Gmail getProfile answered 401 authError, try 1"}));
    // Only "t1" was turned in for a new token. The refusal of "t2" ends the run with needsReauth
    // and asks the provider for nothing more.
    EXPECT_EQ(tokens->rejected(), std::vector<std::string>{"t1"});
}

TEST_F(RequestLoop, ConcurrentRefusalsShareOneRefresh) {
    // With two refreshes, a second one would hand out "t3", which Gmail refuses.
    makeClient(std::string("t1"), {std::string("t2"), std::string("t3")}, 10);
    // No answers are queued in this test, so the profile comes from the sample mailbox once the
    // token is the required one.
    server.mailbox().addSample();
    server.requireToken("t2");
    std::vector<std::future<GmailProfile>> runs;
    for (int i = 0; i < 6; ++i) {
        // All six runs are started before the first result is awaited, and the concurrency of 10
        // lets them be under way together, so several can be refused with "t1" at the same time.
        runs.push_back(asio::co_spawn(AsyncRuntime::shared().workers(),
                                      client->execute(GmailCalls::profile(), GmailPriority::sync), asio::use_future));
    }
    for (auto& run : runs) EXPECT_EQ(run.get().emailAddress, "ann@example.com");
    // A run whose refusal of "t1" arrives after the refresh has finished must take the new token
    // as well. Turning in "t1" a second time would show here as a second entry.
    EXPECT_EQ(tokens->rejected(), std::vector<std::string>{"t1"});
}

// Whatever the token provider throws reaches the caller as a GmailError, except cancellation,
// which stays a cancellation so that callers can still recognise it.
TEST_F(RequestLoop, NormalisesTokenFailures) {
    struct Case {
        const char* name;
        std::exception_ptr failure;
        std::optional<GmailError> thrown;  // absent: the cancellation error
    };
    // The two network failures part ways: no connection becomes the offline error, while a timeout
    // stays a transport error with its code. For an unknown exception only the type name is kept,
    // "out_of_range", because its text may contain the token, as the one here does.
    const std::vector<Case> cases = {
        {"re-authorisation", std::make_exception_ptr(GmailTokenProviderError::reauthRequired()),
         GmailError::needsReauth()},
        {"a Gmail error", std::make_exception_ptr(GmailError::offline()), GmailError::offline()},
        {"no network", std::make_exception_ptr(UrlError(UrlError::Code::notConnectedToInternet)),
         GmailError::offline()},
        {"a broken exchange", std::make_exception_ptr(UrlError(UrlError::Code::timedOut)),
         GmailError::transport(UrlError::Code::timedOut)},
        {"anything else", std::make_exception_ptr(std::out_of_range("ya29.token-in-the-text")),
         GmailError::tokenUnavailable("out_of_range")},
        {"cancellation", cancellationError(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entering with an admission of the whole concurrency: a failure must give it back.
        makeClient(c.failure, {}, 1);
        // Takes the only slot on the caller's behalf, to match the `true` passed to outcomeOf on
        // the next line.
        run(client->scheduler().acquire(1, GmailPriority::sync));
        const Outcome outcome = outcomeOf(GmailCalls::profile(), true);
        if (c.thrown) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(*outcome.error, *c.thrown);
        } else {
            EXPECT_TRUE(outcome.cancelled);
        }
        // The token is obtained before anything is sent, so its failure leaves the server
        // untouched.
        EXPECT_TRUE(server.requests().empty());
        EXPECT_TRUE(admitsAtOnce()) << "the caller's admission was kept";
    }
}

// The 401 uses up the caller's admission, so the exchange with "t2" and the one after the 503 each
// have to acquire their own. If the first were still held at that point, the run would wait for
// itself forever.
TEST_F(RequestLoop, UsesTheCallersAdmissionOnlyForTheFirstExchange) {
    // Concurrency 1: any acquisition while the caller's admission is held would never return.
    makeClient(std::string("t1"), {std::string("t2")}, 1);
    server.enqueue(unauthorized());
    server.enqueue(gmailRequestLoopAnswer(503));
    server.enqueue(gmailRequestLoopAnswer(200, std::string(kGmailRequestLoopProfile)));
    run(client->scheduler().acquire(1, GmailPriority::sync));
    EXPECT_TRUE(outcomeOf(GmailCalls::profile(), true).ok);
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_TRUE(admitsAtOnce());

    run(client->scheduler().acquire(1, GmailPriority::sync));
    // The path lacks its leading slash, so no request URL can be made from it and the call fails
    // while it still holds the caller's admission. This is an early way out that has to release it
    // too.
    EXPECT_EQ(*outcomeOf(GmailCall<GmailProfile>{.method = GmailHTTPMethod::get,
                                                 .path = "no-slash",
                                                 .query = {},
                                                 .body = {},
                                                 .contentType = {},
                                                 .cost = GmailCost::Method::getProfile},
                         true)
                   .error,
              GmailError::invalidResponse("request url"));
    EXPECT_TRUE(admitsAtOnce()) << "a call without a URL kept the caller's admission";
}

TEST_F(RequestLoop, RepeatsABrokenExchangeOnlyWhenTheCallMayRepeat) {
    makeClient(std::string("t1"));
    // The connection breaks off after 100 of the 4000 bytes. The request had arrived by then, so
    // the client cannot tell whether the call took effect.
    const auto broken = [] { return FakeAnswer{.body = std::string(4000, 'x'), .dropAfter = 100}; };
    server.enqueue(broken());
    const Outcome send = outcomeOf(GmailCalls::createLabel("Trips"));
    ASSERT_TRUE(send.error);
    EXPECT_EQ(send.error->which(), GmailError::Case::transport);
    EXPECT_TRUE(send.error->mayHaveTakenEffect()) << "Gmail may have created the label";
    EXPECT_EQ(server.requests().size(), 1u);

    server.enqueue(broken());
    server.enqueue(gmailRequestLoopAnswer(200, std::string(kGmailRequestLoopProfile)));
    EXPECT_TRUE(outcomeOf(GmailCalls::profile()).ok);
    // The label call before it gave up without sleeping, so the list holds only the one backoff
    // between the two profile tries.
    EXPECT_EQ(clock.sleeps(), std::vector<Duration>{1s});
    EXPECT_TRUE(admitsAtOnce());
}

TEST_F(RequestLoop, TellsAGmailThatStallsAsARefusalAfterTwoDeadlines) {
    // Deadlines this short stand for the shipped seconds; the stalls outlast them many times.
    limits.smallFirstByte = 400ms;
    limits.smallWhole = 1500ms;
    // Stays silent far beyond the 400 ms allowed for the first byte.
    const FakeAnswer stalled{.body = std::string(kGmailRequestLoopProfile), .delay = 60s};
    // Starts in time for the first-byte deadline but needs 10,000 / 10 = 1000 steps of 100 ms,
    // about 100 s. At 1500 ms only some 150 bytes have come, so it is the deadline for the whole
    // answer that ends it.
    const FakeAnswer dripping{.body = std::string(10'000, ' '), .dripBytes = 10, .dripInterval = 100ms};
    const struct {
        const char* name;
        FakeAnswer answer;
        bool idempotent;
        std::size_t tries;
    } cases[] = {
        {"no answer to a call that may repeat", stalled, true, 2},
        {"an answer that drips past its whole deadline", dripping, true, 2},
        {"no answer to a call that must not repeat", stalled, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeClient(std::string("t1"));
        // Queues just as many answers as there should be tries; the difference in requests below
        // then shows whether the loop stopped where it should.
        for (std::size_t i = 0; i < c.tries; ++i) server.enqueue(c.answer);
        const std::size_t before = server.requests().size();
        // The clock is shared by the cases here, so the sleeps are counted from this point, like
        // the requests.
        const std::size_t sleepsBefore = clock.sleeps().size();
        const Outcome outcome = c.idempotent ? outcomeOf(GmailCalls::profile()) : outcomeOf(GmailCalls::createLabel("Trips"));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->which(), GmailError::Case::offline);
        EXPECT_EQ(outcome.error->mayHaveTakenEffect(), !c.idempotent) << "Gmail may have created the label";
        EXPECT_EQ(server.requests().size() - before, c.tries);
        // One wait lies between two tries, and none follows the last: 2 tries give 1 sleep, 1 try
        // gives 0.
        EXPECT_EQ(clock.sleeps().size() - sleepsBefore, c.tries - 1);
        EXPECT_TRUE(admitsAtOnce());
    }
}

TEST_F(RequestLoop, EndsACallWhoseAnswerGrowsPastWhatItCanNeed) {
    makeClient(std::string("t1"));
    // A list page is a few kilobytes; this one gzips 64 MB of blanks into some 64 KB.
    server.enqueue(FakeAnswer{.body = std::string(std::size_t{64} << 20, ' '), .gzip = true});
    const Outcome outcome = outcomeOf(GmailCalls::threads(GmailListQuery{.labelIDs = {"INBOX"}}));
    ASSERT_TRUE(outcome.error);
    // This is a transport error like that of a dropped connection, yet it is not repeated,
    // although listing threads changes nothing at Gmail.
    EXPECT_EQ(*outcome.error, GmailError::transport(UrlError::Code::dataLengthExceedsMaximum));
    EXPECT_EQ(server.requests().size(), 1u) << "the same answer would come again";
    EXPECT_TRUE(admitsAtOnce());
}

TEST_F(RequestLoop, RetriesWhileOfflineThenGivesUp) {
    std::string base;
    {
        // This server exists only to obtain an address. It is gone at the end of the block, so
        // nothing of it listens there when the client connects.
        const FakeGmailServer gone;
        base = gone.baseUrl();
    }
    // Built by hand because makeClient would point the client at the fixture's running server.
    tokens = std::make_shared<ScriptedGmailTokenProvider>(std::string("t1"));
    auto configuration = GmailClientConfiguration::shipped();
    configuration.baseURL = *Url::parse(base);
    configuration.retry.jitter = [] { return 0.0; };
    configuration.clock = gmailClockOf(clock);
    configuration.quota.budget.pace.reset();
    client = std::make_unique<GmailClient>(tokens, std::move(configuration));
    const LogCapture capture;
    const Outcome outcome = outcomeOf(GmailCalls::createLabel("Trips"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, GmailError::offline()) << "a request that never left is not marked";
    // Creating a label is not repeated once it may have reached Gmail, but here no connection came
    // about, so all five tries are made, with four waits between them.
    EXPECT_EQ(clock.sleeps(), (std::vector<Duration>{1s, 2s, 4s, 8s}));
    // These lines record answers, and there was none.
    EXPECT_TRUE(loopLines(capture).empty());
    EXPECT_TRUE(admitsAtOnce());
}

TEST_F(RequestLoop, ACancelledRunGivesItsAdmissionBack) {
    makeClient(std::string("t1"), {}, 1);
    // Keeps the exchange open long enough for the cancellation to arrive in the middle of it.
    server.enqueue(FakeAnswer{.delay = 60s});
    GmailClient& used = *client;
    const Task running = Task::spawn(AsyncRuntime::shared().workers(), [&used]() -> asio::awaitable<void> {
        (void)co_await used.execute(GmailCalls::profile(), GmailPriority::sync);
    });
    // Cancel once the request is out, so the exchange itself is what gets cut. The wait only
    // guards against a request that never arrives.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (server.requests().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(server.requests().size(), 1u);
    running.cancel();
    try {
        // Joining rethrows how the run ended. It also makes sure that the run is over before the
        // admission is checked.
        run(running.join());
        ADD_FAILURE() << "the run was not cancelled";
    } catch (const std::exception& error) {
        EXPECT_TRUE(isCancellation(error)) << error.what();
    }
    EXPECT_TRUE(admitsAtOnce());
}

// Hands out "t1", and "t2" in its place, noting the thread each refresh ran on.
class ThreadNotingTokenProvider final : public GmailTokenProvider {
public:
    // Answers "t1" even after a refresh, so with a server that requires "t2" a call can succeed
    // only with the token that refreshAccessToken returned.
    asio::awaitable<std::string> accessToken() override { co_return "t1"; }
    asio::awaitable<std::string> refreshAccessToken(std::string) override {
        // There is no co_await while the lock is held, so the thread that locked the mutex is also
        // the one that unlocks it.
        std::lock_guard lock(mutex_);
        refreshThreads_.push_back(std::this_thread::get_id());
        co_return "t2";
    }
    [[nodiscard]] std::vector<std::thread::id> refreshThreads() const {
        // Returns a copy made under the lock, so the caller can read it while other refreshes add
        // to the list.
        std::lock_guard lock(mutex_);
        return refreshThreads_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::thread::id> refreshThreads_;
};

TEST(GmailClientRefresh, RunsOnTheExecutorTheClientWasGiven) {
    ManualMainExecutor main;
    FakeGmailServer server;
    server.mailbox().addSample();
    // Makes sure that the provider's first token is refused, since without a refusal no refresh
    // would run and there would be no thread to compare.
    server.requireToken("t2");
    auto tokens = std::make_shared<ThreadNotingTokenProvider>();
    auto configuration = GmailClientConfiguration::shipped();
    configuration.baseURL = *Url::parse(server.baseUrl());
    GmailClient client(tokens, std::move(configuration), nullptr, nullptr, main.executor());
    EXPECT_EQ(main.run(client.profile()).emailAddress, "ann@example.com");
    // The manual executor runs its work on the thread that calls main.run, here the test's own.
    // One entry with this id therefore shows both that there was a single refresh and that it ran
    // on the given executor.
    EXPECT_EQ(tokens->refreshThreads(), std::vector<std::thread::id>{std::this_thread::get_id()});
}

// Answers every request with a 503 whose body ends only when the test says, so that the test can
// queue a cancellation ahead of the end: the request loop then resumes with a whole answer and a
// cancellation that has arrived but not yet been thrown.
class HeldBodyTransport final : public HttpTransport {
public:
    // Returns the head at once with a body that is still open, so the caller goes on to wait for
    // the end of the body. The writing end is stored before the response is returned, so endBodies
    // cannot miss a request whose caller is already reading.
    asio::awaitable<HttpStreamedResponse> stream(HttpRequest, HttpProgress) override {
        auto pair = AsyncStream<std::string>::make();
        {
            std::lock_guard lock(mutex_);
            open_.push_back(pair.second);
        }
        co_return HttpStreamedResponse{HttpResponseHead{.status = 503}, std::move(pair.first)};
    }

    // Ends the body of every request still open; false when none was.
    bool endBodies() {
        std::vector<AsyncStream<std::string>::Continuation> open;
        {
            std::lock_guard lock(mutex_);
            // The list is taken out under the lock and finished outside it: ending a body may
            // resume a reader that calls stream again, which needs the same mutex. Emptying the
            // list also means that a later call reports only requests made since.
            open.swap(open_);
        }
        for (const auto& body : open) body.finish();
        return !open.empty();
    }

private:
    std::mutex mutex_;
    std::vector<AsyncStream<std::string>::Continuation> open_;
};

TEST(GmailClientCancellation, ACancellationArrivingWithTheAnswerEndsTheRunAfterTheAdmissionIsBack) {
    using Run = std::function<asio::awaitable<void>(GmailClient&)>;
    const struct {
        const char* name;
        Run run;
    } cases[] = {
        {"a request",
         [](GmailClient& client) -> asio::awaitable<void> {
             (void)co_await client.execute(GmailCalls::profile(), GmailPriority::sync);
         }},
        {"a batch pass",
         [](GmailClient& client) -> asio::awaitable<void> {
             std::vector<GmailCall<GmailThread>> calls{GmailCalls::thread("t1", GmailThreadFormat::minimal, {}),
                                                       GmailCalls::thread("t2", GmailThreadFormat::minimal, {})};
             (void)co_await client.batch(std::move(calls), GmailPriority::sync, false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Client and tasks run on this executor, which moves only when the test lets it. That
        // fixes the order of cancellation and answer, which real threads would leave to chance.
        ManualMainExecutor main;
        JumpingClock clock;
        auto transport = std::make_shared<HeldBodyTransport>();
        auto configuration = GmailClientConfiguration::shipped();
        configuration.retry.jitter = [] { return 0.0; };
        configuration.clock = gmailClockOf(clock);
        configuration.quota.budget.pace.reset();
        // One slot, so that the acquisition at the end of the case can finish only if the
        // cancelled run has released its own.
        configuration.quota.budget.maxConcurrentRequests = 1;
        GmailClient client(std::make_shared<ScriptedGmailTokenProvider>(std::string("t1")), std::move(configuration),
                           transport, nullptr, main.executor());
        // The task stores its error here instead of letting it escape, and the test looks at it
        // once the task has finished. It is declared before the task that refers to it and so
        // outlives it.
        std::exception_ptr thrown;
        const Task running = Task::spawn(main.executor(), [&client, &thrown, run = c.run]() -> asio::awaitable<void> {
            try {
                co_await run(client);
            } catch (...) {
                thrown = std::current_exception();
            }
        });
        // Brings the run to the point where its request is out and it waits for the end of the
        // body.
        main.runUntilIdle();
        running.cancel();  // queued ahead of the answer's end
        ASSERT_TRUE(transport->endBodies());
        main.runUntilIdle();

        // A further try would open another body that nobody ends, and the task would still be
        // waiting for it.
        EXPECT_TRUE(running.isFinished()) << "the 503 was retried";
        EXPECT_TRUE(isCancellation(thrown));
        EXPECT_FALSE(transport->endBodies()) << "nothing went out after the cancellation";
        // With the slot still taken this acquisition would stay parked in the scheduler, and the
        // executor would go idle with the task unfinished.
        auto admission = Task::spawn(main.executor(), [&client]() -> asio::awaitable<void> {
            co_await client.scheduler().acquire(1, GmailPriority::userInitiated);
        });
        main.runUntilIdle();
        EXPECT_TRUE(admission.isFinished()) << "the admission was given back";
    }
}

TEST(GmailClientConnectivity, HoldsRequestsWhileOfflineAndStopsWatchingWithTheClient) {
    ManualMainExecutor main;
    FakeGmailServer server;
    server.mailbox().addSample();
    // Starts out offline.
    ScriptedPathMonitor monitor(false);
    auto configuration = GmailClientConfiguration::shipped();
    configuration.baseURL = *Url::parse(server.baseUrl());
    auto client = std::make_unique<GmailClient>(std::make_shared<ScriptedGmailTokenProvider>(std::string("t1")),
                                                std::move(configuration), nullptr,
                                                std::make_shared<GmailSystemConnectivity>(monitor), main.executor());
    GmailClient& used = *client;
    std::optional<GmailProfile> profile;
    const Task running = Task::spawn(main.executor(), [&used, &profile]() -> asio::awaitable<void> {
        profile = co_await used.profile();  // the form without a priority, through the client itself
    });
    // While offline the scheduler leaves the request in its queue and sets no timer, so the
    // executor becomes idle instead of running on.
    main.runUntilIdle();
    EXPECT_EQ(monitor.watcherCount(), 1u);
    EXPECT_TRUE(server.requests().empty()) << "nothing goes out while offline";

    monitor.report(true);
    // The answer comes over a real connection, so the executor has to be run until the task has
    // ended and not merely until it is idle for a moment.
    main.run(running.join());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->emailAddress, "ann@example.com");

    client.reset();
    // Destroying the client leaves work queued on the executor, such as the shutdown its scheduler
    // posts, so the queue is emptied before the watchers are counted.
    main.runUntilIdle();
    EXPECT_EQ(monitor.watcherCount(), 0u);
}

// The run passes through a refusal, a refresh and a server error, so both tokens are in use while
// the loop writes its log lines. Both contain the word searched for.
TEST_F(RequestLoop, NeverLogsTheToken) {
    makeClient(std::string("ya29.first-secret"), {std::string("ya29.second-secret")});
    server.enqueue(unauthorized());
    server.enqueue(gmailRequestLoopAnswer(503));
    server.enqueue(gmailRequestLoopAnswer(200, std::string(kGmailRequestLoopProfile)));
    const LogCapture capture;
    EXPECT_TRUE(outcomeOf(GmailCalls::profile()).ok);
    // Without any captured message the loop below would check nothing and the test would pass for
    // the wrong reason.
    ASSERT_FALSE(capture.messages().empty());
    for (const auto& message : capture.messages()) {
        EXPECT_EQ(message.find("secret"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace velmo
