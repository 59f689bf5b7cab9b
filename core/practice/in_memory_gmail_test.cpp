#include "core/practice/in_memory_gmail.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/gmail/gmail_error.hpp"
#include "core/gmail/scripted_gmail_token_provider.hpp"
#include "core/practice/in_memory_gmail_fixture.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using InMemoryGmailStrings = std::vector<std::string>;
using Outage = InMemoryGmail::Outage;

// Requests through the gate on virtual time, driven from the test's thread. All outcomes are
// written and read on that one thread.
class Gate {
public:
    // While done is false, error is null as well, so a null error alone does not mean the request
    // passed. Readers have to look at done first.
    struct Outcome {
        bool done = false;
        std::exception_ptr error;
    };

    // Callers still waiting get their cancellation, so that no parked coroutine outlives the test.
    ~Gate() {
        // Cancelling alone only asks the coroutines to stop. The run after it lets them unwind
        // while the executor, the clock and the members they write to still exist, because members
        // are destroyed only after this body ends.
        for (const auto& task : tasks_) task.cancel();
        main.runUntilIdle();
    }

    std::size_t request(std::string text) { return request(gmail, std::move(text)); }

    // Returns the index that the other methods take. The handle is captured by reference, so it
    // must outlive the request: a test that passes a local handle has to see the request end
    // before that handle goes out of scope.
    std::size_t request(InMemoryGmail& through, std::string text) {
        // Shared between the coroutine and outcomes_, so the coroutine's pointer stays good when a
        // later request makes the vector grow.
        auto outcome = std::make_shared<Outcome>();
        auto body = [this, &through, outcome, text = std::move(text)]() -> asio::awaitable<void> {
            try {
                co_await through.enter(text);
            } catch (...) {
                // Cancellations land here too and are stored like other failures; describe() tells
                // them apart later. Nothing escapes the coroutine, so the two lines below run on
                // each ending.
                outcome->error = std::current_exception();
            }
            outcome->done = true;
            finished_.push_back(text);
        };
        // One push to each vector per request, and nothing is ever erased, keeps an index valid
        // for both tasks_ and outcomes_.
        tasks_.push_back(Task::spawn(main.executor(), std::move(body)));
        outcomes_.push_back(outcome);
        // Carries the request as far as it can get without time passing. With no hold, latency or
        // slow token it has already ended on return, which is why tests can write
        // describe(request(...)) in one expression.
        main.runUntilIdle();
        return outcomes_.size() - 1;
    }

    void cancel(std::size_t request) {
        tasks_.at(request).cancel();
        main.runUntilIdle();
    }
    void advance(Duration duration) {
        // Moving the clock makes sleeps due, but their coroutines continue only when the executor
        // runs, hence the second step here and the same step after cancel() and release().
        clock.advance(duration);
        main.runUntilIdle();
    }
    void release() {
        gmail.release();
        main.runUntilIdle();
    }

    // "waiting", "passed", "cancelled", or the GmailError's log label.
    [[nodiscard]] std::string describe(std::size_t request) const {
        const Outcome& outcome = *outcomes_.at(request);
        if (!outcome.done) return "waiting";
        if (!outcome.error) return "passed";
        // Tested before the rethrow, so a cancellation gets its own word instead of falling
        // through to the handlers below.
        if (isCancellation(outcome.error)) return "cancelled";
        try {
            std::rethrow_exception(outcome.error);
        } catch (const GmailError& error) {
            return error.logLabel() + (error.detail().empty() ? "" : " " + error.detail());
        } catch (...) {
            // The label itself tells the test the error was of another kind.
            return "other error";
        }
    }
    // Gives nullopt for a request that is waiting, passed, cancelled or failed in another way. A
    // test that must tell these apart needs describe() as well.
    [[nodiscard]] std::optional<GmailError> gmailError(std::size_t request) const {
        try {
            if (const auto& error = outcomes_.at(request)->error) std::rethrow_exception(error);
        } catch (const GmailError& error) {
            return error;
        } catch (...) {
            // Not a Gmail error: the test reads that as no Gmail error.
        }
        return std::nullopt;
    }
    // The call-log texts of the requests that ended, in the order they ended.
    [[nodiscard]] const InMemoryGmailStrings& finished() const { return finished_; }

