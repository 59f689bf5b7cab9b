/*
 * Pins the identity and equality of a list row, which is a group header, the fold of the done
 * to-dos or a to-do's entry. The id names the row and must survive a change of content, while
 * equality must notice that change; together they let a list update a row in place. The tests also
 * check that only a to-do row hands out an entry, and that hashing agrees with equality.
 */
#include "ui/todos/todo_row.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace velmo {
namespace {

// The thread starts unread, so that a test can change the thread's state and leave the to-do
// itself as it was.
TodoEntry todoRowEntry(std::string id, std::optional<std::string> title) {
    return TodoEntry{.todo = Todo{.id = std::move(id), .title = std::move(title)},
                     .thread = TodoThreadInfo{.accountID = "a1", .subject = "Invoice", .isUnread = true}};
}

TodoRow todoRowHeader(TodoLists::Group group, std::int64_t count) { return {TodoRow::Header{group, count}}; }

TEST(TodoRow, KeepsItsIdWhileItsContentChanges) {
    // Each pair is the same row before and after a change, so both must give the one id listed. A
    // header's id comes from its group, the fold's is fixed, and a to-do's is its own.
    const struct {
        const char* name;
        TodoRow row, changed;
        const char* id;
    } cases[] = {
        {"a header's count", todoRowHeader(TodoLists::Group::today, 2), todoRowHeader(TodoLists::Group::today, 3),
         "header.today"},
        {"the fold opened", {TodoRow::DoneFold{4, false}}, {TodoRow::DoneFold{4, true}}, "done"},
        {"the fold's count", {TodoRow::DoneFold{4, false}}, {TodoRow::DoneFold{5, false}}, "done"},
        {"a to-do's title", {todoRowEntry("t1", "Call Bob")}, {todoRowEntry("t1", "Call Bob today")}, "t1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.row.id(), c.id);
        EXPECT_EQ(c.changed.id(), c.id);
        EXPECT_NE(c.row, c.changed);
        EXPECT_EQ(c.row, TodoRow{c.row});
    }
    EXPECT_EQ(todoRowHeader(TodoLists::Group::noDate, 1).id(), "header.noDate");
    EXPECT_EQ(todoRowHeader(TodoLists::Group::upcoming, 1).id(), "header.upcoming");

    TodoRow threadChanged{todoRowEntry("t1", "Call Bob")};
    // The change lies in the thread's details, not in the to-do, and equality has to reach that
    // far for the row to count as changed.
    std::get<TodoEntry>(threadChanged.value).thread->isUnread = false;
    EXPECT_NE(threadChanged, TodoRow{todoRowEntry("t1", "Call Bob")});
}

TEST(TodoRow, GivesTheEntryOfATodoRowOnly) {
    const TodoRow todo{todoRowEntry("t1", "Call Bob")};
    // Stops the test on null, since the next line reads through the pointer.
    ASSERT_NE(todo.entry(), nullptr);
    EXPECT_EQ(todo.entry()->todo.id, "t1");
    EXPECT_EQ(todoRowHeader(TodoLists::Group::today, 1).entry(), nullptr);
    EXPECT_EQ((TodoRow{TodoRow::DoneFold{2, true}}).entry(), nullptr);
}

TEST(TodoRow, HashesAlikeWhatIsEqual) {
    // Neighbouring rows differ in as little as possible: one count, one group, the open state or
    // the title.
    const std::vector<TodoRow> rows{
        todoRowHeader(TodoLists::Group::today, 2), todoRowHeader(TodoLists::Group::today, 3),
        todoRowHeader(TodoLists::Group::upcoming, 2), {TodoRow::DoneFold{2, false}},
        {TodoRow::DoneFold{2, true}}, {todoRowEntry("t1", "Call Bob")}, {todoRowEntry("t1", "Call Ann")},
    };
    std::unordered_set<TodoRow> set(rows.begin(), rows.end());
    // A smaller set would mean that two of these rows compare equal.
    EXPECT_EQ(set.size(), rows.size());
    for (const TodoRow& row : rows) {
        // Inserting equal copies must find the rows already there, which fails if a copy hashes
        // differently.
        set.insert(TodoRow{row});
        EXPECT_EQ(std::hash<TodoRow>{}(row), std::hash<TodoRow>{}(TodoRow{row}));
    }
    EXPECT_EQ(set.size(), rows.size());
}

}  // namespace
}  // namespace velmo
