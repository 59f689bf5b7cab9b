/*
 * Checks how to-do entries are split into the no-date, today and upcoming groups, how each group
 * is ordered, how due and undated to-dos are counted and how the open to-do of a thread is found.
 * The helpers build entries in memory, and the done and deleted ones wrap an open entry, so no
 * store is needed. The current day is passed in as a fixed 10 March 2026, which keeps the results
 * free of the clock. Expectations mostly compare ids in order, so they check the sorting along
 * with the membership.
 */
#include "core/todos/todo_lists.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmo {
namespace {

// An open to-do made at `made`, due on 2026-03-`day` (none for 0) at `minute`.
TodoEntry todoListEntry(std::string id, int day, std::optional<std::int64_t> minute = std::nullopt,
                        std::int64_t made = 1) {
    Todo todo{.id = std::move(id), .createdAt = Timestamp{made}, .updatedAt = Timestamp{made}};
    // Day 0 leaves `dueDay` absent; the cases that use it pass no minute either, so those entries
    // carry no due time at all.
    if (day != 0) todo.dueDay = TodoDay{.year = 2026, .month = 3, .day = day};
    todo.dueMinute = minute;
    return TodoEntry{.todo = std::move(todo)};
}

// Changes a copy and keeps its due day, so an entry left out of a group is left out for being done
// and not for lacking a date.
TodoEntry todoListDone(TodoEntry entry) {
    entry.todo.completedAt = Timestamp{9};
    return entry;
}

TodoEntry todoListDeleted(TodoEntry entry) {
    entry.todo.deletedAt = Timestamp{9};
    return entry;
}

std::vector<std::string> todoListIDs(const std::vector<TodoEntry>& entries) {
    std::vector<std::string> ids;
    for (const TodoEntry& entry : entries) ids.push_back(entry.todo.id);
    return ids;
}

constexpr TodoDay kTodoListToday{.year = 2026, .month = 3, .day = 10};

TEST(TodoLists, GroupsOpenTodosAsNoDateTodayAndUpcomingInTheirOrders) {
    // Listed out of order on purpose, so that a grouping which merely kept the input order would
    // fail.
    const std::vector<TodoEntry> entries{
        todoListEntry("up-12-untimed", 12),       todoListEntry("today-untimed", 10),
        todoListEntry("up-12-1600", 12, 16 * 60), todoListEntry("overdue-3rd", 3),
        todoListEntry("undated", 0),              todoListEntry("up-11-untimed", 11),
        todoListEntry("today-0900", 10, 9 * 60),  todoListDone(todoListEntry("done-today", 10)),
    };
    const auto groups = TodoLists::groups(entries, kTodoListToday);
    // Ends the test on a wrong size, because the lines below index the groups.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].group, TodoLists::Group::noDate);
    EXPECT_EQ(todoListIDs(groups[0].entries), (std::vector<std::string>{"undated"}));
    EXPECT_EQ(groups[1].group, TodoLists::Group::today);
    // The timed entry leads although "overdue-3rd" has the earlier day; the untimed ones follow by
    // day, 3 before 10.
    EXPECT_EQ(todoListIDs(groups[1].entries),
              (std::vector<std::string>{"today-0900", "overdue-3rd", "today-untimed"}));
    EXPECT_EQ(groups[2].group, TodoLists::Group::upcoming);
    // Here the day goes first and a time counts only within it: 11 untimed, then 12 at 16:00, then
    // 12 untimed.
    EXPECT_EQ(todoListIDs(groups[2].entries),
              (std::vector<std::string>{"up-11-untimed", "up-12-1600", "up-12-untimed"}));
    EXPECT_EQ(TodoLists::dueToday(entries, kTodoListToday), groups[1].entries);
}

TEST(TodoLists, OrdersTiesByCreationThenIdAndTimedTodayByDayThenMinute) {
    const std::vector<TodoEntry> entries{
        todoListEntry("b", 0, std::nullopt, 5), todoListEntry("a", 0, std::nullopt, 5),
        todoListEntry("early", 0, std::nullopt, 1), todoListEntry("t-10-0800", 10, 8 * 60),
        todoListEntry("t-09-2000", 9, 20 * 60), todoListEntry("t-10-0700-late", 10, 7 * 60, 7),
        todoListEntry("t-10-0700", 10, 7 * 60, 6),
        // A stored minute past the day's end counts as 23:59, before an untimed one.
        todoListEntry("t-10-2000-minutes", 10, 2000),
    };
    const auto groups = TodoLists::groups(entries, kTodoListToday);
    ASSERT_EQ(groups.size(), 2u);
    // "early" was made at 1; the other two were both made at 5, so the id puts "a" first although
    // "b" is listed before it.
    EXPECT_EQ(todoListIDs(groups[0].entries), (std::vector<std::string>{"early", "a", "b"}));
    // The 9th at 20:00 precedes the 10th at 07:00 because the day outranks the minute. The two at
    // 07:00 go by creation, 6 before 7, and minute 2000 is held to 1439, still after 08:00, which
    // is 480.
    EXPECT_EQ(todoListIDs(groups[1].entries), (std::vector<std::string>{"t-09-2000", "t-10-0700", "t-10-0700-late",
                                                                         "t-10-0800", "t-10-2000-minutes"}));
}

TEST(TodoLists, LeavesOutGroupsWithoutOpenTodos) {
    // One is undated and one is due today, so each count below would be 1 if it ignored the closed
    // state.
    const std::vector<TodoEntry> closed{todoListDone(todoListEntry("done", 0)),
                                        todoListDeleted(todoListEntry("deleted", 10))};
    EXPECT_TRUE(TodoLists::groups({}, kTodoListToday).empty());
    EXPECT_TRUE(TodoLists::groups(closed, kTodoListToday).empty());
    EXPECT_EQ(TodoLists::dueCount(closed, kTodoListToday), 0);
    EXPECT_EQ(TodoLists::undatedCount(closed), 0);

    std::vector<TodoEntry> onlyUpcoming = closed;
    onlyUpcoming.push_back(todoListEntry("next", 20));
    const auto groups = TodoLists::groups(onlyUpcoming, kTodoListToday);
    ASSERT_EQ(groups.size(), 1u);
    // A group's index is not fixed: with the others left out, upcoming stands at 0, so callers
    // must read `group`.
    EXPECT_EQ(groups[0].group, TodoLists::Group::upcoming);
}

TEST(TodoLists, CountsOpenTodosDueByTheDayAndThoseWithoutADay) {
    const std::vector<TodoEntry> entries{
        todoListEntry("overdue", 3),  todoListEntry("today", 10, 8 * 60), todoListEntry("tomorrow", 11),
        todoListEntry("undated", 0),  todoListEntry("undated-2", 0),
        todoListDone(todoListEntry("done", 10)), todoListDeleted(todoListEntry("deleted", 0)),
    };
    // Overdue counts as due, which gives "overdue" and "today"; asking for the 11th adds
    // "tomorrow". The done entry of the 10th stays out of both.
    EXPECT_EQ(TodoLists::dueCount(entries, kTodoListToday), 2);
    EXPECT_EQ(TodoLists::dueCount(entries, TodoDay{2026, 3, 11}), 3);
    EXPECT_EQ(TodoLists::undatedCount(entries), 2);
}

TEST(TodoLists, FindsTheOldestOpenTodoOfAThread) {
    const auto linked = [](std::string id, std::string address, std::string thread, std::int64_t made) {
        TodoEntry entry = todoListEntry(std::move(id), 0, std::nullopt, made);
        entry.todo.accountEmail = std::move(address);
        entry.todo.threadID = std::move(thread);
        return entry;
    };
    const TodoThreadLink link{.accountEmail = "ann@example.com", .threadID = "th1"};
    const std::vector<TodoEntry> entries{
        todoListDone(linked("done-oldest", "ann@example.com", "th1", 1)),
        linked("newer", "ann@example.com", "th1", 8),
        linked("older-capitals", "Ann@Example.COM", "th1", 4),
        linked("other-thread", "ann@example.com", "th2", 2),
        linked("other-account", "bob@example.com", "th1", 2),
    };
    // The done entry made at 1 is passed over, and the two made at 2 would win if thread or
    // account were ignored. Of the rest, 4 beats 8, and the entry's capitals do not prevent the
    // match.
    EXPECT_EQ(TodoLists::openTodo(link, entries)->todo.id, "older-capitals");

    // Equal creation stamps with "b" listed first, so only the id can decide.
    const std::vector<TodoEntry> sameTime{linked("b", "ann@example.com", "th1", 4),
                                          linked("a", "ann@example.com", "th1", 4)};
    EXPECT_EQ(TodoLists::openTodo(link, sameTime)->todo.id, "a");
    EXPECT_EQ(TodoLists::openTodo({.accountEmail = "ann@example.com", .threadID = "th9"}, entries), std::nullopt);
    // The link's address is lower case by its contract; one in capitals matches nothing.
    EXPECT_EQ(TodoLists::openTodo({.accountEmail = "Ann@example.com", .threadID = "th1"}, entries), std::nullopt);
}

TEST(TodoLists, NamesItsGroupsByRawValueAndTitle) {
    const struct {
        TodoLists::Group group;
        const char* raw;
        const char* title;
    } cases[] = {{TodoLists::Group::noDate, "noDate", "No date"},
                 {TodoLists::Group::today, "today", "Today"},
                 {TodoLists::Group::upcoming, "upcoming", "Upcoming"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(rawValue(c.group), c.raw);
        EXPECT_EQ(fromRaw<TodoLists::Group>(c.raw), c.group);
        EXPECT_EQ(TodoLists::title(c.group), c.title);
    }
    // Raw values match exactly, so a title is not accepted in place of one.
    EXPECT_EQ(fromRaw<TodoLists::Group>("Today"), std::nullopt);
    // This is also the order in which `groups` returns them.
    EXPECT_EQ(allCases<TodoLists::Group>(), (std::array{TodoLists::Group::noDate, TodoLists::Group::today,
                                                        TodoLists::Group::upcoming}));
}

}  // namespace
}  // namespace velmo