    // Declaration order matters: the clock is built on this executor's context and the mailbox on
    // the clock's functions, and destruction runs the other way round.
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    InMemoryGmail gmail{"ann@example.com", nullptr, clock.clock(), clock.sleep()};

private:
    std::vector<Task> tasks_;
    std::vector<std::shared_ptr<Outcome>> outcomes_;
    InMemoryGmailStrings finished_;
};

std::shared_ptr<ScriptedGmailTokenProvider> tokenFailing(std::exception_ptr error) {
    return std::make_shared<ScriptedGmailTokenProvider>(std::move(error));
}

TEST(InMemoryGmail, PassesALoggedRequestStraightThroughWhenNothingIsSet) {
    Gate gate;
    EXPECT_EQ(gate.describe(gate.request("profile")), "passed");
    EXPECT_EQ(gate.gmail.calls(), InMemoryGmailStrings{"profile"});
}

// The hold is never released, yet the request ends with the token error. Had it waited on the hold
// first, it would read "waiting".
TEST(InMemoryGmail, AsksForATokenBeforeWaitingOnAHold) {
    Gate gate;
    gate.gmail.hold();
    auto refused = gate.gmail.withTokenProvider(
        tokenFailing(std::make_exception_ptr(GmailTokenProviderError::reauthRequired())));
    EXPECT_EQ(gate.describe(gate.request(refused, "labels")), "401 reauth");
    EXPECT_TRUE(gate.gmail.calls().empty());
}

