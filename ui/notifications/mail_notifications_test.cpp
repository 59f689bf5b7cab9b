/*
 * Drives MailNotifications on a hand-pumped main executor, with scripted or in-memory parts
 * standing in for the desktop, the clipboard and the browser. The fixture writes three mails to
 * the store, one with a code, one with a link and one with neither, then records what reaches the
 * navigation, announcement and window hooks. Most tests send an answer through `respond` and read
 * those records afterwards. Engine and notifications share one executor, so queued work advances
 * only while a test pumps it.
 */
#include "ui/notifications/mail_notifications.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/notifications/in_memory_notification_storage.hpp"
#include "core/notifications/notification_engine.hpp"
#include "core/notifications/scripted_notification_presenter.hpp"
#include "core/notifications/scripted_notification_reading.hpp"
#include "core/notifications/thread_action_performing.hpp"
#include "core/notifications/thread_space_resolver.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "platform/process/scripted_url_opener.hpp"
#include "ui/notifications/login_code_clipboard.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The engine's clock and that of the notifications both stand still at this instant, in
// milliseconds, so the age of the fixture's mails never depends on when the tests run.
constexpr std::int64_t kMailNow = 1'800'000'000'000;
const ThreadRef kCodeThread{"a1", "code"};
const ThreadRef kLinkThread{"a1", "link"};
const ThreadRef kPlainThread{"a1", "plain"};

// Stands in for the mail actions the engine carries out: each coroutine notes its name and thread
// and finishes at once, leaving the store untouched. A test can thus tell that an answer got
// through the engine to this point.
class RecordedThreadActions final : public ThreadActionPerforming {
public:
    asio::awaitable<void> archive(ThreadRef ref) override {
        calls.emplace_back("archive", ref);
        co_return;
    }
    asio::awaitable<void> markRead(ThreadRef ref) override {
        calls.emplace_back("markRead", ref);
        co_return;
    }
    std::vector<std::pair<std::string, ThreadRef>> calls;
};

NotificationResponse buttonPressed(NotificationAction action) {
    return NotificationResponse{NotificationResponse::Action{action}};
}
NotificationTarget threadTarget(const ThreadRef& ref) { return NotificationTarget{NotificationTarget::Thread{ref}}; }

