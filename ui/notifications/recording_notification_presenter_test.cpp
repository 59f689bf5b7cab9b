/*
 * Drives the presenter through a hand-run main loop and compares the log file it leaves in a
 * temporary folder with the expected text. In the fixture's tests each call is run to its end
 * before the file is read, so the write is done by then. The launcher is a lambda that notes the
 * counts it was given and reads back what a badge would show.
 */
#include "ui/notifications/recording_notification_presenter.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/notifications/notification_post_fixture.hpp"

namespace velmo {
namespace {

NotificationOperation posting(NotificationPost post) { return {NotificationOperation::Post{std::move(post)}}; }
NotificationOperation withdrawing(std::string identifier) {
    return {NotificationOperation::Withdraw{std::move(identifier)}};
}
NotificationPost threadPost(std::string identifier) {
    return cleosNotificationPost(std::move(identifier), {NotificationTarget::Thread{{"a1", "t1"}}});
}

// Members are built in this order and destroyed in reverse, so the presenter comes last: it takes
// the loop's executor and the folder's path, and its hook writes to badgesSet.
struct RecordingPresenterTest : ::testing::Test {
    TemporaryDirectory folder;
    ManualMainExecutor main;
    // What the launcher shows: the count the hook was given, or nothing.
    std::vector<std::int64_t> badgesSet;
    RecordingNotificationPresenter presenter{
        AsyncRuntime::shared().workers(),
        {.main = main.executor(),
         .launcherBadge =
             [this](std::int64_t count) -> std::optional<std::string> {
                 badgesSet.push_back(count);
                 // A count below 1 shows no badge, so 0 reads back as nothing and 3 as "3".
                 if (count < 1) return std::nullopt;
                 return std::to_string(count);
             },
         .folder = folder.path()}};

    // A call answered on the presenter's strand lets go of this loop's executor a moment after its
    // answer is in: the loop must outlast that.
    ~RecordingPresenterTest() override { main.runUntilNoWork(); }

    void apply(std::vector<NotificationOperation> operations) { main.run(presenter.apply(std::move(operations))); }
    void badge(std::int64_t count) { main.run(presenter.setBadge(count)); }
    // A file that cannot be opened reads as an empty string, which no text expected here matches.
    [[nodiscard]] std::string file() const {
        std::ifstream in(folder.path() / std::string(RecordingNotificationPresenter::kLogName));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(RecordingPresenterTest, LogsAPostThenAnUpdateWithOneEntryOnDisplay) {
    apply({posting(threadPost("thread/a1/t1"))});
    NotificationPost again = threadPost("thread/a1/t1");
    again.presentation = NotificationPost::Presentation::quiet;
    again.playsSound = true;
    // The second post of t1 replaces the first, hence "update"; t0 arrives last but is shown
    // first, since the display line follows the key order and the log the order of arrival.
    apply({posting(again), posting(threadPost("thread/a1/t0"))});
    EXPECT_EQ(file(),
              "post alert thread/a1/t1 group=velmo.all sound=false actions=3 text=Cleo | Lunch | Are you free\n"
              "update quiet thread/a1/t1 group=velmo.all sound=true actions=3 text=Cleo | Lunch | Are you free\n"
              "post alert thread/a1/t0 group=velmo.all sound=false actions=3 text=Cleo | Lunch | Are you free\n"
              "on display: thread/a1/t0, thread/a1/t1\n");
    EXPECT_EQ(main.run(presenter.deliveredIdentifiers()), (std::set<std::string>{"thread/a1/t0", "thread/a1/t1"}));
}

TEST_F(RecordingPresenterTest, APostWithoutSubtitleLeavesTwoSpacesBetweenTheBars) {
    NotificationPost post = threadPost("thread/a1/t1");
    post.subtitle.reset();
    apply({posting(post)});
    EXPECT_NE(file().find(" text=Cleo |  | Are you free\n"), std::string::npos) << file();
}

TEST_F(RecordingPresenterTest, AfterAPostAndItsWithdrawalNothingIsOnDisplay) {
    apply({posting(threadPost("thread/a1/t1"))});
    // The second identifier was never posted: it still gets its line, and the display stays empty.
    apply({withdrawing("thread/a1/t1"), withdrawing("thread/a1/never")});
    const std::string text = file();
    EXPECT_NE(text.find("withdraw thread/a1/t1\nwithdraw thread/a1/never\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\non display: \n")) << text;
}

TEST_F(RecordingPresenterTest, AnEmptyListRewritesTheFileWithoutALine) {
    apply({});
    EXPECT_EQ(file(), "on display: \n");
    // With the file removed, its return proves that an empty list writes again, not just that the
    // earlier text was left in place.
    std::filesystem::remove(folder.path() / std::string(RecordingNotificationPresenter::kLogName));
    apply({});
    EXPECT_EQ(file(), "on display: \n");
}

// The repeats of 0 and of the last 3 add no line, while the 3 after the post does, because the
// last line is then the post's. The hook is still called all five times, as the comparison comes
// after it.
TEST_F(RecordingPresenterTest, BadgeLinesSayWhatTheLauncherReadsAndSkipARepeat) {
    badge(0);
    badge(0);
    badge(3);
    apply({posting(threadPost("thread/a1/t1"))});
    badge(3);
    badge(3);
    EXPECT_EQ(badgesSet, (std::vector<std::int64_t>{0, 0, 3, 3, 3}));
    EXPECT_EQ(file(),
              "badge 0, the launcher badge reads nothing\n"
              "badge 3, the launcher badge reads 3\n"
              "post alert thread/a1/t1 group=velmo.all sound=false actions=3 text=Cleo | Lunch | Are you free\n"
              "badge 3, the launcher badge reads 3\n"
              "on display: thread/a1/t1\n");
}

TEST_F(RecordingPresenterTest, AllowsWithoutAskingAndTakesTheSessionsLines) {
    EXPECT_EQ(main.run(presenter.authorization()), NotificationAuthorization::authorized(true));
    EXPECT_TRUE(main.run(presenter.requestAuthorization()));
    main.run(presenter.addLine("action from a notification: Archive t1"));
    EXPECT_EQ(file(), "action from a notification: Archive t1\non display: \n");
}

// Neither the main executor nor the hook is given, so the count of 2 is logged with no reading.
// The text comes from logText(), which is why no line feed follows the display line.
TEST(RecordingNotificationPresenter, WithoutALauncherTheBadgeReadsNothing) {
    TemporaryDirectory folder;
    RecordingNotificationPresenter presenter(AsyncRuntime::shared().workers(), {.folder = folder.path()});
    blockOn(AsyncRuntime::shared().workers(), presenter.setBadge(2));
    EXPECT_EQ(blockOn(AsyncRuntime::shared().workers(), presenter.logText()),
              "badge 2, the launcher badge reads nothing\non display: ");
}

}  // namespace
}  // namespace velmo
