/*
 * Checks that equality of undo notices looks into the saved to-dos as well as at the plain fields.
 */
#include "ui/todos/todo_undo_notice.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(TodoUndoNotice, IsEqualOnlyWithEveryFieldEqual) {
    using namespace std::chrono_literals;
    const TodoUndoNotice::Date start{1'773'000'000s};
    const TodoUndoNotice notice{.id = "u1",
                                .title = "Done",
                                .startedAt = start,
                                .deadline = start + 10s,
                                .previous = {{"t1", Todo{.id = "t1", .title = "Call Bob"}}, {"t2", std::nullopt}}};
    EXPECT_EQ(notice, TodoUndoNotice{notice});

    std::vector<TodoUndoNotice> changed(5, notice);
    changed[0].id = "u2";
    changed[1].title = "Moved to Tomorrow";
    // One millisecond is enough to make deadlines differ.
    changed[2].deadline = start + 10s + 1ms;
    // The id was already a key with no record; now it has one, so the values differ, not the keys.
    changed[3].previous["t2"] = Todo{.id = "t2"};
    changed[4].previous["t1"]->completedAt = Timestamp{5};
    for (const auto& other : changed) EXPECT_NE(other, notice);
}

}  // namespace
}  // namespace velmo