// Builds the engine before the notifications that hold it, and gives both the same presenter and
// storage. Sign-in secrets are looked up in the fixture's real store, while the engine reads its
// mail from the scripted `reading`, so the mails added here serve the lookups and not the engine's
// news.
class MailNotificationsTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "me@example.com");
        addThread(kCodeThread.threadID, "Your verification code: 482913");
        addThread(kLinkThread.threadID, "Sign in: https://accounts.example.com/login?token=abc123def456");
        addThread(kPlainThread.threadID, "See you at lunch");
        engine = std::make_shared<NotificationEngine>(
            main.executor(),
            NotificationEngine::Collaborators{.mail = reading,
                                              .presenter = presenter,
                                              .storage = storage,
                                              .actions = actions,
                                              .spaces = std::make_shared<ThreadSpaceResolver>(),
                                              .clock = [] { return WallTime{std::chrono::milliseconds(kMailNow)}; }});
        // No on-device help is passed, so `start` has only the engine's loop and the prompt loop
        // to run. The settings opener counts its call and then reports success through the comma
        // operator.
        notifications = std::make_shared<MailNotifications>(MailNotifications::Parts{
            .main = main.executor(),
            .engine = engine,
            .presenter = presenter,
            .storage = storage,
            .store = store,
            .clipboard = clipboard,
            .browser = browser,
            .clock = [] { return WallTime{std::chrono::milliseconds(kMailNow)}; },
            .openDesktopSettings = [this] { return ++settingsOpened, true; }});
        // These hooks capture the fixture by raw pointer, so the notifications must not outlive
        // it; TearDown releases them while the recording members still exist.
        notifications->navigate = [this](NotificationNavigation to) { navigations.push_back(to); };
        notifications->announce = [this](std::string text) { announced.push_back(text); };
        notifications->activateWindow = [this] { ++windowActivations; };
    }
    void TearDown() override {
        // Released before the pumping, so that whatever the release leaves queued on the executor
        // runs now, while the fixture's members are still alive.
        notifications.reset();
        main.runUntilNoWork();
    }

    // Stores a thread with a single message and its body in one write. The message id derives from
    // the thread's: "code" gives "code-m", which ties the body to its message.
    void addThread(const std::string& id, const std::string& text) {
        MailThread thread;
        thread.accountID = "a1";
        thread.id = id;
        // One minute before the fixed clock: 1'799'999'940'000 against 1'800'000'000'000, so the
        // mail is recent when its secret is looked up.
        thread.lastDate = Timestamp{kMailNow - 60'000};
        thread.subject = "Hello";
        Message message;
        message.accountID = "a1";
        message.id = id + "-m";
        message.threadID = id;
        message.date = Timestamp{kMailNow - 60'000};
        MessageBody body;
        body.accountID = "a1";
        body.messageID = message.id;
        body.text = text;
        write([&](Connection& db) {
            MailRecords::insert(db, thread);
            MailRecords::insert(db, message);
            MailRecords::insert(db, body);
        });
    }
    // Pumps the executor until the answer's coroutine has finished, so a test may check its
    // effects on the very next line.
    void respond(NotificationResponse response, NotificationTarget target) {
        main.run(notifications->respond(std::move(response), std::move(target)));
    }

    // Declared ahead of the engine and the notifications, which keep its executor: members are
    // destroyed in reverse order, so it goes after them.
    ManualMainExecutor main;
    std::shared_ptr<ScriptedNotificationReading> reading = std::make_shared<ScriptedNotificationReading>();
    std::shared_ptr<ScriptedNotificationPresenter> presenter = std::make_shared<ScriptedNotificationPresenter>();
    std::shared_ptr<InMemoryNotificationStorage> storage = std::make_shared<InMemoryNotificationStorage>();
    std::shared_ptr<RecordedThreadActions> actions = std::make_shared<RecordedThreadActions>();
    std::shared_ptr<InMemoryClipboard> clipboard = std::make_shared<InMemoryClipboard>();
    std::shared_ptr<ScriptedUrlOpener> browser = std::make_shared<ScriptedUrlOpener>();
    std::shared_ptr<NotificationEngine> engine;
    std::shared_ptr<MailNotifications> notifications;
    std::vector<NotificationNavigation> navigations;
    std::vector<std::string> announced;
    int windowActivations = 0;
    int settingsOpened = 0;
};

TEST_F(MailNotificationsTest, StartsItsLoopsOnce) {
    notifications->start();
    notifications->start();
    EXPECT_EQ(notifications->loopCount(), 2u);
    // A loop count alone shows only that tasks exist. Waiting for the change reader shows that the
    // engine's loop really ran as far as listening to its mail source.
    EXPECT_TRUE(main.runUntil([&] { return reading->hasChangeReader(); }, 5s));
}

// Five prompts give four changes, as the repeated `explain` equals the value already held. They
// also give four announcements, but a different four: the repeat is spoken again, while `none` has
// no sentence.
TEST_F(MailNotificationsTest, AnnouncesEveryPromptButTellsObserversOnlyOfAChange) {
    int told = 0;
    const Subscription observing = notifications->prompt.subscribe([&] { ++told; });
    notifications->showPrompt(NotificationPrompt::explain());
    notifications->showPrompt(NotificationPrompt::explain());
    EXPECT_EQ(told, 1);
    notifications->showPrompt(NotificationPrompt::declined(true));
    notifications->showPrompt(NotificationPrompt::declined(false));
    notifications->showPrompt(NotificationPrompt::none());
    EXPECT_EQ(told, 4);
    EXPECT_EQ(announced, (std::vector<std::string>{"Notifications for Must see mail", "Notifications for Must see mail",
                                                   "You can turn them on in the desktop’s notification settings.",
                                                   "You can turn them on in Settings, under Notifications."}));
}

TEST_F(MailNotificationsTest, TheCardsButtonsClearThePrompt) {
    notifications->prompt.set(NotificationPrompt::declined(true));
    notifications->openSystemNotificationSettings();
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(notifications->prompt.get(), NotificationPrompt::none());

    // The user has not yet been asked, which leaves the engine a reason to request permission from
    // the desktop.
    presenter->setAuthorization(NotificationAuthorization::undetermined());
    notifications->prompt.set(NotificationPrompt::explain());
    notifications->turnOnNotifications();
    // Checked before the executor is pumped: the card must go within the call itself, while the
    // engine's request is still to run.
    EXPECT_EQ(notifications->prompt.get(), NotificationPrompt::none()) << "before the desktop is asked";
    // Searches all recorded calls because the presenter may have noted others before the request.
    EXPECT_TRUE(main.runUntil([&] {
        for (const auto& call : presenter->calls()) {
            if (std::holds_alternative<ScriptedNotificationPresenter::AuthorizationRequested>(call)) return true;
        }
        return false;
    }, 5s));
}

TEST_F(MailNotificationsTest, CopiesAStandingCodeWithoutTheWindowAndOpensTheThreadWithoutOne) {
    respond(buttonPressed(NotificationAction::copyCode), threadTarget(kCodeThread));
    const auto copied = clipboard->content();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text, "482913");
    // The copied code must carry a hint for password managers beside the text, marking it as a
    // secret.
    EXPECT_NE(std::ranges::find(copied->items, ClipboardItem{std::string(LoginCodeClipboard::passwordManagerHintType),
                                                             std::string(LoginCodeClipboard::passwordManagerHintSecret)}),
              copied->items.end());
    EXPECT_EQ(announced, std::vector<std::string>{"Copied"});
    EXPECT_EQ(windowActivations, 0);
    EXPECT_TRUE(navigations.empty());

    // A button works only with a secret of its own kind. In each row the thread lacks that kind,
    // so the answer falls back to opening the thread with the window brought forward.
    const struct {
        const char* name;
        NotificationAction button;
        ThreadRef thread;
    } fallbacks[] = {
        {"no code any more", NotificationAction::copyCode, kPlainThread},
        {"a link for the code button", NotificationAction::copyCode, kLinkThread},
        {"a code for the link button", NotificationAction::openLink, kCodeThread},
    };
    for (const auto& c : fallbacks) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so the expected single activation and single destination belong to
        // that row alone.
        navigations.clear();
        windowActivations = 0;
        respond(buttonPressed(c.button), threadTarget(c.thread));
        EXPECT_EQ(windowActivations, 1);
        EXPECT_EQ(navigations, (std::vector<NotificationNavigation>{{NotificationNavigation::Thread{c.thread, false}}}));
    }
    EXPECT_TRUE(browser->opened().empty());
}

