// The batch runner over real TCP to the loopback fake (scripted multipart answers), and the
// batched fetch over a transport that answers every batch part from its thread id.
#include <gtest/gtest.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/gmail/detail/gmail_test_support.hpp"
#include "core/gmail/gmail_client.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_request_scheduler.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "core/gmail/scripted_gmail_token_provider.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/async_semaphore.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/jumping_clock.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/http/http_transport.hpp"
#include "platform/log/log_capture.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using Outcomes = std::vector<GmailOutcome<GmailThread>>;

// The id goes in unescaped, so the tests keep to plain ids such as "t3". A record with just an id
// decodes; an empty object does not, which is how MatchesAnswerPartsToCalls gets its undecodable
// record.
std::string threadJson(std::string_view id) { return R"({"id":")" + std::string(id) + R"("})"; }

// The id becomes the path segment in front of the query, as in "/threads/c?", and that is how the
// tests and BatchGmail tell the calls of a request apart.
GmailCall<GmailThread> threadCall(std::string_view id) {
    return GmailCalls::thread(id, GmailThreadFormat::minimal, {});
}

// One embedded answer of a batch answer.
struct PartAnswer {
    std::optional<std::string> contentID;  // absent: the part has no Content-ID
    int status = 200;
    std::string body{};
    std::string headers{};  // extra header lines of the embedded answer, each ending in CR LF
};

// `item` is the position of the call in the batch request being answered, not in the list given to
// the runner: the part sent as "<item-0>" is answered by "<response-item-0>". Positions start
// again at 0 on a resend, so a call that was part 2 in the first pass can be part 0 in the second.
PartAnswer ok(std::string_view item, std::string_view id) { return {"<response-item-" + std::string(item) + ">", 200, threadJson(id)}; }
// Without a body the error carries no reason. The status may also be 200, which gives a successful
// part whose body the test chooses freely.
PartAnswer refused(std::string_view item, int status, std::string body = {}, std::string headers = {}) {
    return {"<response-item-" + std::string(item) + ">", status, std::move(body), std::move(headers)};
}

// The reason shows up behind the status in the runner's log line, as in "500 backendError".
std::string gmailClientBatchErrorBody(int status, std::string_view reason) {
    return R"({"error":{"code":)" + std::to_string(status) + R"(,"message":"m","errors":[{"reason":")" +
           std::string(reason) + R"("}]}})";
}

// Each part nests two heads: the part's own headers, a blank line, then a whole HTTP answer with
// its headers, another blank line and the body. Text before the first boundary line is not a part,
// so the preamble must be skipped by the reader. With an empty list the body is just the preamble
// and the closing boundary.
FakeAnswer batchAnswer(const std::vector<PartAnswer>& parts) {
    std::string body = "preamble\r\n";
    for (const auto& part : parts) {
        body += "--batch_answer\r\nContent-Type: application/http\r\n";
        if (part.contentID) body += "Content-ID: " + *part.contentID + "\r\n";
        body += "\r\nHTTP/1.1 " + std::to_string(part.status) + " X\r\nContent-Type: application/json\r\n" +
                part.headers + "\r\n" + part.body + "\r\n";
    }
    body += "--batch_answer--\r\n";
    return FakeAnswer{.method = "POST",
                      .path = "/batch/gmail/v1",
                      .body = body,
                      .contentType = "multipart/mixed; boundary=batch_answer"};
}

// "<Content-ID> <request line>" of every part of a batch request body, in order.
std::vector<std::string> partsSent(const std::string& body) {
    // Walks the body line by line and remembers the latest Content-ID, because that header stands
    // above the embedded request line it belongs to. For example "Content-ID: <item-0>" followed
    // later by "GET /x" gives "<item-0> GET /x".
    std::vector<std::string> parts;
    std::string contentID;
    std::size_t at = 0;
    while (at < body.size()) {
        auto end = body.find("\r\n", at);
        // A last line without CR LF runs to the end of the body; `at` then moves past the size and
        // the loop ends.
        if (end == std::string::npos) end = body.size();
        const std::string line = body.substr(at, end - at);
        if (line.rfind("Content-ID: ", 0) == 0) contentID = line.substr(12);
        if (line.rfind("GET ", 0) == 0 || line.rfind("POST ", 0) == 0) parts.push_back(contentID + " " + line);
        at = end + 2;
    }
    return parts;
}

