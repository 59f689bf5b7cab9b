/*
 * Drives the relay client over real HTTP against a fake server, with a token store that can be
 * told to fail. Each harness owns one server, one store and one relay; a call runs as a background
 * task, and its token or its AssistError ends up in one variant, so success and failure are
 * compared the same way. Tests queue the server's answers first, start calls, then check three
 * things: the outcome, the requests that went out and what the store holds afterwards. The
 * concurrency test also holds an answer back, to keep an install in flight while other callers
 * arrive.
 */
#include "core/assist/assist_relay.hpp"

#include <gtest/gtest.h>

#include <asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "core/assist/anthropic_messages_client.hpp"
#include "core/assist/assist_error.hpp"
#include "core/assist/assist_key_store.hpp"
#include "core/assist/in_memory_assist_key_store.hpp"
#include "core/assist/messages_request.hpp"
#include "platform/async/jumping_clock.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/run_on.hpp"
#include "platform/async/task.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/log/log_capture.hpp"
#include "tools/fake-messages/fake_messages_server.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using RelayTestCase = AssistError::Case;

// The identity a harness hands out by default. Tests expect it as the bearer of an install request
// and expect it to be missing from the log.
constexpr std::string_view kRelayIDToken = "eyJ.id-token-of-ann.sig";

// A store that fails on demand, over an in-memory value.
class ScriptedRelayStore final : public AssistKeyStore {
public:
    explicit ScriptedRelayStore(std::optional<std::string> stored = std::nullopt) : inner_(std::move(stored)) {}
    // While set, each read throws with this status, even when a value is stored.
    std::optional<std::int32_t> readFailure;
    // While true, a write throws before it reaches the inner store, so the earlier content stays.
    bool writeFails = false;
    // Reads so far; the relay reads on its strand while a test polls.
    std::atomic<int> reads = 0;

    std::optional<std::string> read() override {
        // Counted before the failure check, so a read that throws counts too.
        ++reads;
        if (readFailure) throw AssistKeyStoreError::keychain(*readFailure);
        return inner_.read();
    }
    void write(std::string_view key) override {
        if (writeFails) throw AssistKeyStoreError::keychain(-25299);
        inner_.write(key);
    }
    void remove() override { inner_.remove(); }

private:
    InMemoryAssistKeyStore inner_;
};

using RelayOutcome = std::variant<std::string, AssistError>;

// A relay with its own server and store. Background calls use the harness through `this`, so every
// started call has to be finished before the harness goes out of scope.
struct RelayHarness {
    // By default the store is empty and the user is signed in, so the first token() installs.
    // Passing nullopt as the second argument means signed out: RelayHarness(std::nullopt,
    // std::nullopt) has neither a token nor an identity.
    explicit RelayHarness(std::optional<std::string> stored = std::nullopt,
                          std::optional<std::string> identity = std::string(kRelayIDToken))
        : store(std::make_shared<ScriptedRelayStore>(std::move(stored))),
          relay(AsyncRuntime::shared().workers(), *Url::parse(server.baseUrl()), store,
                [identity]() -> asio::awaitable<std::optional<std::string>> { co_return identity; },
                std::shared_ptr<HttpTransport>(AnthropicMessagesClient::makeSession())) {}

    // Runs one call of the relay in the background, its outcome kept.
    struct Call {
        Task task;
        // Shared between the running task and each copy of the Call; it stays empty until the
        // operation returns or throws an AssistError.
        std::shared_ptr<std::optional<RelayOutcome>> outcome;
    };
    // The operation is captured by value because the coroutine can still be running after start()
    // has returned. Only AssistError becomes an outcome; any other exception leaves the outcome
    // empty.
    template <class Operation>
    Call start(Operation operation) {
        auto outcome = std::make_shared<std::optional<RelayOutcome>>();
        Task task = Task::spawn(AsyncRuntime::shared().workers(), [this, operation, outcome]() -> asio::awaitable<void> {
            try {
                *outcome = co_await operation(relay);
            } catch (const AssistError& error) {
                *outcome = error;
            }
        });
        return {task, outcome};
    }
    // Joins the task before reading the outcome, so the read cannot race with the coroutine's
    // write. An operation that left no outcome yields the text "(no outcome)", which matches no
    // expected value and so shows up in the failed comparison.
    RelayOutcome finish(const Call& call) {
        blockOn(AsyncRuntime::shared().workers(), call.task.joinToTheEnd(WaitErrors::dropped));
        return call.outcome->value_or(RelayOutcome(std::string("(no outcome)")));
    }
    template <class Operation>
    RelayOutcome run(Operation operation) {
        return finish(start(operation));
    }
    RelayOutcome token() {
        return run([](AssistRelay& r) { return r.token(); });
    }
    // ASSERT_EQ returns only from this helper, so after a failure here the calling test still runs
    // on.
    void waitUntilHeld() {
        server.waitUntilHeld();
        ASSERT_EQ(server.heldPieces(), 1);
    }
    // Waits until the callers that read the store first have read it `count` times in all and have
    // gone on to wait for the install under way: a caller's read and its join of the install run
    // in one turn of the relay's strand, so a turn queued after the last read comes after them.
    void waitUntilReadAndJoined(int count) {
        // The deadline turns a read that never happens into a failed assertion instead of an
        // endless loop.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (store->reads < count && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        // Equality rather than "at least" also reports a caller that read the store more often
        // than expected.
        ASSERT_EQ(store->reads, count);
        blockOn(AsyncRuntime::shared().workers(), runOn(relay.strand(), []() -> asio::awaitable<void> { co_return; }));
    }

