#include "ui/notifications/mail_notifications.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <variant>

#include "core/accounts/mail_accounts.hpp"
#include "core/notifications/in_memory_notification_storage.hpp"
#include "core/notifications/notification_engine.hpp"
#include "core/notifications/scripted_notification_presenter.hpp"
#include "core/notifications/store_notification_reading.hpp"
#include "core/notifications/thread_space_resolver.hpp"
#include "core/store/timestamp.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/accounts/fake_accounts.hpp"
#include "ui/notifications/thread_action_relay.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The notifications over the fake accounts' whole runtime: a code mail delivered to the fake
// Gmail is synced, posted with its Copy code button first, copied, and archived from its button
// through the window's triage, which carries the archive to the fake Gmail.
struct MailNotificationsOverAccountsTest : AppSessionTest {
    // The post of the thread `threadID`, once the engine applied one.
    std::optional<NotificationPost> postOf(const ScriptedNotificationPresenter& presenter, const std::string& threadID) {
        for (const auto& operations : presenter.applied()) {
            for (const auto& operation : operations) {
                const auto* post = std::get_if<NotificationOperation::Post>(&operation.value);
                const auto* thread = post ? std::get_if<NotificationTarget::Thread>(&post->post.target.value) : nullptr;
                if (thread && thread->ref.threadID == threadID) return post->post;
            }
        }
        return std::nullopt;
    }
};

TEST_F(MailNotificationsOverAccountsTest, ACodeArrivalIsPostedCopiedAndArchivedThroughGmail) {
    const auto controller = fakeStack("one");
    controller->start();
    const std::shared_ptr<MailAccounts> mail = controller->mail();
    Store store = mail->store();
    const auto presenter = std::make_shared<ScriptedNotificationPresenter>();
    const auto storage = std::make_shared<InMemoryNotificationStorage>();
    const auto clipboard = std::make_shared<InMemoryClipboard>();
    auto engine = std::make_shared<NotificationEngine>(
        AsyncRuntime::shared().workers(),
        NotificationEngine::Collaborators{.mail = std::make_shared<StoreNotificationReading>(store),
                                          .presenter = presenter,
                                          .storage = storage,
                                          .actions = std::make_shared<ThreadActionRelay>(controller->source()),
                                          .spaces = std::make_shared<ThreadSpaceResolver>()});
    const auto notifications = std::make_shared<MailNotifications>(MailNotifications::Parts{
        .main = main.executor(), .engine = engine, .presenter = presenter, .storage = storage, .store = store,
        .clipboard = clipboard});
    std::vector<std::string> announced;
    notifications->announce = [&](std::string text) { announced.push_back(text); };
    int activations = 0;
    notifications->activateWindow = [&] { ++activations; };
    notifications->start();
    // The first pass sets the account's floor: mail from before it is not news.
    ASSERT_TRUE(main.runUntil([&] { return !storage->loadState().ledger.floors.empty(); }, 20s));
    // A mail that reaches Gmail before the account's first sync has listed its inbox is part of
    // what was there: that pass pins its history id before it lists, so the code is sent only once
    // the listing is written.
    const auto synced = [&] {
        return store.readSync([](Connection& db) {
            return db.fetchInt64("SELECT count(*) FROM account WHERE inbox_synced_at IS NOT NULL").value_or(0) > 0;
        });
    };
    ASSERT_TRUE(main.runUntil(synced, 20s));
    // Gmail dates a message to the millisecond it began, and the floor is the nearest millisecond:
    // a mail in the floor's own millisecond, or in the half before it rounds up, is not after it.
    const Timestamp floor = storage->loadState().ledger.floors.begin()->second;
    const auto gmailMilliseconds = [] {
        return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    while (gmailMilliseconds() <= floor.milliseconds) std::this_thread::sleep_for(1ms);

    controller->fake()->apply("code", controller->fakeControl());
    const std::string threadID = "code-arrival-1";
    ASSERT_TRUE(main.runUntil([&] { return postOf(*presenter, threadID).has_value(); }, 20s));
    const NotificationPost post = *postOf(*presenter, threadID);
    EXPECT_EQ(post.loginSecret, LoginSecret::Kind::code);
    ASSERT_FALSE(post.actions().empty());
    EXPECT_EQ(post.actions().front(), NotificationAction::copyCode);

    main.run(notifications->respond(NotificationResponse{NotificationResponse::Action{NotificationAction::copyCode}},
                                    post.target));
    ASSERT_TRUE(clipboard->text());
    EXPECT_EQ(*clipboard->text(), FakeMailboxes::arrivalCodes[1]);
    EXPECT_EQ(announced, std::vector<std::string>{"Copied"});
    EXPECT_EQ(activations, 0);

    main.run(notifications->respond(NotificationResponse{NotificationResponse::Action{NotificationAction::archive}},
                                    post.target));
    const auto inInbox = [&] {
        return store.readSync([&](Connection& db) {
            return db.fetchInt64("SELECT in_inbox FROM thread WHERE id = '" + threadID + "'").value_or(-1);
        });
    };
    EXPECT_EQ(inInbox(), 0);
    const auto archivedAtGmail = [&] {
        const auto lines = controller->fake()->reportLines();
        return !lines.empty() && lines[0].find("modify:" + threadID + ":+[]-[INBOX]") != std::string::npos;
    };
    EXPECT_TRUE(main.runUntil(archivedAtGmail, 20s)) << controller->fake()->reportLines().at(0);
    EXPECT_EQ(activations, 0);
}

}  // namespace
}  // namespace velmo