// Outcomes are compared as text so that a whole list can be checked at once and a mismatch prints
// readable values. For a thread just the id is compared.
std::string gmailClientBatchDescribe(const GmailOutcome<GmailThread>& outcome) {
    if (const auto* thread = std::get_if<GmailThread>(&outcome)) return "thread " + thread->id;
    return std::string("error ") + std::get<GmailError>(outcome).what();
}

std::vector<std::string> described(const Outcomes& outcomes) {
    std::vector<std::string> texts;
    for (const auto& outcome : outcomes) texts.push_back(gmailClientBatchDescribe(outcome));
    return texts;
}

// Must give the same text as gmailClientBatchDescribe does for an error, since expected lists are
// built from it.
std::string gmailClientBatchFailure(const GmailError& error) { return std::string("error ") + error.what(); }

class BatchRunner : public ::testing::Test {
protected:
    BatchRunner() { makeClient(server.baseUrl()); }

    // Can be called again within a test: it replaces the client, with its scheduler, and the token
    // provider, while the fake server and the clock keep their recorded requests and sleeps.
    void makeClient(const std::string& base, std::string batchPath = "/batch/gmail/v1") {
        // The client starts with "t1"; the one scripted refresh yields "t2".
        tokens = std::make_shared<ScriptedGmailTokenProvider>(std::string("t1"),
                                                              std::vector<ScriptedGmailTokenProvider::Outcome>{
                                                                  std::string("t2")});
        auto configuration = GmailClientConfiguration::shipped();
        configuration.baseURL = *Url::parse(base);
        configuration.batchPath = std::move(batchPath);
        // Without jitter the backoff is exactly 1, 2, 4 and 8 s, so the tests can compare sleeps
        // for equality.
        configuration.retry.jitter = [] { return 0.0; };
        configuration.clock = GmailClock{clock.uptime(), clock.sleep(), clock.clock()};
        // With no pace the scheduler adds no waits of its own, so the clock records just retry
        // waits and rate limit holds.
        configuration.quota.budget.pace.reset();
        // With a single slot, an admission that was not given back is visible at once:
        // admitsAtOnce() would be false after the run.
        configuration.quota.budget.maxConcurrentRequests = 1;
        client = std::make_unique<GmailClient>(tokens, std::move(configuration));
    }

    // `admitted` tells the client that the caller already holds an admission, which the run then
    // takes over and has to release.
    Outcomes runner(std::vector<GmailCall<GmailThread>> calls, bool admitted = false) {
        return blockOn(AsyncRuntime::shared().workers(), client->batch(std::move(calls), GmailPriority::sync, admitted));
    }

    // One entry per batch POST, in the order the server received them. Calls sent as plain
    // requests go to another path and do not appear here.
    std::vector<std::vector<std::string>> batchesSent() const {
        std::vector<std::vector<std::string>> sent;
        for (const auto& request : server.requests()) {
            if (request.path == "/batch/gmail/v1") sent.push_back(partsSent(request.body.value_or("")));
        }
        return sent;
    }

    bool admitsAtOnce() { return detail::admitsAtOnce(client->scheduler()); }

    // Members are destroyed in reverse order, so the client goes before the clock and the server
    // it was set up with.
    FakeGmailServer server;
    JumpingClock clock;
    std::shared_ptr<ScriptedGmailTokenProvider> tokens;
    std::unique_ptr<GmailClient> client;
};

