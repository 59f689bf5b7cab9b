// The reading pane over the store-backed source of a mailbox synced from the loopback fake Gmail:
// the first detail fills the pane, and a body fetched later replaces only its own message.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/action-kill/fake_gmail_account_stack.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

FakeGmailMessage paneMail(const std::string& id, const std::string& text, std::int64_t minutesAgo) {
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return FakeGmailMessage{.id = id,
                            .threadId = "thread-1",
                            .labelIds = {"INBOX", "UNREAD"},
                            .headers = {{"From", "Ada <ada@example.org>"},
                                        {"To", "ann@example.com"},
                                        {"Subject", "Plans"},
                                        {"Message-ID", "<" + id + "@example.org>"}},
                            .text = text,
                            .internalDate = now - 60'000 * minutesAgo,
                            .attachments = {}};
}

TEST(ThreadPaneEndToEnd, TheFirstDetailFillsThePaneAndALaterBodyReplacesOnlyItsMessage) {
    FakeGmailServer server;
    server.mailbox().addMessage(paneMail("m-1", "Shall we meet on Friday?\r\n", 5));
    server.mailbox().addMessage(paneMail("m-2", "Friday works for me.\r\n", 2));
    TemporaryDirectory folder;
    // Made before the stack, so that the stack's work ends while the executor its waiters are
    // parked on still stands.
    ManualMainExecutor main;
    auto stack = std::make_unique<FakeGmailAccountStack>(
        FakeGmailAccountStack::Options{.gmailBaseUrl = server.baseUrl(), .folder = folder.path()});
    stack->signIn();
    stack->sync();
    // In a function of its own, so that a failed assertion still leaves through the drain below:
    // the pane's reads in flight then end on the executor before it goes.
    [&] {
        auto pane = ThreadPaneModel::make(stack->source(), nullptr, *Calendar::gregorian("UTC"),
                                          *Locale::named("en-US"), [] { return WallTime::clock::now(); },
                                          main.executor());
        std::map<std::string, int> builds;
        pane->buildMessage = [&builds](const MessageSummary& message, auto&&... inputs) {
            ++builds[message.id];
            return ThreadMessageRule::message(message, inputs...);
        };
        // The sync loads both bodies after its pass. The pane opens once they are stored, so that the
        // opened thread's own load finds nothing to fetch: a fetch of it still on its way would store
        // the body again after the deletion below.
        const auto storedBodies = [&stack] {
            return blockOn(AsyncRuntime::shared().workers(), stack->store().read([account = stack->accountID()](Connection& db) {
                return db.fetchInt64("SELECT count(*) FROM message WHERE account_id = :a AND thread_id = 'thread-1' "
                                   "AND body_state = 'loaded'",
                                   {{":a", account}});
            }));
        };
        ASSERT_TRUE(main.runUntil([&] { return storedBodies() == std::optional<std::int64_t>(2); }, 20s));
        ThreadSummary summary;
        summary.id = ThreadID{stack->accountID(), "thread-1"};
        summary.subject = "Plans";
        pane->open(summary);
        ASSERT_TRUE(main.runUntil([&] { return pane->hasDetail.get(); }, 20s));
        ASSERT_EQ(pane->messages->size(), 2U);
        EXPECT_EQ(pane->messages.get()[0].id, "m-1");
        EXPECT_EQ(pane->messages.get()[1].id, "m-2");
        ASSERT_TRUE(main.runUntil([&] { return pane->messages.get()[0].hasBody() && pane->messages.get()[1].hasBody(); },
                                  20s));
        // The later message's body is forgotten, so the pane must fetch it again. Offline, the account's
        // own sync cannot fetch it back before the pane has seen it go.
        stack->setOnline(false);
        blockOn(AsyncRuntime::shared().workers(), stack->store().write([account = stack->accountID()](Connection& db) {
            db.execute("DELETE FROM message_body WHERE account_id = :a AND message_id = 'm-2'", {{":a", account}});
            db.execute("UPDATE message SET body_state = 'none' WHERE account_id = :a AND id = 'm-2'", {{":a", account}});
        }));

        ASSERT_TRUE(main.runUntil([&] { return !pane->messages.get()[1].hasBody(); }, 20s));
        stack->setOnline(true);
        const ThreadMessage first = pane->messages.get()[0];
        builds.clear();

        pane->retryBody("m-2");
        ASSERT_TRUE(main.runUntil([&] { return pane->messages.get()[1].hasBody(); }, 20s));
        EXPECT_EQ(pane->messages.get()[0], first);
        const auto& own = std::get<ThreadMessage::Conversation>(pane->messages.get()[1].content).own.get();
        ASSERT_FALSE(own.empty());
        EXPECT_EQ(own.front().text.text, "Friday works for me.");
        // The fetched message may pass through `loading` on its way; the other is never built again.
        EXPECT_EQ(builds.count("m-1"), 0U);
        EXPECT_GE(builds["m-2"], 1);
        EXPECT_TRUE(pane->retrying->empty());
        pane->open(std::nullopt);
    }();
    main.runUntilNoWork();
}

}  // namespace
}  // namespace velmo
