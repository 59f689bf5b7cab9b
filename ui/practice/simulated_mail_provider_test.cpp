/*
 * Runs the provider on an `io_context` polled by hand and a virtual clock, so latency passes only
 * when a case advances it. `start` launches a call and polls until it waits or ends; `finish` lets
 * the latency pass and returns the call's error. `failureCase` turns that error into a comparable
 * value. Between the two steps a case can change the provider, for example take it offline in the
 * middle of a wait.
 */
#include "ui/practice/simulated_mail_provider.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <exception>
#include <optional>
#include <string>

#include "core/actions/action_failure.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/url/url.hpp"

namespace velmo {
namespace {

// The provider waits this long and `finish` advances by the same amount, so one advance ends one
// wait.
constexpr Duration kLatency = std::chrono::milliseconds(250);

class SimulatedMailProviderTest : public ::testing::Test {
protected:
    // Starts the call; it runs until it waits for the latency (or ends at once).
    template <class T>
    std::shared_ptr<std::optional<std::exception_ptr>> start(asio::awaitable<T> call) {
        // Two levels: an empty optional means the call is still running, a null pointer inside
        // means it succeeded. It is shared because the completion handler may run after `start`
        // has returned.
        auto outcome = std::make_shared<std::optional<std::exception_ptr>>();
        // `co_spawn` keeps the lambda alive until the coroutine ends, and with it the captured
        // call.
        auto body = [call = std::move(call)]() mutable -> asio::awaitable<void> { (void)co_await std::move(call); };
        asio::co_spawn(io, std::move(body), [outcome](std::exception_ptr error) { *outcome = error; });
        io.poll();
        // A context that runs out of work counts as stopped, and later polls would do nothing
        // without a restart.
        io.restart();
        return outcome;
    }
    // Lets the latency pass; the call's error, or none when it succeeded.
    std::exception_ptr finish(const std::shared_ptr<std::optional<std::exception_ptr>>& outcome) {
        // A call that ended at once needs no latency, so the clock stays where it is.
        if (!*outcome) clock.advance(kLatency);
        io.poll();
        io.restart();
        EXPECT_TRUE(*outcome);
        return outcome->value_or(nullptr);
    }
    std::exception_ptr perform(const std::string& threadID) {
        return finish(start(provider.perform(MailAction{MailAction::Archive{}}, threadID, {})));
    }

    // The order matters: the clock is built on `io` and the provider on the clock's sleep, and
    // they are destroyed in reverse.
    asio::io_context io;
    VirtualClock clock{io};
    SimulatedMailProvider provider{kLatency, clock.sleep()};
};

// No error gives nullopt. Any exception other than an `ActionFailure` is reported as a failure of
// the running case, so it cannot pass for success unnoticed.
std::optional<ActionFailure::Case> failureCase(const std::exception_ptr& error) {
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const ActionFailure& failure) {
        return failure.which();
    } catch (...) {
        // Reported just below as a test failure.
    }
    ADD_FAILURE() << "not an ActionFailure";
    return std::nullopt;
}

using Call = SimulatedMailProvider::Call;

TEST_F(SimulatedMailProviderTest, RefusalsFailTheNextCallsAndOnlyAcceptedCallsAreRecorded) {
    provider.refuseNext();
    provider.refuseNext();
    // The two refusals are spent one per call, so the third call is the first accepted and the
    // only one recorded.
    EXPECT_EQ(failureCase(perform("thread-1")), ActionFailure::Case::permanent);
    EXPECT_EQ(failureCase(perform("thread-2")), ActionFailure::Case::permanent);
    EXPECT_EQ(failureCase(perform("thread-3")), std::nullopt);
    EXPECT_EQ(provider.calls(), (std::vector<Call>{{"archive", "thread-3"}}));
}

TEST_F(SimulatedMailProviderTest, OfflineFailsAtOnceOrAfterTheWaitAndACancelledWaitRecordsNothing) {
    provider.setOffline(true);
    const auto atOnce = start(provider.perform(MailAction{MailAction::Archive{}}, "thread-1", {}));
    ASSERT_TRUE(*atOnce);  // no latency waited
    EXPECT_EQ(clock.sleeperCount(), 0U);
    EXPECT_EQ(failureCase(**atOnce), ActionFailure::Case::offline);

    provider.setOffline(false);
    const auto waiting = start(provider.perform(MailAction{MailAction::Archive{}}, "thread-2", {}));
    EXPECT_FALSE(*waiting);
    // Set while the call is waiting, so the check after the wait has to catch it.
    provider.setOffline(true);
    EXPECT_EQ(failureCase(finish(waiting)), ActionFailure::Case::offline);

    provider.setOffline(false);
    bool cancelled = false;
    auto cancelledCall = [this, &cancelled]() -> asio::awaitable<void> {
        try {
            ActionContext context;
            const MailAction markRead{MailAction::MarkRead{}};
            co_await provider.perform(markRead, "thread-3", std::move(context));
        } catch (...) {
            // Tells a cancellation from other errors, so an offline or refused call would not set
            // the flag.
            cancelled = isCancellation(std::current_exception());
        }
    };
    const Task task = Task::spawn(io.get_executor(), std::move(cancelledCall));
    io.poll();
    io.restart();
    task.cancel();
    io.poll();
    io.restart();
    // The latency passes after the cancellation, to show that the call does not come back and
    // record itself.
    clock.advance(kLatency);
    io.poll();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(provider.calls().empty());
}

TEST_F(SimulatedMailProviderTest, SendKeepsTheFirstBytesOfTheMailAndAnswersAFreshLowerCaseID) {
    // A three-byte character straddles byte 4,096.
    std::string data(4094, 'a');
    data += "\xE2\x82\xAC";  // U+20AC
    data += std::string(5000 - data.size(), 'b');
    std::optional<SentMail> answer;
    // The lambda needs a name: its coroutine reads the captures through the lambda object, which
    // must outlive the call.
    auto body = [this, &answer, data]() -> asio::awaitable<void> {
        RawMail mail{.data = data, .threadID = std::nullopt, .messageID = "<m@x>"};
        answer = co_await provider.send(std::move(mail));
    };
    auto outcome = start(body());
    EXPECT_EQ(finish(outcome), nullptr);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->threadID, std::nullopt);
    ASSERT_TRUE(answer->id);
    EXPECT_TRUE(answer->id->starts_with("sent-"));
    // Five characters for "sent-" and 36 for the UUID, 32 hex digits and four hyphens.
    EXPECT_EQ(answer->id->size(), 5U + 36U);
    for (const char c : *answer->id) EXPECT_FALSE(c >= 'A' && c <= 'Z') << *answer->id;
    EXPECT_EQ(provider.calls(), (std::vector<Call>{{"send", ""}}));