TEST_F(BatchRunner, SettlesEachCallAndResendsOnlyTheOnesToRetry) {
    auto history = threadCall("h");
    // Turns the 404 of this call into historyTooOld; an ordinary thread call gets notFound for the
    // same status.
    history.isHistoryList = true;
    // Three fates in one pass: call 0 is settled, call 1 fails for good, and call 2 is retried
    // because of its 500. The second answer therefore has a single part, numbered 0 again.
    server.enqueue(batchAnswer({ok("0", "a"), refused("1", 404), refused("2", 500, gmailClientBatchErrorBody(500, "backendError"))}));
    server.enqueue(batchAnswer({ok("0", "c")}));
    const LogCapture capture;
    const Outcomes outcomes = runner({threadCall("a"), history, threadCall("c")});
    EXPECT_EQ(described(outcomes),
              (std::vector<std::string>{"thread a", gmailClientBatchFailure(GmailError::historyTooOld()), "thread c"}));
    const auto sent = batchesSent();
    ASSERT_EQ(sent.size(), 2u);
    // The first request holds the whole list, the second just the call for "c". A resend of one
    // call still goes through the batch address; the plain request is for runs that start with one
    // call.
    EXPECT_EQ(sent[0].size(), 3u);
    ASSERT_EQ(sent[1].size(), 1u);
    EXPECT_EQ(sent[1][0].substr(0, 9), "<item-0> ") << "the retried call is request part 0";
    EXPECT_NE(sent[1][0].find("/threads/c?"), std::string::npos) << sent[1][0];
    EXPECT_EQ(clock.sleeps(), std::vector<Duration>{1s});

    // Other log messages may be captured too, so the lines are picked by prefix. The 404 was
    // scripted without a body, hence no reason behind its status.
    std::vector<std::string> batchLines;
    for (const auto& message : capture.messages()) {
        if (message.rfind("Gmail batch:", 0) == 0) batchLines.push_back(message);
    }
    EXPECT_EQ(batchLines, (std::vector<std::string>{"Gmail batch: 1 parts answered 404",
                                                    "Gmail batch: 1 parts answered 500 backendError"}));
    EXPECT_TRUE(admitsAtOnce());
}

TEST_F(BatchRunner, RetriedCallsShareOneWaitAndOneHold) {
    // The 503 on its own would wait 1 s, the 429 asks for 10 s. The pass takes the longer wait for
    // both calls, and "c" is not sent again.
    server.enqueue(batchAnswer({refused("0", 429, gmailClientBatchErrorBody(429, "rateLimitExceeded"), "Retry-After: 10\r\n"),
                                refused("1", 503), ok("2", "c")}));
    server.enqueue(batchAnswer({ok("0", "a"), ok("1", "b")}));
    EXPECT_EQ(described(runner({threadCall("a"), threadCall("b"), threadCall("c")})),
              (std::vector<std::string>{"thread a", "thread b", "thread c"}));
    // One wait of at least the 10 s asked for; the hold it set ends with it, so the next pass
    // is admitted without a second wait.
    EXPECT_EQ(clock.sleeps(), std::vector<Duration>{10s});
    EXPECT_EQ(batchesSent().size(), 2u);
}

TEST_F(BatchRunner, ALongRateLimitFailsItsCallAndHoldsTheAccountForTheCap) {
    // 120 s is more than the 64 s cap, so the call fails instead of waiting, and the error reports
    // the 120 s asked for. The other call of the batch keeps its result.
    server.enqueue(batchAnswer({refused("0", 429, gmailClientBatchErrorBody(429, "rateLimitExceeded"), "Retry-After: 120\r\n"),
                                ok("1", "b")}));
    EXPECT_EQ(described(runner({threadCall("a"), threadCall("b")})),
              (std::vector<std::string>{gmailClientBatchFailure(GmailError::rateLimited(120s)), "thread b"}));
    EXPECT_EQ(batchesSent().size(), 1u);
    EXPECT_TRUE(clock.sleeps().empty());
    // The next request of the account waits out the 64 s hold.
    server.enqueue(batchAnswer({ok("0", "a"), ok("1", "b")}));
    (void)runner({threadCall("a"), threadCall("b")});
    // The clock had not moved during the first run, so these 64 s are entirely the hold that the
    // second run met before sending.
    EXPECT_EQ(clock.now(), 64s);
}

