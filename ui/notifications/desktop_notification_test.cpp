/*
 * Checks how a post becomes a desktop notification, and how the record of delivered posts accepts
 * activations, limits itself, survives storage and reports. Posts come from a shared fixture and
 * differ by target, login secret and the few fields a test sets afterwards. The record tests go
 * through the public methods, so ids, buttons and targets are checked as a presenter would meet
 * them.
 */
#include "ui/notifications/desktop_notification.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ui/notifications/delivered_notifications.hpp"
#include "ui/notifications/notification_post_fixture.hpp"

namespace velmo {
namespace {

// Shared by the tests so that the target they expect back equals the one they put in.
const ThreadRef kDesktopThread{"acct", "t1"};


// The first three rows share one target and differ only in the secret, which shows that a code or
// a link puts another button in front. The two summary rows cover posts that have no buttons.
TEST(DesktopNotification, FilesEachPostUnderTheCategoryOfItsFirstButton) {
    const struct {
        const char* name;
        NotificationTarget target;
        std::optional<LoginSecret::Kind> secret;
        std::string_view category;
    } cases[] = {
        {"thread", {NotificationTarget::Thread{kDesktopThread}}, std::nullopt, "velmo.thread"},
        {"code", {NotificationTarget::Thread{kDesktopThread}}, LoginSecret::Kind::code, "velmo.thread.code"},
        {"link", {NotificationTarget::Thread{kDesktopThread}}, LoginSecret::Kind::link, "velmo.thread.link"},
        {"space summary", {NotificationTarget::Space{"s1"}}, std::nullopt, "velmo.summary"},
        {"sent", {NotificationTarget::Sent{}}, std::nullopt, "velmo.summary"},
        {"failed send", {NotificationTarget::SendFailure{"send-1", std::nullopt}}, std::nullopt, "velmo.sendFailure"},
        {"follow-up", {NotificationTarget::FollowUp{kDesktopThread}}, std::nullopt, "velmo.followUp"},
        {"to-do", {NotificationTarget::Todo{"todo-1"}}, std::nullopt, "velmo.todo"},
    };
    for (const auto& c : cases) {
        // Names the failing row, which the shared expectation line could not tell.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(notificationCategory(cleosNotificationPost("x", c.target, c.secret).actions()), c.category);
    }
}

TEST(DesktopNotification, CarriesTheTextsPriorityAndButtonsOfThePost) {
    // The code secret is what brings "Copy code" to the front of the buttons expected below.
    NotificationPost post = cleosNotificationPost("thread/acct/t1", {NotificationTarget::Thread{kDesktopThread}},
                                        LoginSecret::Kind::code);
    const DesktopNotification shown = DesktopNotification::describe(post, false);
    EXPECT_EQ(shown.identifier, "thread/acct/t1");
    EXPECT_EQ(shown.title, "Cleo");
    // The subtitle "Lunch" and the body are joined by one line break.
    EXPECT_EQ(shown.body, "Lunch\nAre you free");
    EXPECT_FALSE(shown.lowPriority);
    // With the application inactive the sound follows the post alone, so false here means the
    // fixture's post asks for none.
    EXPECT_FALSE(shown.playsSound);
    const std::vector<DesktopNotification::Button> buttons = {{"Copy code", "velmo.copyCode"},
                                                              {"Archive", "velmo.archive"},
                                                              {"Mark as read", "velmo.markRead"},
                                                              {"Reply", "velmo.reply"}};
    EXPECT_EQ(shown.buttons, buttons);

    // The same post is changed step by step: no subtitle leaves the body alone, and a target
    // without actions leaves no buttons.
    post.subtitle.reset();
    post.presentation = NotificationPost::Presentation::quiet;
    post.target = {NotificationTarget::Space{}};
    post.playsSound = true;
    const DesktopNotification summary = DesktopNotification::describe(post, false);
    EXPECT_EQ(summary.body, "Are you free");
    // Quiet lowers the priority but does not mute: only an active application overrides the post's
    // wish for a sound.
    EXPECT_TRUE(summary.playsSound);
    EXPECT_TRUE(summary.lowPriority);
    EXPECT_TRUE(summary.buttons.empty());
}

// While the application is active a post of any kind is listed only: low urgency, no sound; its
// texts and buttons stay.
TEST(DesktopNotification, WhileTheApplicationIsActiveEveryPostIsListedWithoutBannerOrSound) {
    for (const NotificationTarget& target :
         {NotificationTarget{NotificationTarget::Thread{kDesktopThread}}, NotificationTarget{NotificationTarget::Space{}},
          NotificationTarget{NotificationTarget::SendFailure{"send-1", std::nullopt}},
          NotificationTarget{NotificationTarget::FollowUp{kDesktopThread}}, NotificationTarget{NotificationTarget::Todo{"t"}}}) {
        NotificationPost post = cleosNotificationPost("x", target);
        // Without this the sound would be off in both states and the comparison would prove
        // nothing.
        post.playsSound = true;
        // The two descriptions differ only in the flag, so a difference between them comes from
        // the application's state.
        const DesktopNotification away = DesktopNotification::describe(post, false);
        const DesktopNotification active = DesktopNotification::describe(post, true);
        // The category serves as the label of the round, since the targets carry no name.
        SCOPED_TRACE(notificationCategory(post.actions()));
        EXPECT_FALSE(away.lowPriority);
        EXPECT_TRUE(away.playsSound);
        EXPECT_TRUE(active.lowPriority);
        EXPECT_FALSE(active.playsSound);
        EXPECT_EQ(active.buttons, away.buttons);
        EXPECT_EQ(active.body, away.body);
    }
}

// Two posts are enough for each refusal: one has buttons, the other has none, and each is asked
// for something the other or neither could give.
TEST(DeliveredNotifications, AcceptsOnlyRecordedIdsWithTheirOwnButtonsAndTarget) {
    DeliveredNotifications delivered;
    delivered.record(cleosNotificationPost("thread/acct/t1", {NotificationTarget::Thread{kDesktopThread}}));
    delivered.record(cleosNotificationPost("summary/all", {NotificationTarget::Space{}}));
    const NotificationTarget thread{NotificationTarget::Thread{kDesktopThread}};

    // The button comes in as a raw string and goes out as the decoded action, together with the
    // target given to record.
    const auto archived = delivered.accept("thread/acct/t1", "velmo.archive");
    ASSERT_TRUE(archived);
    EXPECT_EQ(archived->first, NotificationResponse{NotificationResponse::Action{NotificationAction::archive}});
    EXPECT_EQ(archived->second, thread);
    // No action stands for a click, which works for a post without buttons too.
    const auto opened = delivered.accept("summary/all", std::nullopt);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->first, NotificationResponse{NotificationResponse::Open{}});
    EXPECT_EQ(opened->second, NotificationTarget{NotificationTarget::Space{}});

