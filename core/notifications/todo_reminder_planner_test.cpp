/*
 * Checks the planner against a fixed moment in Berlin with en_US wording, so no result depends on
 * the machine's clock, zone or language. The helpers build to-dos by day and minute and run
 * planTodoReminders; several tests then feed that result to plan along with made-up waiting and
 * shown ids. Between them they cover the limit and its order, fire dates, which to-dos count, the
 * settings, and the wording.
 */
#include "core/notifications/todo_reminder_planner.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"

namespace velmo {
namespace {

using ReminderDate = TodoReminderPlanner::Date;

// Built on first use, which happens while kReminderNow is being initialized. A plain global
// calendar would have to be defined ahead of that constant.
const Calendar& reminderBerlin() {
    static const Calendar calendar = *Calendar::gregorian("Europe/Berlin");
    return calendar;
}
const Locale& reminderLocale() {
    static const Locale locale = *Locale::named("en_US");
    return locale;
}

// The result is dereferenced unchecked, so pass only dates and times the calendar can resolve.
ReminderDate berlinTime(int year, int month, int day, int hour, int minute, int second = 0) {
    return *reminderBerlin().dateFrom(
        {.year = year, .month = month, .day = day, .hour = hour, .minute = minute, .second = second});
}

// 2026-03-05 09:00 in Berlin, a Thursday.
const ReminderDate kReminderNow = berlinTime(2026, 3, 5, 9, 0);

// Gives an open to-do with no linked thread. Minutes count from midnight, so 570 is 9:30; nullopt
// leaves a to-do with a day alone.
TodoEntry dueEntry(std::string id, TodoDay day, std::optional<std::int64_t> minute) {
    TodoEntry entry;
    entry.todo.id = std::move(id);
    entry.todo.title = "Call back";
    entry.todo.dueDay = day;
    entry.todo.dueMinute = minute;
    return entry;
}

std::vector<TodoReminder> planned(const std::vector<TodoEntry>& entries, const NotificationSettings& settings = {},
                                  ReminderDate now = kReminderNow) {
    return TodoReminderPlanner::planTodoReminders(entries, settings, now, reminderBerlin(), reminderLocale());
}

// Forty to-dos, t00 to t39, compete for 32 places. They share minutes in pairs: t00 and t01 fall
// at 10:00, t30 and t31 at 10:15, so the cut comes after t31.
TEST(TodoReminderPlanner, KeepsTheThirtyTwoEarliestAndCancelsTheOthersWaiting) {
    std::vector<TodoEntry> entries;
    std::set<std::string> pending;
    for (int index = 0; index < 40; ++index) {
        char id[8];
        std::snprintf(id, sizeof id, "t%02d", 39 - index);
        // Two to-dos a minute, so every pair ties and the id decides; the list comes in reverse.
        entries.push_back(dueEntry(id, {2026, 3, 6}, 600 + (39 - index) / 2));
        // All forty count as waiting, including the eight that will lose their place.
        pending.insert(std::string("todo/") + id);
    }
    const std::vector<TodoReminder> reminders = planned(entries);
    ASSERT_EQ(reminders.size(), 32u);
    for (std::size_t index = 0; index < reminders.size(); ++index) {
        char id[8];
        std::snprintf(id, sizeof id, "t%02zu", index);
        EXPECT_EQ(reminders[index].todoID, id);
        EXPECT_EQ(reminders[index].id, std::string("todo/") + id);
        // Position 5 is t05, due at minute 600 + 5 / 2 = 602, which is 10:02.
        EXPECT_EQ(reminders[index].fireDate, berlinTime(2026, 3, 6, 10, static_cast<int>(index / 2)));
    }
    const auto plan = TodoReminderPlanner::plan(reminders, pending, {}, entries, kReminderNow, reminderBerlin());
    EXPECT_EQ(plan.schedule, reminders);
    // The eight past the limit are cancelled, in ascending id order. The 32 wanted ones are
    // waiting too, yet they are scheduled again and not cancelled.
    EXPECT_EQ(plan.cancel, (std::vector<std::string>{"todo/t32", "todo/t33", "todo/t34", "todo/t35", "todo/t36",
                                                     "todo/t37", "todo/t38", "todo/t39"}));
    EXPECT_TRUE(plan.withdraw.empty());
}

// Minute 750 is 12:30 and 1439 is 23:59. Minute 150 would be 2:30, but on 29 March 2026 Berlin's
// clocks jump from 2:00 to 3:00, so the reminder fires at 3:00.
TEST(TodoReminderPlanner, FiresAtTheMinuteOfTheDayInTheCalendarsZone) {
    const struct {
        const char* name;
        TodoDay day;
        std::int64_t minute;
        ReminderDate expected;
    } cases[] = {
        {"half past twelve", {2026, 3, 6}, 750, berlinTime(2026, 3, 6, 12, 30)},
        {"a time the spring change skips", {2026, 3, 29}, 150, berlinTime(2026, 3, 29, 3, 0)},
        {"the last minute", {2026, 3, 6}, 1439, berlinTime(2026, 3, 6, 23, 59)},
    };
    for (const auto& each : cases) {
        const std::vector<TodoReminder> reminders = planned({dueEntry("a", each.day, each.minute)});
        ASSERT_EQ(reminders.size(), 1u) << each.name;
        EXPECT_EQ(reminders[0].fireDate, each.expected) << each.name;
    }
    // Guards the expected value itself: 1:59 and 3:00 on that day lie one real minute apart.
    EXPECT_EQ(berlinTime(2026, 3, 29, 3, 0) - berlinTime(2026, 3, 29, 1, 59), std::chrono::minutes(1))
        << "03:00 is the first instant after the gap";
}

TEST(TodoReminderPlanner, OnlyOpenToDosWithADueMinuteRemindAndCountAsDue) {
    // Both of these were due at 8:00, an hour before now. Only their completion or deletion time
    // keeps them from counting as due, so the test would notice if fireDate ignored either.
    TodoEntry done = dueEntry("done", {2026, 3, 5}, 480);
    done.todo.completedAt = Timestamp{1};
    TodoEntry deleted = dueEntry("deleted", {2026, 3, 5}, 480);
    deleted.todo.deletedAt = Timestamp{1};
    const std::vector<TodoEntry> entries{
        dueEntry("now", {2026, 3, 5}, 540),      // due at exactly now
        dueEntry("earlier", {2026, 3, 5}, 480),  // due an hour ago
        dueEntry("later", {2026, 3, 5}, 541),
        dueEntry("dayOnly", {2026, 3, 5}, std::nullopt),
        done,
        deleted,
    };
    // Minute 541 is 9:01, one minute after now, so "later" alone is still to come.
    const std::vector<TodoReminder> reminders = planned(entries);
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(reminders[0].id, "todo/later");
    const std::set<std::string> delivered{"todo/now",  "todo/earlier", "todo/dayOnly", "todo/done",
                                          "todo/deleted", "todo/gone", "thread/a/t"};
    const auto plan = TodoReminderPlanner::plan(reminders, {"todo/later"}, delivered, entries, kReminderNow,
                                                reminderBerlin());
    EXPECT_TRUE(plan.cancel.empty());
    EXPECT_EQ(plan.withdraw,
              (std::vector<std::string>{"todo/dayOnly", "todo/deleted", "todo/done", "todo/gone"}))
        << "due at or before now stays shown; what is not a to-do reminder is never touched";
}

TEST(TodoReminderPlanner, SettingsThatTurnToDosOffCancelEveryWaitingReminderAndNothingElse) {
    // One to-do is due tomorrow and one was due at 8:00 today, so there is something to cancel and
    // something shown to keep.
    const std::vector<TodoEntry> entries{dueEntry("a", {2026, 3, 6}, 600), dueEntry("shown", {2026, 3, 5}, 480)};
    NotificationSettings todosOff;
    todosOff.notifiesTodos = false;
    NotificationSettings allOff;
    allOff.isEnabled = false;
    for (const NotificationSettings& settings : {todosOff, allOff}) {
        const std::vector<TodoReminder> reminders = planned(entries, settings);
        EXPECT_TRUE(reminders.empty());
        const auto plan = TodoReminderPlanner::plan(reminders, {"todo/a", "thread/x/t", "followup/x/t"},
                                                    {"todo/shown", "thread/x/t"}, entries, kReminderNow,
                                                    reminderBerlin());
        EXPECT_EQ(plan, (TodoReminderPlanner::Plan{.cancel = {"todo/a"}}));
    }
}

// Now is Thursday 5 March, so the 6th reads "Tomorrow", the 9th "Mon", and a day next year gets
// its full date. The expected times have a narrow no-break space, U+202F, before AM; an ordinary
// space would not match.
TEST(TodoReminderPlanner, WordsTheReminderFromTheToDoAndItsMail) {
    TodoEntry linked = dueEntry("a", {2026, 3, 6}, 570);
    // An empty title must give way to the linked thread's subject, here "Contract".
    linked.todo.title = "";
    linked.todo.threadID = "t1";
    linked.thread = TodoThreadInfo{.accountID = "acct", .subject = "Contract", .sender = "Ann"};
    TodoEntry today = linked;
    today.todo.dueDay = TodoDay{2026, 3, 5};
    TodoEntry nextWeek = linked;
    nextWeek.todo.dueDay = TodoDay{2026, 3, 9};
    nextWeek.thread->sender.reset();
    TodoEntry nextYear = linked;
    nextYear.todo.dueDay = TodoDay{2027, 1, 4};
    // The thread id stays while the thread's details go, which is why the title becomes "(no
    // subject)" and not "To-do".
    nextYear.thread.reset();
    TodoEntry unlinkedMissing = dueEntry("b", {2026, 3, 6}, 570);
    // A missing title, where the first case had an empty one; both must fall through to the
    // thread.
    unlinkedMissing.todo.title.reset();
    unlinkedMissing.todo.threadID = "t2";
    TodoEntry local = unlinkedMissing;
    // A subject kept on the to-do itself names it even when the thread is not at hand.
    local.todo.subjectLocal = "Kept subject";
    TodoEntry bare = dueEntry("c", {2026, 3, 6}, 570);
    // With no title, thread or kept subject, the shown title equals the one used when content is
    // hidden.
    bare.todo.title.reset();
    const struct {
        const char* name;
        TodoEntry entry;
        const char* title;
        const char* body;
    } cases[] = {
        {"due tomorrow, from the sender", linked, "Contract", "Tomorrow 9:30\u202FAM, from Ann"},
        {"due today: the time alone", today, "Contract", "9:30\u202FAM, from Ann"},
        {"within the week, no sender", nextWeek, "Contract", "Mon 9:30\u202FAM"},
        {"next year, thread not here", nextYear, "(no subject)", "Jan 4, 2027 9:30\u202FAM"},
        {"linked thread not stored", unlinkedMissing, "(no subject)", "Tomorrow 9:30\u202FAM"},
        {"its kept subject", local, "Kept subject", "Tomorrow 9:30\u202FAM"},
        {"nothing to name it by", bare, "To-do", "Tomorrow 9:30\u202FAM"},
    };
    NotificationSettings hidden;
    hidden.showsContent = false;
    for (const auto& each : cases) {
        const std::vector<TodoReminder> shown = planned({each.entry});
        ASSERT_EQ(shown.size(), 1u) << each.name;
        EXPECT_EQ(shown[0].title, each.title) << each.name;
        EXPECT_EQ(shown[0].body, each.body) << each.name;
        // The same entry again with content hidden: the title turns generic and the sender
        // disappears from the body.
        const std::vector<TodoReminder> withheld = planned({each.entry}, hidden);
        ASSERT_EQ(withheld.size(), 1u) << each.name;
        EXPECT_EQ(withheld[0].title, "To-do") << each.name;
        EXPECT_EQ(withheld[0].body.find("Ann"), std::string::npos) << each.name;
    }
    // The due text itself survives hiding; only the sender part is dropped.
    EXPECT_EQ(planned({linked}, hidden)[0].body, "Tomorrow 9:30\u202FAM");
}

TEST(TodoReminder, IsNamedByItsToDoAndOffersDone) {
    const TodoReminder reminder = TodoReminder::make("a", kReminderNow, "T", "B");
    EXPECT_EQ(reminder.id, "todo/a");
    EXPECT_EQ(reminder.target(), NotificationTarget{NotificationTarget::Todo{"a"}});
    ASSERT_EQ(reminder.actions().size(), 1u);
    EXPECT_EQ(reminder.actions()[0], NotificationAction::markTodoDone);
}

}  // namespace
}  // namespace velmo