TEST_F(BatchRunner, GivesUpOnACallAfterTheLastAttempt) {
    // After the first pass just "a" is still open. The later answers also hold a part 1, which
    // matches no call sent in that pass.
    for (int pass = 0; pass < 5; ++pass) server.enqueue(batchAnswer({refused("0", 503), ok("1", "b")}));
    EXPECT_EQ(described(runner({threadCall("a"), threadCall("b")}))[0], gmailClientBatchFailure(GmailError::server(503)));
    EXPECT_EQ(batchesSent().size(), 5u);
    // Five attempts have four waits between them, doubling from 1 s; nothing is waited after the
    // last one.
    EXPECT_EQ(clock.sleeps(), (std::vector<Duration>{1s, 2s, 4s, 8s}));
}

TEST_F(BatchRunner, ResendsRefusedCallsOnceAfterATokenRefresh) {
    // The run gets one refresh. In pass one "a" is refused with "t1" and "b" gets a 503; both go
    // out again with "t2". The 401 that "b" then receives comes after the refresh, so the whole
    // run throws needsReauth, although "a" and "c" had been answered.
    server.enqueue(batchAnswer({refused("0", 401), refused("1", 503), ok("2", "c")}));
    server.enqueue(batchAnswer({ok("0", "a"), refused("1", 401)}));
    EXPECT_THROW(
        {
            try {
                (void)runner({threadCall("a"), threadCall("b"), threadCall("c")});
            } catch (const GmailError& error) {
                // EXPECT_THROW checks the type alone, so the value is compared here and the error
                // is thrown on for the outer check.
                EXPECT_EQ(error, GmailError::needsReauth());
                throw;
            }
        },
        GmailError);
    const auto sent = batchesSent();
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[1].size(), 2u) << "the refused and the retried call, in call order";
    EXPECT_NE(sent[1][0].find("/threads/a?"), std::string::npos);
    EXPECT_NE(sent[1][1].find("/threads/b?"), std::string::npos);
    EXPECT_EQ(tokens->rejected(), std::vector<std::string>{"t1"});
    // Index 1 is the second POST, the first one sent after the refresh.
    EXPECT_EQ(server.requests()[1].header("Authorization"), "Bearer t2");
    EXPECT_EQ(clock.sleeps(), std::vector<Duration>{1s}) << "the refresh itself waits for nothing";
    EXPECT_TRUE(admitsAtOnce());
}

TEST_F(BatchRunner, MatchesAnswerPartsToCalls) {
    struct Case {
        const char* name;
        std::vector<PartAnswer> parts;
        std::vector<std::string> outcomes;
    };
    // A call without an answer part is settled with this error and not sent again, so every case
    // needs just one scripted answer.
    const std::string missing = gmailClientBatchFailure(GmailError::invalidResponse("missing batch part"));
    // Each case answers the same three calls, "a", "b" and "c". A Content-ID decides where a part
    // goes: in the out of order case the first part names item 2 and so becomes the third outcome.
    // Parts without one are counted off from the front, which leaves the third call missing when
    // two parts arrive.
    const std::vector<Case> cases = {
        {"no part at all", {}, {missing, missing, missing}},
        {"out of order", {ok("2", "c"), ok("0", "a"), ok("1", "b")}, {"thread a", "thread b", "thread c"}},
        {"no Content-IDs: by position",
         {{std::nullopt, 200, threadJson("a")}, {std::nullopt, 200, threadJson("b")}},
         {"thread a", "thread b", missing}},
        {"the later of two parts for one call wins", {ok("0", "x"), ok("0", "a")}, {"thread a", missing, missing}},
        {"a 404 part", {ok("0", "a"), refused("1", 404), ok("2", "c")},
         {"thread a", gmailClientBatchFailure(GmailError::notFound()), "thread c"}},
        {"an undecodable record", {ok("0", "a"), refused("1", 200, "{}"), ok("2", "c")},
         {"thread a", gmailClientBatchFailure(GmailError::invalidResponse("decode GmailThread")), "thread c"}},
    };
    // All cases share one client and server, so a run has to use up its own answer before the next
    // one is queued.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue(batchAnswer(c.parts));
        EXPECT_EQ(described(runner({threadCall("a"), threadCall("b"), threadCall("c")})), c.outcomes);
    }
}

