/*
 * Tests two reminder schedulers behind the same operations: one that records plans in a text file
 * and one that posts through a notification presenter. Both run on a manually driven main loop,
 * and the desktop one also on a virtual clock, so no test waits for real time. Coroutine calls are
 * driven to their answer by main.run, while due reminders fire when the clock is advanced and the
 * loop is then run until idle. Restarts are played by dropping the scheduler and making another on
 * the same file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/notifications/scripted_notification_presenter.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/notifications/desktop_notification.hpp"
#include "ui/todos/desktop_todo_reminder_scheduler.hpp"
#include "ui/todos/recording_todo_reminder_scheduler.hpp"

namespace velmo {
namespace {

// Built once on first use and kept for the whole run, so the returned reference stays valid. UTC
// keeps the expected times independent of the machine's zone.
const Calendar& schedulerUTC() {
    static const Calendar calendar = *Calendar::gregorian("UTC");
    return calendar;
}

// All times fall on one fixed day, so tests need to name only the hour, minute and, where it
// matters, the second.
WallTime schedulerTime(int hour, int minute, int second = 0) {
    return *schedulerUTC().dateFrom({.year = 2026, .month = 3, .day = 5, .hour = hour, .minute = minute, .second = second});
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, which then fails
// the comparison in the caller.
std::string schedulerFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RecordingTodoReminderScheduler, WritesItsWholeHistoryAndWhatWaitsAfterEveryPlan) {
    const TemporaryDirectory folder;
    const std::filesystem::path file = folder.path() / "velmo-todo-reminders.txt";
    ManualMainExecutor main;
    RecordingTodoReminderScheduler scheduler(folder.path(), schedulerUTC());
    // Carries out one plan and returns the whole file as it stands afterwards, so each expectation
    // below holds the full history and not just the newest lines.
    const auto apply = [&](std::vector<TodoReminder> schedule, std::vector<std::string> cancel,
                           std::vector<std::string> withdraw, bool sound = false) {
        main.run(scheduler.apply(std::move(schedule), std::move(cancel), std::move(withdraw), sound));
        return schedulerFileText(file);
    };
    // Even an empty plan writes the file, with nothing after "scheduled: ".
    EXPECT_EQ(apply({}, {}, {}), "scheduled: \n");

    const TodoReminder first = TodoReminder::make("a", schedulerTime(9, 30), "T", "B");
    const std::string scheduled =
        "schedule todo/a at 2026-03-05T09:30:00 sound=false actions=[\"Done\"] text=T | B\n";
    EXPECT_EQ(apply({first}, {}, {}), scheduled + "scheduled: todo/a\n");
    EXPECT_EQ(apply({first}, {}, {}), scheduled + "scheduled: todo/a\n") << "the same reminder again adds no line";

    TodoReminder renamed = first;
    renamed.title = "T2";
    const std::string second =
        "schedule todo/a at 2026-03-05T09:30:00 sound=true actions=[\"Done\"] text=T2 | B\n";
    EXPECT_EQ(apply({renamed}, {}, {}, true), scheduled + second + "scheduled: todo/a\n");

    // One plan with all three parts shows their order in the history: cancel, withdraw, schedule.
    // The seconds of 10:00:59 are kept in the record.
    EXPECT_EQ(apply({TodoReminder::make("b", schedulerTime(10, 0, 59), "U", "C")}, {"todo/never"}, {"todo/a"}),
              scheduled + second + "cancel todo/never\nwithdraw todo/a\n" +
                  "schedule todo/b at 2026-03-05T10:00:59 sound=false actions=[\"Done\"] text=U | C\n" +
                  "scheduled: todo/a, todo/b\n")
        << "an unknown cancel is written; a withdrawal leaves what waits";
    EXPECT_EQ(main.run(scheduler.pendingIdentifiers()), (std::set<std::string>{"todo/a", "todo/b"}));
    EXPECT_TRUE(main.run(scheduler.deliveredIdentifiers()).empty());
    EXPECT_TRUE(main.run(scheduler.isAuthorized()));
    // The writes ran on the blocking pool, whose holds on the loop end a moment after their answers.
    main.runUntilNoWork();
}

class DesktopTodoReminderSchedulerTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The scheduler goes before the loop is run, so work left behind by its end is still
        // carried out while the other members exist.
        scheduler.reset();
        main.runUntilIdle();
        // A call the scheduler's strand answered lets go of its hold on the loop a moment after the
        // answer; the loop must outlive that hold. A failed test may have left work parked for good.
        if (!HasFailure()) main.runUntilNoWork();
    }
    // Every scheduler made here shares the file, loop, clock and presenter, which is what lets a
    // second one stand for a restart. The lambda captures the fixture, so the fixture must outlive
    // the scheduler.
    std::shared_ptr<DesktopTodoReminderScheduler> make() {
        return DesktopTodoReminderScheduler::make({.file = file,
                                                   .presenter = [this] { return presenter; },
                                                   .executor = main.executor(),
                                                   .clock = time.clock(),
                                                   .sleep = time.sleep()});
    }
    void apply(std::vector<TodoReminder> schedule, std::vector<std::string> cancel = {},
               std::vector<std::string> withdraw = {}) {
        main.run(scheduler->apply(std::move(schedule), std::move(cancel), std::move(withdraw), false));
    }
    // The posts the presenter was handed, in order.
    std::vector<NotificationPost> posts() const {
        // Flattens the operations of all applied batches and skips those that are not posts, such
        // as withdrawals. The presenter survives a restart, so posts of earlier schedulers are
        // counted too.
        std::vector<NotificationPost> found;
        for (const auto& operations : presenter->applied()) {
            for (const NotificationOperation& operation : operations) {
                if (const auto* post = std::get_if<NotificationOperation::Post>(&operation.value)) found.push_back(post->post);
            }
        }
        return found;
    }
    // The clock advances by a duration, so the target time is turned into a difference from now.
    // Running the loop afterwards lets the work that came due finish before a test looks at it.
    void advanceTo(WallTime until) {
        time.advance(until - time.now());
        main.runUntilIdle();
    }

    // The order of these members matters, as each is initialized from those above it: the file
    // needs the folder, the clock needs the loop, and make() reads all of them. The scheduler
    // therefore stands last and would also be destroyed first.
    const TemporaryDirectory folder;
    const std::filesystem::path file = folder.path() / "velmo" / "todo-reminders.json";
    ManualMainExecutor main;
    VirtualClock time{main.context(), schedulerTime(9, 0)};
    std::shared_ptr<ScriptedNotificationPresenter> presenter = std::make_shared<ScriptedNotificationPresenter>();
    std::shared_ptr<DesktopTodoReminderScheduler> scheduler = make();
};

TEST_F(DesktopTodoReminderSchedulerTest, PostsAtTheStartOfTheReminderMinuteThroughThePresenter) {
    // The reminder is set for 9:30:45 but is due at 9:30:00: nothing is posted at 9:29:59, and the
    // post is there one second later.
    apply({TodoReminder::make("a", schedulerTime(9, 30, 45), "Call Ann", "9:30 AM")});
    EXPECT_EQ(main.run(scheduler->pendingIdentifiers()), std::set<std::string>{"todo/a"});
    advanceTo(schedulerTime(9, 29, 59));
    EXPECT_TRUE(posts().empty());
    advanceTo(schedulerTime(9, 30, 0));
    const std::vector<NotificationPost> posted = posts();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].identifier, "todo/a");
    EXPECT_EQ(posted[0].groupID, "todos");
    EXPECT_EQ(posted[0].title, "Call Ann");
    EXPECT_EQ(posted[0].body, "9:30 AM");
    EXPECT_EQ(posted[0].target, NotificationTarget{NotificationTarget::Todo{"a"}});
    EXPECT_FALSE(posted[0].playsSound);
    EXPECT_EQ(notificationCategory(posted[0].actions()), "velmo.todo");
    ASSERT_EQ(posted[0].actions().size(), 1u);
    EXPECT_EQ(title(posted[0].actions()[0]), "Done");
    EXPECT_TRUE(main.run(scheduler->pendingIdentifiers()).empty());
    EXPECT_EQ(main.run(scheduler->deliveredIdentifiers()), std::set<std::string>{"todo/a"});

    // The word struct is needed, because the function stat has the same name and would hide the
    // type.
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The mask leaves only the permission bits; 0600 means that the owner alone may read and write
    // the record.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    apply({}, {}, {"todo/a"});
    // The first batch was the post, the second is the withdrawal.
    ASSERT_EQ(presenter->applied().size(), 2u);
    EXPECT_EQ(presenter->applied()[1],
              (std::vector<NotificationOperation>{{NotificationOperation::Withdraw{"todo/a"}}}));
    EXPECT_TRUE(main.run(scheduler->deliveredIdentifiers()).empty());
}

TEST_F(DesktopTodoReminderSchedulerTest, AReplacedOrCancelledReminderPostsOnlyAsItStandsLast) {
    apply({TodoReminder::make("a", schedulerTime(9, 30), "T", "B"), TodoReminder::make("b", schedulerTime(9, 40), "U", "C")});
    apply({TodoReminder::make("a", schedulerTime(9, 31), "T2", "B2")}, {"todo/b"});
    // Ten o'clock lies past the old minute 9:30, the new one 9:31 and the cancelled 9:40, so a
    // leftover timer for any of them would show up as an extra post.
    advanceTo(schedulerTime(10, 0));
    const std::vector<NotificationPost> posted = posts();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].title, "T2");
}

TEST_F(DesktopTodoReminderSchedulerTest, ARestartKeepsWhatWaitsAndWhatShows) {
    apply({TodoReminder::make("a", schedulerTime(9, 30), "T", "B"), TodoReminder::make("b", schedulerTime(11, 0), "U", "C")});
    advanceTo(schedulerTime(9, 45));
    // Dropped explicitly, because assigning the result of make() alone would build the new
    // scheduler while the old one still held the same file.
    scheduler.reset();
    scheduler = make();
    EXPECT_EQ(main.run(scheduler->pendingIdentifiers()), std::set<std::string>{"todo/b"});
    EXPECT_EQ(main.run(scheduler->deliveredIdentifiers()), std::set<std::string>{"todo/a"});
    advanceTo(schedulerTime(11, 0));
    // One post came from the first scheduler at 9:30, the other from the second at 11:00.
    EXPECT_EQ(posts().size(), 2u) << "the restarted scheduler waits for the reminder it read";
}

TEST_F(DesktopTodoReminderSchedulerTest, AMinuteThatPassedWhileClosedPostsOnceAtStartIfStillDue) {
    apply({TodoReminder::make("due", schedulerTime(9, 30), "T", "B"), TodoReminder::make("done", schedulerTime(9, 31), "U", "C")});
    scheduler.reset();
    main.runUntilIdle();
    // Moves the clock from 9:00 to 10:00 with no scheduler alive, so both minutes pass unseen.
    time.advance(std::chrono::hours(1));
    scheduler = make();
    // Both missed reminders already count as delivered and no longer as pending, before any plan
    // has been applied.
    EXPECT_TRUE(main.run(scheduler->pendingIdentifiers()).empty());
    EXPECT_EQ(main.run(scheduler->deliveredIdentifiers()), (std::set<std::string>{"todo/done", "todo/due"}));
    // The first plan withdraws the one whose to-do was done meanwhile.
    apply({}, {}, {"todo/done"});
    std::vector<NotificationPost> posted = posts();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].identifier, "todo/due");
    // Neither another empty plan nor two more hours may post the missed reminder a second time.
    apply({});
    advanceTo(schedulerTime(12, 0));
    EXPECT_EQ(posts().size(), 1u);
    EXPECT_EQ(main.run(scheduler->deliveredIdentifiers()), std::set<std::string>{"todo/due"});
}

TEST_F(DesktopTodoReminderSchedulerTest, AnUnreadableRecordHoldsNothing) {
    scheduler.reset();
    std::filesystem::create_directories(file.parent_path());
    // The outer brace is left open, so the text is not valid JSON. The temporary stream closes at
    // the end of this statement, which puts the text on disk before the scheduler is made.
    std::ofstream(file) << "{\"pending\": [{\"id\": \"todo/x\"}]";
    scheduler = make();
    EXPECT_TRUE(main.run(scheduler->pendingIdentifiers()).empty());
    EXPECT_TRUE(main.run(scheduler->deliveredIdentifiers()).empty());
    EXPECT_TRUE(main.run(scheduler->isAuthorized()));
}

}  // namespace
}  // namespace velmo