    ASSERT_EQ(provider.sent().size(), 1U);
    // The cut at 4,096 keeps two of the character's three bytes. They become one U+FFFD, itself
    // three bytes long, so the stored text has 4,097 bytes, one more than were kept.
    EXPECT_EQ(provider.sent()[0], std::string(4094, 'a') + "\xEF\xBF\xBD");
}

TEST_F(SimulatedMailProviderTest, RecordsActionTextsAndTheThreadAnUnsubscribeLinkNames) {
    const std::vector<std::pair<MailAction, std::string>> cases = {
        {MailAction{MailAction::AddLabel{.labelID = "work"}}, "addLabel(\"work\")"},
        {MailAction{MailAction::RestoreFromTrash{.toInbox = true}}, "restoreFromTrash(toInbox: true)"},
        {MailAction{MailAction::Snooze{.until = Timestamp{1700000000000}}}, "snooze(until: 1700000000000)"},
        {MailAction{MailAction::Unsnooze{}}, "unsnooze"},
    };
    for (const auto& [action, text] : cases) EXPECT_EQ(SimulatedMailProvider::actionText(action), text);

    EXPECT_EQ(finish(start(provider.unsubscribe(*Url::parse("https://lists.example.com/leave/thread-7")))), nullptr);
    EXPECT_EQ(finish(start(provider.sendRaw("raw"))), nullptr);
    // `sendRaw` is logged as "send" with no thread, just as `send` logs a mail without one.
    EXPECT_EQ(provider.calls(), (std::vector<Call>{{"unsubscribe", "thread-7"}, {"send", ""}}));
}

TEST_F(SimulatedMailProviderTest, LabelChangesAndLookupsAnswerAtOnceEvenOffline) {
    provider.setOffline(true);
    // The failure is `permanent`, not `offline`, so the offline switch plays no part. Reading the
    // outcome without `finish` requires the call to have ended already.
    EXPECT_EQ(failureCase(**start(provider.applyLabelChange(LabelChange{LabelChange::Delete{.labelID = "L"}}))),
              ActionFailure::Case::permanent);
    std::optional<std::optional<SentMail>> found;
    std::optional<std::vector<std::string>> threads;
    auto lookups = [this, &found, &threads]() -> asio::awaitable<void> {
        found = co_await provider.findSent("<m@x>");
        std::vector<std::string> labels{"INBOX"};
        threads = co_await provider.threadIDs(std::move(labels));
    };
    EXPECT_EQ(**start(lookups()), nullptr);
    ASSERT_TRUE(found);
    // The outer optional shows that the lookup answered, the inner one that it found nothing.
    EXPECT_EQ(*found, std::nullopt);
    EXPECT_EQ(threads, std::vector<std::string>{});
    EXPECT_EQ(clock.sleeperCount(), 0U);
    EXPECT_TRUE(provider.calls().empty());
}

}  // namespace
}  // namespace velmo