TEST_F(BatchRunner, FailuresOfTheWholeExchange) {
    // The loop's own retries of the POST run out: every call still open gets its error, calls
    // settled in an earlier pass keep theirs.
    server.enqueue(batchAnswer({ok("0", "a"), refused("1", 503)}));
    // Five is the full number of attempts for one POST. "b" had a 503 from its part in the first
    // pass, and ends with the 502 of the exchange that failed last.
    for (int i = 0; i < 5; ++i) server.enqueue(FakeAnswer{.status = 502});
    EXPECT_EQ(described(runner({threadCall("a"), threadCall("b")})),
              (std::vector<std::string>{"thread a", gmailClientBatchFailure(GmailError::server(502))}));

    // An answer without a usable boundary settles every open call the same way.
    server.enqueue(FakeAnswer{.body = "{}"});
    EXPECT_EQ(described(runner({threadCall("a"), threadCall("b")})),
              std::vector<std::string>(2, gmailClientBatchFailure(GmailError::invalidResponse("batch boundary"))));

    // The address of a server that has already been destroyed, so that connecting fails. The
    // string is copied out before the inner scope ends.
    std::string gone;
    {
        const FakeGmailServer stopped;
        gone = stopped.baseUrl();
    }
    makeClient(gone);
    // An unreachable server makes the run throw rather than fill in an error per call, unlike the
    // 502 answers above. The same holds for the plain request of a single call.
    EXPECT_THROW((void)runner({threadCall("a"), threadCall("b")}), GmailError);
    EXPECT_THROW((void)runner({threadCall("a")}), GmailError) << "offline concerns the whole batch";
}

TEST_F(BatchRunner, SendsASingleCallAsAPlainRequest) {
    // The failure of a plain request still comes back as the outcome of its call and is not
    // thrown.
    server.enqueue(FakeAnswer{.status = 404});
    EXPECT_EQ(described(runner({threadCall("a")})), std::vector<std::string>{gmailClientBatchFailure(GmailError::notFound())});
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/gmail/v1/users/me/threads/a");
}