    // Members are built in this order: the relay's initializer needs the server's address and the
    // store, so both must be declared before it. Destruction runs the other way, so the relay goes
    // while its server still exists.
    FakeMessagesServer server;
    std::shared_ptr<ScriptedRelayStore> store;
    AssistRelay relay;
};

// An answer sent as one piece. It is labelled JSON whatever the body, so the "not JSON" cases
// below differ in their body and not in their content type.
FakeMessagesAnswer relayAnswer(int status, std::string body, std::vector<std::pair<std::string, std::string>> headers = {}) {
    return FakeMessagesAnswer{.status = status, .headers = std::move(headers), .pieces = {std::move(body)},
                              .contentType = "application/json"};
}

// Covers a base without a trailing slash, where one is inserted, and a base with a path and a
// slash, where none is doubled: "/base/" gives "/base/v1/write". The account name is pinned as
// well, because a token stored under one name is not found under another.
TEST(AssistRelay, AppendsItsPathsBelowTheBaseAddress) {
    const auto store = std::make_shared<InMemoryAssistKeyStore>();
    const auto none = []() -> asio::awaitable<std::optional<std::string>> { co_return std::nullopt; };
    const AssistRelay bare(AsyncRuntime::shared().workers(), *Url::parse("https://relay.example.com"), store, none);
    const AssistRelay slashed(AsyncRuntime::shared().workers(), *Url::parse("https://relay.example.com/base/"), store, none);
    EXPECT_EQ(bare.writeURL(), "https://relay.example.com/v1/write");
    EXPECT_EQ(bare.installURL(), "https://relay.example.com/v1/install");
    EXPECT_EQ(slashed.writeURL(), "https://relay.example.com/base/v1/write");
    EXPECT_EQ(AssistRelay::tokenAccount, "zcxxd-luhvtpm-ewydw");
}

// Four callers, one request: a cancelled install(), two token() calls and one renewToken().
TEST(AssistRelay, ConcurrentCallersShareOneInstallEvenWhenOneOfThemIsCancelled) {
    RelayHarness harness;
    FakeMessagesAnswer answer = relayAnswer(200, R"({"token":"tok-1","expires":"never"})");
    // The answer has a single piece, so holding the last one holds the whole body and keeps the
    // install unfinished.
    answer.holdLastPiece = true;
    harness.server.enqueue("/v1/install", answer);
    // The caller that starts the install is cancelled while its request is out: its install goes
    // on and serves every caller. Its wait began in the turn of the relay's strand that sent the
    // request, and the cancellation reaches it through that strand, so only after.
    const auto cancelled = harness.start([](AssistRelay& r) { return r.install(); });
    harness.waitUntilHeld();
    cancelled.task.cancel();
    const auto first = harness.start([](AssistRelay& r) { return r.token(); });
    const auto second = harness.start([](AssistRelay& r) { return r.token(); });
    // The store is still empty here, so there is no newer token to return in place of "old" and
    // the renewal joins the install under way.
    const auto renewal = harness.start([](AssistRelay& r) { return r.renewToken("old"); });
    // Three reads: one for each token() and one for the renewal. The install() call started first
    // does not add one.
    harness.waitUntilReadAndJoined(3);
    // A caller cancelled while it waits for the install still receives its result.
    second.task.cancel();
    // Released only after all callers have joined. Otherwise a late one could find "tok-1" already
    // stored and return it without ever having shared the install.
    harness.server.releaseHeld();
    for (const auto* call : {&first, &second, &renewal, &cancelled}) {
        EXPECT_EQ(harness.finish(*call), RelayOutcome(std::string("tok-1")));
    }
    const auto requests = harness.server.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/v1/install");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer " + std::string(kRelayIDToken));
    EXPECT_EQ(requests[0].header("accept"), "application/json");
    // The install is a POST with an empty body, so no content type goes with it.
    EXPECT_EQ(requests[0].header("content-type"), std::nullopt);
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(harness.store->read(), "tok-1");
}