    EXPECT_FALSE(delivered.accept("thread/acct/t9", "velmo.archive")) << "never issued";
    EXPECT_FALSE(delivered.accept("summary/all", "velmo.archive")) << "a button the post lacked";
    // "velmo.copyCode" is a known action, but this thread was recorded without a secret and so
    // never had that button.
    EXPECT_FALSE(delivered.accept("thread/acct/t1", "velmo.copyCode")) << "a button the post lacked";
    EXPECT_FALSE(delivered.accept("thread/acct/t1", "archive")) << "not a raw action";
    EXPECT_TRUE(delivered.remove("thread/acct/t1"));
    // Once the entry is removed even the plain click is refused, though the same id was accepted
    // above.
    EXPECT_FALSE(delivered.accept("thread/acct/t1", std::nullopt)) << "withdrawn";
    // The second removal finds nothing and says so.
    EXPECT_FALSE(delivered.remove("thread/acct/t1"));
}

TEST(DeliveredNotifications, KeepsTheNewestFiveHundredAndReadsBackItsJson) {
    DeliveredNotifications delivered;
    // Posts 0 to 501 are two over the limit, so 0 and 1 drop out and 2 is the oldest left.
    for (int i = 0; i < 502; ++i) {
        delivered.record(cleosNotificationPost("thread/acct/" + std::to_string(i), {NotificationTarget::Thread{{"acct", std::to_string(i)}}}));
    }
    // Recorded again, the oldest one left becomes the newest.
    delivered.record(cleosNotificationPost("thread/acct/2", {NotificationTarget::Thread{{"acct", "2"}}}));
    // Done after the repeat, because recording an id again clears the daemon and number it had.
    EXPECT_TRUE(delivered.showAs("thread/acct/2", "bus :1.7", 42));
    EXPECT_EQ(delivered.shownAs("bus :1.7", 42)->identifier, "thread/acct/2");
    EXPECT_EQ(delivered.shownAs("bus :1.8", 42), nullptr) << "another daemon's 42";
    ASSERT_EQ(delivered.entries().size(), DeliveredNotifications::kLimit);
    EXPECT_FALSE(delivered.contains("thread/acct/1"));
    EXPECT_EQ(delivered.entries().front().identifier, "thread/acct/3");
    EXPECT_EQ(delivered.entries().back().identifier, "thread/acct/2");
    // Goes through real text, not just a JSON value. Equality covers the fields and the order of
    // the entries, including the daemon pair that only entry 2 has.
    EXPECT_EQ(DeliveredNotifications::fromJson(nlohmann::json::parse(delivered.toJson().dump())), delivered);
}

// Only the first row is complete. The others fail in turn for a number in the user info, missing
// user info, a bare string in place of an object, a number as a button, a daemon without its
// number, and the number 0. Empty user info is itself readable, so the last three rows fail for
// the named reason alone.
TEST(DeliveredNotifications, SkipsStoredEntriesThatDoNotReadWhole) {
    const auto stored = nlohmann::json::parse(R"([
        {"id": "thread/a/1", "userInfo": {"velmo.kind": "thread", "velmo.account": "a", "velmo.thread": "1"},
         "group": "g", "category": "velmo.thread", "buttons": ["velmo.archive"]},
        {"id": "thread/a/2", "userInfo": {"velmo.kind": 3}, "group": "g", "category": "velmo.thread", "buttons": []},
        {"id": "thread/a/3", "group": "g", "category": "velmo.thread", "buttons": []},
        "thread/a/4",
        {"id": "thread/a/5", "userInfo": {}, "group": "g", "category": "velmo.thread", "buttons": [1]},
        {"id": "thread/a/6", "userInfo": {}, "group": "g", "category": "velmo.thread", "buttons": [], "desktop": "b :1.2"},
        {"id": "thread/a/7", "userInfo": {}, "group": "g", "category": "velmo.thread", "buttons": [], "desktop": "b :1.2",
         "desktopID": 0}
    ])");
    EXPECT_EQ(DeliveredNotifications::fromJson(stored).identifiers(), std::set<std::string>{"thread/a/1"});
    // An object at the top level gives an empty record, not an error.
    EXPECT_TRUE(DeliveredNotifications::fromJson(nlohmann::json::object()).entries().empty());
}

TEST(DeliveredNotifications, ReportsWhatIsOnTheDesktopSorted) {
    DeliveredNotifications delivered;
    // An empty record still gives both heading lines, with no line break at the end.
    EXPECT_EQ(delivered.statusReport(), "permission: authorized\non the desktop: 0");
    // The thread is recorded first but reported last, since "summary" sorts before "thread".
    delivered.record(cleosNotificationPost("thread/acct/t1", {NotificationTarget::Thread{kDesktopThread}}));
    delivered.record(cleosNotificationPost("summary/all", {NotificationTarget::Space{}}));
    EXPECT_EQ(delivered.statusReport(),
              "permission: authorized\non the desktop: 2\n"
              "  summary/all  group velmo.all  category velmo.summary\n"
              "  thread/acct/t1  group velmo.all  category velmo.thread");
}

}  // namespace
}  // namespace velmo