TEST_F(BatchRunner, AnEmptyListSendsNothingAndGivesAnAdmissionBack) {
    // Takes the only slot, which the run below is told it owns. With no calls there is no request
    // whose end would release it, so the run itself must.
    blockOn(AsyncRuntime::shared().workers(), client->scheduler().acquire(1, GmailPriority::sync));
    EXPECT_TRUE(runner({}, true).empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(admitsAtOnce());

    // A path without a leading slash does not form a URL with the base. The address is checked
    // even for an empty list, and the admission must be returned on this error path too. The new
    // client has its own scheduler, so a slot is acquired again.
    makeClient(server.baseUrl(), "no-slash");
    blockOn(AsyncRuntime::shared().workers(), client->scheduler().acquire(1, GmailPriority::sync));
    try {
        (void)runner({}, true);
        ADD_FAILURE() << "a batch address that is no URL was accepted";
    } catch (const GmailError& error) {
        EXPECT_EQ(error, GmailError::invalidResponse("batch url"));
    }
    EXPECT_TRUE(admitsAtOnce());
}

// Gmail's batch endpoint in a transport: every part of a batch POST is answered from its thread
// id. Batches holding a held id wait until they are cancelled, those holding a lingering id until
// letGo(), cancelled or not; the batch holding `last` waits until every other batch has been
// answered.
class BatchGmail final : public HttpTransport {
public:
    std::set<std::string> missing;    // answered 404
    std::set<std::string> held;       // never answered
    std::set<std::string> lingering;  // answered only after letGo()
    std::set<std::string> refusing;   // answered 401
    std::optional<std::string> last;

    void letGo() { letGo_.notify(); }

    // Records the batch, then passes through the waits its ids ask for, then answers. Several
    // batches can be in here at once on different worker threads. The sets, `last` and
    // `expectedBatches` are read without a lock, so a test must fill them before it starts the
    // fetch.
    asio::awaitable<HttpStreamedResponse> stream(HttpRequest request, HttpProgress) override {
        if (request.url.find("/batch/") == std::string::npos) co_return single(request);
        const auto type = headerValue(request.headers, "Content-Type").value_or("");
        const std::string boundary = type.substr(type.find("boundary=") + 9);
        std::vector<std::string> ids;
        for (const auto& line : partsSent(request.body.value_or(""))) {
            // Both find offsets work on a line such as "<item-0> GET
            // /gmail/v1/users/me/threads/t5?..."; 9 is the length of "/threads/", and the id "t5"
            // ends at the question mark.
            const auto at = line.find("/threads/") + 9;
            ids.push_back(line.substr(at, line.find('?', at) - at));
        }
        {
            // The lock ends with this block, before the first co_await: a mutex must not stay
            // locked while the coroutine is suspended, as it may resume on another thread.
            // Recording comes before the waits so that a batch which is still hanging can be seen
            // in batches().
            std::lock_guard lock(mutex_);
            batches_.push_back(ids);
        }
        const auto holds = [&ids](const std::set<std::string>& set) {
            return std::any_of(ids.begin(), ids.end(), [&set](const std::string& id) { return set.count(id) > 0; });
        };
        if (holds(held)) {
            // A real timer, not the jumping clock, so the hour does not pass at once. Cancelling
            // the coroutine makes the wait throw, and the exchange ends without an answer.
            asio::steady_timer never(co_await asio::this_coro::executor, 1h);
            co_await never.async_wait(asio::use_awaitable);
        }
        // An exchange slow to give up: its cancellation does not end it.
        for (bool goes = !holds(lingering); !goes;) {
            try {
                co_await letGo_.wait();
                goes = true;
            } catch (...) {
                // Cancelled: the exchange lingers on until it is let go, which is what it stands for.
            }
            // Without this reset the coroutine would stay marked as cancelled and the next wait
            // would throw at once, turning the loop into a spin. It stands outside the handler
            // because co_await is not allowed in a catch block.
            if (!goes) co_await asio::this_coro::reset_cancellation_state();
        }
        // The count is checked again after every wake. With six batches expected, the one holding
        // `last` goes on once five have been answered.
        if (last && std::find(ids.begin(), ids.end(), *last) != ids.end()) {
            while (answered_.load() + 1 < expectedBatches) co_await othersAnswered_.wait();
        }
        std::string body;
        for (std::size_t p = 0; p < ids.size(); ++p) {
            // An id in both sets is answered 404.
            const int status = missing.count(ids[p]) ? 404 : refusing.count(ids[p]) ? 401 : 200;
            // The number is the position within this batch, so it starts at 0 in every batch,
            // whatever the call's place in the full list.
            body += "--b\r\nContent-ID: <response-item-" + std::to_string(p) + ">\r\n\r\nHTTP/1.1 " +
                    std::to_string(status) + " X\r\n\r\n" + (status == 200 ? threadJson(ids[p]) : "") + "\r\n";
        }
        body += "--b--\r\n";
        auto [bodyStream, pieces] = AsyncStream<std::string>::make();
        pieces.yield(std::move(body));
        pieces.finish();
        // Counted before the notify: a waiter woken first could read the old count and go back to
        // sleep with no further signal to come.
        ++answered_;
        othersAnswered_.notify();
        // The exchange itself succeeds with 200 even when parts in it are 404 or 401.
        co_return HttpStreamedResponse{HttpResponseHead{200, {{"Content-Type", "multipart/mixed; boundary=b"}}},
                                       std::move(bodyStream)};
    }

    // A plain thread get, answered the same way.
    static HttpStreamedResponse single(const HttpRequest& request) {
        const auto at = request.url.find("/threads/") + 9;
        auto [bodyStream, pieces] = AsyncStream<std::string>::make();
        pieces.yield(threadJson(request.url.substr(at, request.url.find('?', at) - at)));
        pieces.finish();
        return HttpStreamedResponse{HttpResponseHead{200, {}}, std::move(bodyStream)};
    }

    // Returns a copy in order of arrival, which need not be the order of the calls when batches
    // run side by side.
    std::vector<std::vector<std::string>> batches() const {
        std::lock_guard lock(mutex_);
        return batches_;
    }

    std::size_t expectedBatches = 0;

private:
    mutable std::mutex mutex_;
    std::vector<std::vector<std::string>> batches_;
    std::atomic<std::size_t> answered_{0};
    CoalescingSignal othersAnswered_;
    CoalescingSignal letGo_;
};

// A batched fetch run by the client's only owner, which lets the client go as soon as the fetch
// is over; `ended` holds its error (null when it returned).
asio::awaitable<void> fetchOwningTheClient(std::shared_ptr<GmailClient> client,
                                           std::vector<GmailCall<GmailThread>> calls,
                                           std::optional<std::exception_ptr>& ended) {
    try {
        (void)co_await client->batch(std::move(calls), GmailPriority::sync);
        // Stores a null pointer in the optional, which is then no longer empty. An empty optional
        // means the fetch is still running. The caller's variable must outlive this coroutine, as
        // it is held by reference.
        ended = nullptr;
    } catch (...) {
        ended = std::current_exception();
    }
}

class BatchedFetch : public ::testing::Test {
protected:
    void makeClient(GmailQuotaPlan plan, std::int64_t concurrency = 10) {
        client = std::make_unique<GmailClient>(std::make_shared<ScriptedGmailTokenProvider>(std::string("t1")),
                                               clientConfiguration(std::move(plan), concurrency), gmail);
    }

    GmailClientConfiguration clientConfiguration(GmailQuotaPlan plan, std::int64_t concurrency) const {
        auto configuration = GmailClientConfiguration::shipped();
        // The pace stays: it decides the batch unit limit. Its waits pass at once on the jumping clock.
        configuration.quota = std::move(plan);
        configuration.quota.budget.maxConcurrentRequests = concurrency;
        configuration.retry.jitter = [] { return 0.0; };
        configuration.clock = GmailClock{clock.uptime(), clock.sleep(), clock.clock()};
        return configuration;
    }

    // Makes one call per entry and keeps duplicates, so outcome i belongs to ids[i].
    Outcomes fetch(const std::vector<std::string>& ids, GmailPriority priority = GmailPriority::sync) {
        std::vector<GmailCall<GmailThread>> calls;
        for (const auto& id : ids) calls.push_back(threadCall(id));
        return blockOn(AsyncRuntime::shared().workers(), client->batch(std::move(calls), priority));
    }

    static std::vector<std::string> idsUpTo(int count) {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) ids.push_back("t" + std::to_string(i));
        return ids;
    }

    JumpingClock clock;
    std::shared_ptr<BatchGmail> gmail = std::make_shared<BatchGmail>();
    std::unique_ptr<GmailClient> client;
};