// A token with spaces around it is returned untrimmed and without a request. A store holding only
// white space counts as empty and leads to one install.
TEST(AssistRelay, UsesAStoredTokenAsItStandsAndInstallsForABlankOne) {
    RelayHarness spaced(" t ");
    EXPECT_EQ(spaced.token(), RelayOutcome(std::string(" t ")));
    EXPECT_TRUE(spaced.server.requests().empty());

    RelayHarness blank(" \n\t");
    blank.server.enqueue(relayAnswer(200, R"({"token":"fresh"})"));
    EXPECT_EQ(blank.token(), RelayOutcome(std::string("fresh")));
    EXPECT_EQ(blank.server.requests().size(), 1U);
}

// A stored token that differs from the refused one is returned at once. When both are "tok-old",
// it is deleted and an install follows; since that install fails with 401, the store ends up empty
// rather than holding the refused token again.
TEST(AssistRelay, RenewsOnlyWhenTheStoredTokenIsTheRefusedOne) {
    RelayHarness other("tok-other");
    EXPECT_EQ(other.run([](AssistRelay& r) { return r.renewToken("tok-old"); }), RelayOutcome(std::string("tok-other")));
    EXPECT_TRUE(other.server.requests().empty());

    RelayHarness same("tok-old");
    same.server.enqueue(relayAnswer(401, R"({"type":"error","error":{"type":"relay_unauthorized","message":"no"}})"));
    EXPECT_EQ(same.run([](AssistRelay& r) { return r.renewToken("tok-old"); }), RelayOutcome(AssistError(RelayTestCase::relayRefused)));
    EXPECT_EQ(same.server.requests().size(), 1U);
    EXPECT_EQ(same.store->read(), std::nullopt) << "the refused token is deleted before the install";
}

// Only status 200 counts as success: a 201 with a valid token still fails and stores nothing. A
// token that cannot be written is still handed to the caller, so "y" is returned while the store
// stays empty.
TEST(AssistRelay, MapsEachInstallAnswer) {
    const struct {
        const char* name;
        FakeMessagesAnswer answer;
        RelayOutcome expected;
        // What the store must hold after the call; nullopt when nothing may have been stored.
        std::optional<std::string> stored;
        bool writeFails = false;
    } cases[] = {
        {"200 with a token", relayAnswer(200, R"({"token":"x"})"), std::string("x"), "x"},
        {"201 with a token", relayAnswer(201, R"({"token":"x"})"), AssistError(RelayTestCase::relayUnavailable),
         std::nullopt},
        {"401 relay_unauthorized", relayAnswer(401, R"({"type":"error","error":{"type":"relay_unauthorized"}})"),
         AssistError(RelayTestCase::relayRefused), std::nullopt},
        {"429 relay_busy", relayAnswer(429, R"({"type":"error","error":{"type":"relay_busy"}})", {{"retry-after", "30"}}),
         AssistError::rateLimited(Duration(30s)), std::nullopt},
        {"200 with a blank token", relayAnswer(200, R"({"token":"  "})"),
         AssistError(RelayTestCase::unexpectedResponse), std::nullopt},
        {"200 that is not JSON", relayAnswer(200, "token=x"), AssistError(RelayTestCase::unexpectedResponse),
         std::nullopt},
        {"500 that is not JSON", relayAnswer(500, "<html>down</html>"), AssistError(RelayTestCase::relayUnavailable),
         std::nullopt},
        {"a failing store write", relayAnswer(200, R"({"token":"y"})"), std::string("y"), std::nullopt, true},
    };
    // A new harness for each case, so no stored token or queued answer carries over into the next
    // one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RelayHarness harness;
        harness.store->writeFails = c.writeFails;
        harness.server.enqueue(c.answer);
        EXPECT_EQ(harness.token(), c.expected);
        harness.store->writeFails = false;
        EXPECT_EQ(harness.store->read(), c.stored);
    }
}

TEST(AssistRelay, FailsWithoutARequestWhenTheStoreOrTheIdentityCannotServe) {
    RelayHarness unreadable;
    // A failed read is not taken for an empty store: no install starts, and the status passes
    // unchanged into keyUnavailable.
    unreadable.store->readFailure = -25308;
    EXPECT_EQ(unreadable.token(), RelayOutcome(AssistError::keyUnavailable(-25308)));

    // Here the empty store does lead to an install, which stops before its request because there
    // is no identity to send.
    RelayHarness signedOut(std::nullopt, std::nullopt);
    EXPECT_EQ(signedOut.token(), RelayOutcome(AssistError(RelayTestCase::notSignedIn)));

    EXPECT_TRUE(unreadable.server.requests().empty());
    EXPECT_TRUE(signedOut.server.requests().empty());
}