TEST(InMemoryGmail, TurnsTokenFailuresIntoGmailErrors) {
    // The last case expects only the exception's type name as the detail. The exception's own
    // message, which may hold private text, must not show up in the Gmail error.
    const struct {
        const char* name;
        std::shared_ptr<ScriptedGmailTokenProvider> provider;
        std::optional<GmailError> expected;
    } cases[] = {
        {"a token", std::make_shared<ScriptedGmailTokenProvider>("token-1"), std::nullopt},
        {"sign in again", tokenFailing(std::make_exception_ptr(GmailTokenProviderError::reauthRequired())),
         GmailError::needsReauth()},
        {"anything else", tokenFailing(std::make_exception_ptr(std::runtime_error("keyring locked: secret-7"))),
         GmailError::tokenUnavailable("runtime_error")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Gate gate;
        auto handle = gate.gmail.withTokenProvider(c.provider);
        const auto request = gate.request(handle, "profile");
        // gmailError() is nullopt for a waiting request too, so this line is what proves that the
        // first case really passed.
        EXPECT_EQ(gate.describe(request) == "passed", !c.expected.has_value());
        EXPECT_EQ(gate.gmailError(request), c.expected);
        EXPECT_EQ(c.provider->accessCount(), 1);
        EXPECT_EQ(gate.gmail.calls().size(), c.expected ? 0u : 1u);
    }
}

// Takes a second of the test's virtual time to hand out its token.
class SlowTokenProvider final : public GmailTokenProvider {
public:
    explicit SlowTokenProvider(Sleep sleep) : sleep_(std::move(sleep)) {}
    asio::awaitable<std::string> accessToken() override {
        // Sleeps on the clock it is given. Passing the gate's own sleep lets advance() finish the
        // wait and lets a cancellation interrupt it.
        co_await sleep_(1s);
        co_return "token-1";
    }
    asio::awaitable<std::string> refreshAccessToken(std::string) override { co_return "token-2"; }

private:
    Sleep sleep_;
};

TEST(InMemoryGmail, ARequestCancelledWhileItsTokenComesEndsAsCancelled) {
    Gate gate;
    auto slow = gate.gmail.withTokenProvider(std::make_shared<SlowTokenProvider>(gate.clock.sleep()));
    const auto cancelled = gate.request(slow, "profile");
    // No time has passed, so the request is still inside the provider's one-second sleep. The
    // second request through the same handle shows that the provider stays usable afterwards.
    gate.cancel(cancelled);
    EXPECT_EQ(gate.describe(cancelled), "cancelled");
    const auto passed = gate.request(slow, "labels");
    gate.advance(1s);
    EXPECT_EQ(gate.describe(passed), "passed");
    EXPECT_EQ(gate.gmail.calls(), InMemoryGmailStrings{"labels"});
}

TEST(InMemoryGmail, DelaysAHeldRequestByTheLatencyOnlyAfterTheRelease) {
    Gate gate;
    gate.gmail.hold();
    gate.gmail.setLatency(5s);
    const auto request = gate.request("listThreads");
    // Ten seconds exceed the five of latency, yet the request waits, so latency is not counted
    // from arrival. It starts at the release, at 10s: at 14s the request still waits, at 15s it
    // passes.
    gate.advance(10s);
    EXPECT_EQ(gate.describe(request), "waiting");
    gate.release();
    gate.advance(4s);
    EXPECT_EQ(gate.describe(request), "waiting");
    gate.advance(1s);
    EXPECT_EQ(gate.describe(request), "passed");
}

TEST(InMemoryGmail, ReadsTheOutageAfterTheLatency) {
    Gate gate;
    gate.gmail.setLatency(2s);
    const auto failed = gate.request("first");
    // Set after the request has started its two-second wait, and it still fails that request. The
    // second half is the reverse: a request that starts during the outage passes because the
    // outage is cleared before its wait ends.
    gate.gmail.setOutage(Outage::offline());
    gate.advance(2s);
    EXPECT_EQ(gate.describe(failed), "offline");

    const auto passed = gate.request("second");
    gate.gmail.setOutage(std::nullopt);
    gate.advance(2s);
    EXPECT_EQ(gate.describe(passed), "passed");
    EXPECT_EQ(gate.gmail.calls(), InMemoryGmailStrings{"second"});
}

TEST(InMemoryGmail, ACancelledRequestEndsWithTheCancellationBeforeTheOutage) {
    Gate gate;
    gate.gmail.setOutage(Outage::server());
    gate.gmail.setLatency(2s);
    const auto sleeping = gate.request("sleeping");
    // The server outage is still set here, so reading "cancelled" shows that the cancellation wins
    // over an outage the request would have met after its sleep.
    gate.cancel(sleeping);
    EXPECT_EQ(gate.describe(sleeping), "cancelled");

    gate.gmail.setLatency(std::nullopt);
    gate.gmail.setOutage(std::nullopt);
    gate.gmail.hold();
    const auto held = gate.request("held");
    const auto next = gate.request("next");
    // Cancelling the first in the queue must neither let the one behind it through nor lose it:
    // "next" still waits, and passes on the release.
    gate.cancel(held);
    EXPECT_EQ(gate.describe(held), "cancelled");
    EXPECT_EQ(gate.describe(next), "waiting");
    gate.release();
    EXPECT_EQ(gate.describe(next), "passed");
    EXPECT_EQ(gate.gmail.calls(), InMemoryGmailStrings{"next"});
}

TEST(InMemoryGmail, ResumesHeldRequestsInArrivalOrder) {
    Gate gate;
    gate.gmail.hold();
    const auto first = gate.request("a");
    gate.request("b");
    gate.request("c");
    gate.advance(1h);
    EXPECT_EQ(gate.describe(first), "waiting");
    EXPECT_TRUE(gate.gmail.calls().empty());
    gate.release();
    EXPECT_EQ(gate.finished(), (InMemoryGmailStrings{"a", "b", "c"}));
    EXPECT_EQ(gate.gmail.calls(), (InMemoryGmailStrings{"a", "b", "c"}));
    // The release opens the gate for later requests too, not just for those that were queued.
    EXPECT_EQ(gate.describe(gate.request("d")), "passed");
}

TEST(InMemoryGmail, AnOutageFailsEveryRequestWithoutLoggingIt) {
    // Two refusal reasons become the rate limit error, while another reason stays a plain 403 that
    // carries the reason.
    const struct {
        const char* name;
        Outage outage;
        GmailError expected;
    } cases[] = {
        {"throttled", Outage::refused("rateLimitExceeded"), GmailError::rateLimited(std::nullopt)},
        {"throttled per user", Outage::refused("userRateLimitExceeded"), GmailError::rateLimited(std::nullopt)},
        {"refused by policy", Outage::refused("domainPolicy"), GmailError::api(403, "domainPolicy", std::nullopt)},
        {"signed out", Outage::needsReauth(), GmailError::needsReauth()},
        {"offline", Outage::offline(), GmailError::offline()},
        {"server", Outage::server(), GmailError::server(503)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Gate gate;
        gate.gmail.setOutage(c.outage);
        EXPECT_EQ(gate.gmailError(gate.request("profile")), c.expected);
        EXPECT_TRUE(gate.gmail.calls().empty());
        // Clearing the outage on the same gate shows that a failed request leaves nothing behind
        // that would block the next one.
        gate.gmail.setOutage(std::nullopt);
        EXPECT_EQ(gate.describe(gate.request("labels")), "passed");
        EXPECT_EQ(gate.gmail.calls(), InMemoryGmailStrings{"labels"});
    }
    EXPECT_EQ(Outage::refused("x"), Outage::refused("x"));
    EXPECT_NE(Outage::refused("x"), Outage::refused("y"));
}

TEST(InMemoryGmail, TheBodyGateWaitsTheBodyLatencyAndTellsWhetherBodiesAreRefused) {
    Gate gate;
    EXPECT_FALSE(gate.main.run(gate.gmail.enterBody()));

    // Unlike enter(), this gate reports a refusal as its result and does not throw; the matching
    // error comes from refusedBodyError().
    gate.gmail.setBodyBehaviour(3s, true);
    // Three states are needed: empty while the wait lasts, then false or true. At 2s it is still
    // empty, at 3s it holds true.
    std::optional<bool> refused;
    auto body = [&gate, &refused]() -> asio::awaitable<void> { refused = co_await gate.gmail.enterBody(); };
    const Task task = Task::spawn(gate.main.executor(), body);
    gate.main.runUntilIdle();
    gate.advance(2s);
    EXPECT_FALSE(refused.has_value());
    gate.advance(1s);
    EXPECT_EQ(refused, true);
    EXPECT_EQ(InMemoryGmail::refusedBodyError(), GmailError::api(403, "forbidden", std::nullopt));
}

TEST(InMemoryGmail, HandlesShareOneMailboxAndOneCallLog) {
    Gate gate;
    auto other = gate.gmail.withTokenProvider(std::make_shared<ScriptedGmailTokenProvider>("token-1"));
    EXPECT_EQ(other.email(), "ann@example.com");
    other.deliver(detail::fixtureMessage("m1", "t1", {"INBOX"}));
    // Hold and release are called on one handle and the request goes through the other, so the
    // delivery, the log entry and the history number are all read back from a handle that did not
    // cause them.
    gate.gmail.hold();
    const auto request = gate.request(other, "profile");
    gate.release();
    EXPECT_EQ(gate.describe(request), "passed");
    EXPECT_EQ(gate.gmail.threadCount(), 1u);
    EXPECT_EQ(gate.gmail.calls(), InMemoryGmailStrings{"profile"});
    EXPECT_EQ(gate.gmail.withState([](const InMemoryGmail::State& state) { return state.historyID; }), 1001u);
}

TEST(InMemoryGmail, ChangesThreadsAndAnswersThemInMinimalForm) {
    Gate gate;
    InMemoryGmail& gmail = gate.gmail;
    gmail.load({detail::fixtureMessage("m1", "t1", {"INBOX", "UNREAD"}), detail::fixtureMessage("m2", "t1", {"INBOX"}),
                detail::fixtureMessage("m3", "t2", {"INBOX"})});

    // The thread's two messages each lose INBOX and gain TRASH. That is four label changes, which
    // fits the history number moving from 1003 after three loaded messages to 1007.
    const GmailThread trashed = gmail.trash("t1");
    EXPECT_EQ(trashed.id, "t1");
    ASSERT_EQ(trashed.messages->size(), 2u);
    EXPECT_EQ(trashed.messages->front().labelIds, (InMemoryGmailStrings{"UNREAD", "TRASH"}));
    EXPECT_FALSE(trashed.messages->front().payload.has_value());
    EXPECT_EQ(trashed.historyId, "1007");

    // Untrashing removes TRASH but does not bring INBOX back, so the second message ends with no
    // labels and the thread keeps only the first one's UNREAD.
    EXPECT_EQ(gmail.untrash("t1").messages->back().labelIds, InMemoryGmailStrings{});
    EXPECT_EQ(gmail.labelIDs("t1"), (std::set<std::string>{"UNREAD"}));

    // An unknown thread fills its own slot with an error and does not stop the batch; results keep
    // the order of the input. The single modify() below throws the same error instead.
    const auto outcomes = gmail.modifyEach({{"t2", {"STARRED", "IMPORTANT"}, {"INBOX"}}, {"missing", {}, {}}});
    ASSERT_EQ(outcomes.size(), 2u);
    ASSERT_TRUE(std::holds_alternative<GmailThread>(outcomes[0]));
    EXPECT_EQ(std::get<GmailThread>(outcomes[0]).messages->front().labelIds, (InMemoryGmailStrings{"STARRED", "IMPORTANT"}));
    EXPECT_EQ(std::get<GmailError>(outcomes[1]), GmailError::notFound());
    // Both changes are logged, even the one that failed, while the earlier trash and untrash left
    // no entry.
    EXPECT_EQ(gmail.calls(), (InMemoryGmailStrings{"modify:t2:+[STARRED,IMPORTANT]-[INBOX]", "modify:missing:+[]-[]"}));
    EXPECT_TRUE(gmail.modifyEach({}).empty());

    try {
        (void)gmail.modify("missing", {"INBOX"}, {});
        ADD_FAILURE() << "an unknown thread was modified";
    } catch (const GmailError& error) {
        EXPECT_EQ(error, GmailError::notFound());
    }
}

TEST(InMemoryGmail, ReportsAndShapesTheMailboxWithoutPassingTheGate) {
    Gate gate;
    InMemoryGmail& gmail = gate.gmail;
    gmail.load({detail::fixtureMessage("m1", "t1", {"INBOX"}), detail::fixtureMessage("m2", "t1", {"Label_1"})});
    EXPECT_EQ(gmail.addUserLabel("Trips"), "Label_1");
    // Names need not be unique: the same name again gets a new ID. The IDs count added labels,
    // regardless of the Label_1 already present on a loaded message.
    EXPECT_EQ(gmail.addUserLabel("Trips"), "Label_2");
    EXPECT_EQ(gmail.labelNames().at("Label_2"), "Trips");
    EXPECT_EQ(gmail.labelNames().size(), 14u);
    EXPECT_EQ(gmail.labelIDs("t1"), (std::set<std::string>{"INBOX", "Label_1"}));
    EXPECT_TRUE(gmail.labelIDs("t9").empty());

    gmail.modifyThreadElsewhere("t1", {"STARRED"}, {"Label_1"});
    // Three records: both messages gain STARRED and only m2 had Label_1 to lose. Two loaded
    // messages bring the number to 1002, so the last record is 1005.
    const auto history = gmail.withState([](const InMemoryGmail::State& state) { return state.history; });
    EXPECT_EQ(history.size(), 3u);
    EXPECT_EQ(history.back().id, 1005u);

    gmail.setSendAs({GmailSendAs{.sendAsEmail = "ann@example.org",
                                 .displayName = std::nullopt,
                                 .signature = std::nullopt,
                                 .isPrimary = false,
                                 .isDefault = false,
                                 .replyToAddress = std::nullopt,
                                 .verificationStatus = std::nullopt}});
    EXPECT_EQ(gmail.withState([](const InMemoryGmail::State& state) { return state.sendAs.size(); }), 1u);
    EXPECT_TRUE(gmail.sent().empty());
    EXPECT_TRUE(gmail.calls().empty());
}

}  // namespace
}  // namespace velmo