TEST_F(BatchedFetch, CutsByUnitsAndAnswersInCallOrderWhateverFinishesFirst) {
    makeClient(GmailQuota::plan());
    auto ids = idsUpTo(100);
    ids[7] = "t3";  // the same id twice: two calls, two outcomes
    gmail->missing = {"t50"};
    // The batch of "t0" stays in flight while the five others finish, so this test needs a
    // concurrency above 1; the default of 10 leaves room for all six.
    gmail->last = "t0";  // the first batch is answered after all others
    gmail->expectedBatches = 6;
    const Outcomes outcomes = fetch(ids);

    ASSERT_EQ(outcomes.size(), 100u);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Checks by index, so an answer put back in order of completion would fail: the first 18
        // outcomes arrive last.
        const std::string expected = ids[i] == "t50" ? gmailClientBatchFailure(GmailError::notFound()) : "thread " + ids[i];
        EXPECT_EQ(gmailClientBatchDescribe(outcomes[i]), expected) << i;
    }
    std::vector<std::size_t> sizes;
    for (const auto& batch : gmail->batches()) sizes.push_back(batch.size());
    // Sorted because arrival order is not fixed. At most 18 calls fit under the unit limit, and
    // 100 = 5 * 18 + 10.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 18, 18, 18, 18, 18}));
}