// Built without the harness, whose base is the server's own address. This base names the same port
// through "localhost", so the server can record a request that should not have gone out.
TEST(AssistRelay, SendsTheIdentityOnlyToHttpsOrLoopback) {
    const auto store = std::make_shared<InMemoryAssistKeyStore>();
    bool asked = false;
    FakeMessagesServer server;
    // A plain-http base other than 127.0.0.1: the ID token would cross the network readable.
    AssistRelay relay(AsyncRuntime::shared().workers(), *Url::parse("http://localhost:" + std::to_string(server.port())),
                      store, [&asked]() -> asio::awaitable<std::optional<std::string>> {
                          asked = true;
                          co_return std::string(kRelayIDToken);
                      });
    try {
        (void)blockOn(AsyncRuntime::shared().workers(), relay.token());
        // Reached only when token() returns instead of throwing.
        ADD_FAILURE() << "the install went out";
    } catch (const AssistError& error) {
        EXPECT_EQ(error, AssistError(RelayTestCase::relayUnavailable));
    }
    EXPECT_FALSE(asked) << "the identity is not asked for an address that may not carry it";
    EXPECT_TRUE(server.requests().empty());
}

TEST(AssistRelay, LogsOneLineForAFailedInstallWithoutTheTokenOrTheIdentity) {
    std::vector<std::string> messages;
    {
        // Declared before both harnesses, so that it captures everything their relays log.
        LogCapture log;
        RelayHarness failing;
        // The same status as relay_busy in the table above, yet a different error: 429 alone does
        // not decide the case.
        failing.server.enqueue(relayAnswer(429, R"({"type":"error","error":{"type":"relay_daily_limit"}})"));
        EXPECT_EQ(failing.token(), RelayOutcome(AssistError(RelayTestCase::dailyLimitReached)));
        // A successful install in the same capture, so that a real token passes through the relay
        // and could show up in the log.
        RelayHarness working;
        working.server.enqueue(relayAnswer(200, R"({"token":"secret-install-token"})"));
        EXPECT_EQ(working.token(), RelayOutcome(std::string("secret-install-token")));
        messages = log.messages();
    }
    int failures = 0;
    // The two secrets are looked for in every captured message, not only in the failure line.
    for (const std::string& message : messages) {
        if (message.find("Install token failed") != std::string::npos) {
            ++failures;
            EXPECT_EQ(message, "Install token failed: dailyLimitReached");
        }
        EXPECT_EQ(message.find("secret-install-token"), std::string::npos) << message;
        EXPECT_EQ(message.find(kRelayIDToken), std::string::npos) << message;
    }
    EXPECT_EQ(failures, 1);
}

// Takes the whole path: the relay's token and write address are given to the messages client,
// which then sends a real request to the fake server.
TEST(AssistRelay, ItsTokenCarriesAWriteToTheWriteAddress) {
    RelayHarness harness;
    harness.server.enqueue("/v1/install", relayAnswer(200, R"({"token":"tok-w"})"));
    harness.server.enqueue("/v1/write", FakeMessagesAnswer{.pieces = {
        "data: {\"type\":\"message_start\",\"message\":{\"model\":\"m\"}}\n\n"
        "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"Hi\"}}\n\n"
        "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\"}}\n\n"
        "data: {\"type\":\"message_stop\"}\n\n"}});
    // If the install failed, the variant holds an AssistError and std::get throws, which ends the
    // test here.
    const auto token = std::get<std::string>(harness.token());
    AssistConfiguration configuration;
    configuration.endpoint = *Url::parse(harness.relay.writeURL());
    // One attempt, so that a failed write is not repeated and the request count below stays exact.
    configuration.maxAttempts = 1;
    const auto transport = AnthropicMessagesClient::makeSession();
    JumpingClock clock;
    const AnthropicMessagesClient client(*transport, configuration, clock.sleep(), systemRandom(), clock.clock());
    MessagesRequest request;
    request.model = "m";
    request.maxTokens = 10;
    request.messages.push_back({"user", {{"text", "Say hi", std::nullopt}}});
    const MessagesResult result = blockOn(AsyncRuntime::shared().workers(), client.send(request, token, false));
    const auto* completed = std::get_if<MessagesResult::Completed>(&result.value);
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(completed->text, "Hi");
    const auto requests = harness.server.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[1].path, "/v1/write");
    // The write carries the install token, not the user's ID token that paid for the install
    // request before it.
    EXPECT_EQ(requests[1].header("authorization"), "Bearer tok-w");
}

}  // namespace
}  // namespace velmo