TEST_F(MailNotificationsTest, OpensASignInLinkInTheBrowser) {
    respond(buttonPressed(NotificationAction::openLink), threadTarget(kLinkThread));
    // Asserted rather than expected, since `front()` on an empty list would be undefined.
    ASSERT_EQ(browser->opened().size(), 1u);
    EXPECT_EQ(browser->opened().front().scheme(), std::optional<std::string>("https"));
    EXPECT_TRUE(navigations.empty());
    EXPECT_EQ(windowActivations, 0);
}

TEST_F(MailNotificationsTest, ALinkTheBrowserRefusesOpensTheThread) {
    // The opener refuses by throwing, and the exception must end inside `respond`, which then
    // opens the thread as if there were no link.
    browser = std::make_shared<ScriptedUrlOpener>([](const Url&) { throw std::invalid_argument("no browser"); });
    notifications = std::make_shared<MailNotifications>(MailNotifications::Parts{
        .main = main.executor(), .engine = engine, .presenter = presenter, .storage = storage, .store = store,
        .clipboard = clipboard, .browser = browser,
        .clock = [] { return WallTime{std::chrono::milliseconds(kMailNow)}; }});
    // Hooks belong to the object, so the rebuilt notifications need `navigate` again.
    // `activateWindow` stays unset, and the destination must still arrive without it.
    notifications->navigate = [this](NotificationNavigation to) { navigations.push_back(to); };
    respond(buttonPressed(NotificationAction::openLink), threadTarget(kLinkThread));
    EXPECT_EQ(navigations, (std::vector<NotificationNavigation>{{NotificationNavigation::Thread{kLinkThread, false}}}));
}

TEST_F(MailNotificationsTest, RoutesEachAnswerToTheOwnerOfItsTarget) {
    respond(NotificationResponse{NotificationResponse::Open{}}, threadTarget(kPlainThread));
    EXPECT_EQ(navigations, (std::vector<NotificationNavigation>{{NotificationNavigation::Thread{kPlainThread, false}}}));
    EXPECT_EQ(windowActivations, 1);

    respond(buttonPressed(NotificationAction::archive), threadTarget(kPlainThread));
    EXPECT_EQ(actions->calls, (std::vector<std::pair<std::string, ThreadRef>>{{"archive", kPlainThread}}));
    // Still 1 from the Open answer above: the archive went through the engine to `actions` without
    // adding an activation.
    EXPECT_EQ(windowActivations, 1) << "archiving leaves the window where it is";

    navigations.clear();
    // `attachOutgoing` was never called, so the retry has no owner and is dropped, although its
    // target names a thread that could have been opened.
    const NotificationTarget failedSend{NotificationTarget::SendFailure{"send-1", kPlainThread}};
    respond(buttonPressed(NotificationAction::retrySend), failedSend);
    respond(NotificationResponse{NotificationResponse::Open{}}, NotificationTarget{NotificationTarget::Todo{"todo-1"}});
    EXPECT_TRUE(navigations.empty()) << "no outgoing notifier and no to-do hook yet";

    std::vector<std::string> todoAnswers;
    notifications->respondToTodo = [&](NotificationResponse, std::string id)
        -> asio::awaitable<std::optional<NotificationNavigation>> {
        todoAnswers.push_back(id);
        co_return NotificationNavigation{NotificationNavigation::Todo{id}};
    };
    respond(NotificationResponse{NotificationResponse::Open{}}, NotificationTarget{NotificationTarget::Todo{"todo-1"}});
    EXPECT_EQ(todoAnswers, std::vector<std::string>{"todo-1"});
    EXPECT_EQ(navigations, (std::vector<NotificationNavigation>{{NotificationNavigation::Todo{"todo-1"}}}));
}

}  // namespace
}  // namespace velmo