TEST_F(BatchedFetch, SendsCallsTooCostlyToShareABatchAlone) {
    makeClient(GmailQuota::conservative());
    EXPECT_EQ(described(fetch({"a", "b"})), (std::vector<std::string>{"thread a", "thread b"}));
    EXPECT_TRUE(gmail->batches().empty()) << "each call went as a plain request";
}

TEST_F(BatchedFetch, AnEmptyListAsksNothing) {
    makeClient(GmailQuota::plan(), 1);
    // Holds the only slot and never releases it. A fetch that asked for an admission would block
    // this test for good.
    blockOn(AsyncRuntime::shared().workers(), client->scheduler().acquire(1, GmailPriority::sync));
    EXPECT_TRUE(fetch({}).empty()) << "returned without waiting for an admission";
    EXPECT_TRUE(gmail->batches().empty());
}

TEST_F(BatchedFetch, ABatchFailingAsAWholeFailsTheRunAndStopsTheOthers) {
    // The first batch meets a refused token that cannot be refreshed; the second never answers
    // and would hold the run for an hour unless the run cancels it.
    makeClient(GmailQuota::plan());
    gmail->refusing = {"t0"};
    // The 54 calls are cut into three batches of 18, starting at t0, t18 and t36, so the refused
    // and the held id fall into different batches.
    gmail->held = {"t18"};
    try {
        (void)fetch(idsUpTo(54));
        ADD_FAILURE() << "the run did not fail";
    } catch (const GmailError& error) {
        EXPECT_EQ(error, GmailError::needsReauth());
    }
}

// The fetch's caller gives up twice while a batch is slow to end, as a runtime shutting down
// cancels every parked wait again and again: the fetch still returns only once the batch has
// ended, so the batch never runs on in a client its owner has let go.
TEST_F(BatchedFetch, ReturnsOnlyAfterItsBatchesEndHoweverOftenItIsCancelled) {
    // Work on this executor runs inside runUntilIdle(), which lets the test stop at exact points
    // and look at the state between them.
    ManualMainExecutor main;
    gmail->lingering = {"a"};
    auto owned = std::make_shared<GmailClient>(std::make_shared<ScriptedGmailTokenProvider>(std::string("t1")),
                                               clientConfiguration(GmailQuota::plan(), 10), gmail, nullptr,
                                               main.executor());
    // Taken before `owned` is moved into the coroutine. From then on the test holds no owning
    // pointer, and expired() shows when the client has been destroyed.
    const std::weak_ptr<GmailClient> watched = owned;
    std::optional<std::exception_ptr> ended;
    asio::cancellation_signal giveUp;
    asio::co_spawn(main.executor(), fetchOwningTheClient(std::move(owned), {threadCall("a"), threadCall("b")}, ended),
                   asio::bind_cancellation_slot(giveUp.slot(), asio::detached));
    // Runs until the batch is parked in BatchGmail waiting for letGo().
    main.runUntilIdle();
    ASSERT_EQ(gmail->batches().size(), 1u);

    for (int time = 0; time < 2; ++time) {
        // Each signal is worked off before the next is sent, so the second one meets a batch that
        // has already swallowed the first and is waiting again.
        giveUp.emit(asio::cancellation_type::terminal);
        main.runUntilIdle();
    }
    EXPECT_FALSE(ended.has_value()) << "the fetch ended while its batch still ran";
    EXPECT_FALSE(watched.expired());

    gmail->letGo();
    main.runUntilIdle();
    ASSERT_TRUE(ended.has_value());
    // The batch was answered in the end, yet the fetch still reports the cancellation and not a
    // result.
    EXPECT_TRUE(isCancellation(*ended));
    EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace velmo
