/*
 * Pins down the to-do as a plain value: how it is made, how a changed copy is stamped, what blank
 * or out-of-range input turns into, and how it is coded by column name. No store takes part, and
 * ids and times are passed in, so the expected values are exact. The changes tested here return a
 * copy with a new stamp; setWhen is the exception, as it alters the to-do in place and leaves the
 * stamp alone.
 */
#include "core/todos/todo.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace velmo {
namespace {

// The upper end of the stamp range, where adding one would overflow.
constexpr std::int64_t kTodoTestLargest = std::numeric_limits<std::int64_t>::max();

// Has no title of its own, only the thread's subject. The address has capitals so that tests can
// tell where it is kept and where it is lower-cased, and both stamps are 1000.
Todo linkedTodo() {
    Todo todo = Todo::make("t1", std::nullopt, TodoThreadLink{"Ann@Example.com", "thread-1"}, "Invoice March",
                           TodoWhen::none(), Timestamp{1'000});
    return todo;
}

TEST(Todo, NewToDoTrimsItsTitleAndKeepsItsLinkAsGiven) {
    const Todo made = Todo::make("t1", "  Call Bob \n", TodoThreadLink{"Ann@Example.com", "thread-1"}, "Re: Call",
                                 TodoWhen::make(TodoDay{2026, 3, 5}, 2000), Timestamp{42});
    // The minute 2000 is held at 1439, the last of the day, while the address keeps its capitals.
    EXPECT_EQ(made, (Todo{.id = "t1", .title = "Call Bob", .accountEmail = "Ann@Example.com", .threadID = "thread-1",
                          .subjectLocal = "Re: Call", .dueDay = TodoDay{2026, 3, 5}, .dueMinute = 1439,
                          .createdAt = Timestamp{42}, .updatedAt = Timestamp{42}}));
    // The address is lower-cased when the link is read, not when it is stored.
    EXPECT_EQ(made.link(), (TodoThreadLink{"ann@example.com", "thread-1"}));
    EXPECT_TRUE(made.isOpen());
    EXPECT_EQ(Todo::make("t2", " \t ", std::nullopt, std::nullopt, TodoWhen::none(), Timestamp{1}).title, std::nullopt);
    EXPECT_EQ(Todo::make("t2", "x", std::nullopt, std::nullopt, TodoWhen::none(), Timestamp{1}).link(), std::nullopt);
    // A link needs both the address and the thread; with one of them missing there is none.
    Todo half = made;
    half.threadID.reset();
    EXPECT_EQ(half.link(), std::nullopt);
}

TEST(Todo, AStepUnderAStepJoinsItsParent) {
    const Todo parent = Todo::make("p", "Trip", TodoThreadLink{"a@example.com", "t"}, "Subject",
                                   TodoWhen::make(TodoDay{2026, 3, 5}, 600), Timestamp{1});
    const Todo first = Todo::step("s1", " Book train ", parent, 1, Timestamp{5});
    // The step takes only the parent's id: the parent's link, subject and due time are not copied.
    EXPECT_EQ(first, (Todo{.id = "s1", .title = "Book train", .createdAt = Timestamp{5}, .updatedAt = Timestamp{5},
                           .parentID = "p", .sortKey = 1}));
    EXPECT_TRUE(first.isStep());
    // "first" is a step itself, so the new one is placed under "p" and not under "s1". That keeps
    // the tree one level deep.
    EXPECT_EQ(Todo::step("s2", std::nullopt, first, 2, Timestamp{6}).parentID, "p");
    EXPECT_EQ(Todo::step("s3", "  ", first, 3, Timestamp{6}).title, std::nullopt);
}

TEST(Todo, ReadsItsDueFieldsAsADueTime) {
    Todo todo = linkedTodo();
    // A minute alone is no due time, so when() ignores the 900 until a day is set.
    todo.dueMinute = 900;
    EXPECT_EQ(todo.when(), TodoWhen::none());
    todo.dueDay = TodoDay{2026, 3, 5};
    todo.dueMinute = -20;
    EXPECT_EQ(todo.when(), TodoWhen::make(TodoDay{2026, 3, 5}, 0));
    // Kept for comparison: setWhen changes both due fields but not the stamp, unlike
    // rescheduled().
    const Timestamp stamp = todo.updatedAt;
    todo.setWhen(TodoWhen::make(TodoDay{2027, 1, 2}, 870));
    EXPECT_EQ(todo.dueDay, (TodoDay{2027, 1, 2}));
    EXPECT_EQ(todo.dueMinute, 870);
    EXPECT_EQ(todo.updatedAt, stamp);
}

TEST(Todo, ChangedCopiesStampAfterTheLaterOfNowAndTheOldStamp) {
    const Todo todo = linkedTodo();  // stamped 1000
    // The rule is the later of now and the old stamp plus one. With 6000 stored and a clock at
    // 1000 the result is 6001, so a slow clock cannot make a change look older than the version it
    // replaces; at the largest value the stamp stays put.
    const struct {
        const char* name;
        std::int64_t previous, now, expected;
    } cases[] = {
        {"a clock 5 s behind", 6'000, 1'000, 6'001},
        {"a clock that stands still", 1'000, 1'000, 1'001},
        {"a later now", 1'000, 9'000, 9'000},
        {"at the largest stamp", kTodoTestLargest, 9'000, kTodoTestLargest},
        {"now at the largest stamp", 5, kTodoTestLargest, kTodoTestLargest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Todo stamped = todo;
        stamped.updatedAt = Timestamp{c.previous};
        const Timestamp now{c.now}, expected{c.expected};
        EXPECT_EQ(Todo::nextStamp(stamped.updatedAt, now), expected);
        EXPECT_EQ(stamped.completed(now).updatedAt, expected);
        EXPECT_EQ(stamped.reopened(now).updatedAt, expected);
        EXPECT_EQ(stamped.rescheduled(TodoWhen::none(), now).updatedAt, expected);
        EXPECT_EQ(stamped.retitled("x", now).updatedAt, expected);
        EXPECT_EQ(stamped.withNote("x", now).updatedAt, expected);
        EXPECT_EQ(stamped.withSortKey(2, now).updatedAt, expected);
        EXPECT_EQ(stamped.deleted(now).updatedAt, expected);
        // The earlier version is stamped 1000, but the result must follow the version being
        // undone, so that one's stamp counts.
        EXPECT_EQ(todo.restored(stamped, now).updatedAt, expected);
    }
}

TEST(Todo, ChangedCopiesChangeOnlyTheirField) {
    const Todo todo = linkedTodo();
    const Timestamp now{2'000};
    // The common base for the blocks below: it differs from the original only in its stamp. Each
    // block sets its own field on a copy, so any further change makes the comparison fail.
    Todo expected = todo;
    expected.updatedAt = now;

    Todo done = expected;
    done.completedAt = now;
    EXPECT_EQ(todo.completed(now), done);
    EXPECT_FALSE(todo.completed(now).isOpen());
    EXPECT_EQ(done.reopened(Timestamp{3'000}).completedAt, std::nullopt);

    Todo moved = expected;
    moved.dueDay = TodoDay{2026, 4, 1};
    moved.dueMinute = 60;
    EXPECT_EQ(todo.rescheduled(TodoWhen::make(TodoDay{2026, 4, 1}, 60), now), moved);

    Todo gone = expected;
    gone.deletedAt = now;
    EXPECT_EQ(todo.deleted(now), gone);
    EXPECT_TRUE(todo.deleted(now).isDeleted());

    Todo keyed = expected;
    keyed.sortKey = 2.5;
    EXPECT_EQ(todo.withSortKey(2.5, now), keyed);

    // Undo gives the earlier version back, stamped after the change it undoes.
    const Todo changed = todo.retitled("Pay invoice", Timestamp{5'000});
    // The undo runs at 4000, before the change's stamp of 5000, so the result is 5000 + 1.
    Todo restored = todo;
    restored.updatedAt = Timestamp{5'001};
    EXPECT_EQ(todo.restored(changed, Timestamp{4'000}), restored);
}

TEST(Todo, RetitlingBackToTheSubjectFollowsTheSubjectAgain) {
    const Todo linked = linkedTodo();
    Todo unlinked = linked;
    // The subject text stays in place here, which shows that the thread, not the text, decides
    // whether a title can follow the subject.
    unlinked.threadID.reset();
    const struct {
        const char* name;
        // A reference, so the to-dos declared above have to outlive the table of cases.
        const Todo& todo;
        std::optional<std::string> title, expected;
    } cases[] = {
        {"the subject with spaces around", linked, " Invoice March ", std::nullopt},
        {"the subject in lower case", linked, "invoice march", "invoice march"},
        {"another title, trimmed", linked, "\n Pay it\t", "Pay it"},
        {"only spaces", linked, "   ", std::nullopt},
        {"no title", linked, std::nullopt, std::nullopt},
        {"the subject without a thread", unlinked, "Invoice March", "Invoice March"},
    };
    // The title is trimmed before it is compared, and case counts: " Invoice March " is cleared in
    // favour of the subject, while "invoice march" is kept as a title.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.todo.retitled(c.title, Timestamp{2'000}).title, c.expected);
    }
}

TEST(Todo, KeepsANoteAsTypedUnlessItIsBlank) {
    const Todo todo = linkedTodo();
    EXPECT_EQ(todo.withNote("   ", Timestamp{2}).note, std::nullopt);
    EXPECT_EQ(todo.withNote("\n\t\n", Timestamp{2}).note, std::nullopt);
    EXPECT_EQ(todo.withNote(std::nullopt, Timestamp{2}).note, std::nullopt);
    // Unlike a title, a note keeps the spaces around it.
    EXPECT_EQ(todo.withNote(" two words ", Timestamp{2}).note, " two words ");
}

TEST(Todo, NamesItsColumnsAndNoOtherKey) {
    EXPECT_EQ(rawValue(Todo::CodingKeys::accountEmail), "account_email");
    EXPECT_EQ(rawValue(Todo::CodingKeys::sortKey), "sort_key");
    EXPECT_EQ(fromRaw<Todo::CodingKeys>("due_minute"), Todo::CodingKeys::dueMinute);
    // Only the column spelling is recognised, not the name of the C++ member.
    EXPECT_EQ(fromRaw<Todo::CodingKeys>("dueMinute"), std::nullopt);
    // A key added or removed changes this count, so the test has to be updated along with it.
    EXPECT_EQ(allCases<Todo::CodingKeys>().size(), 14u);
}

TEST(Todo, CodesByColumnNameLeavingAbsentFieldsOut) {
    Todo todo = linkedTodo();
    todo.dueDay = TodoDay{2026, 3, 5};
    todo.sortKey = 1.5;
    const nlohmann::json json = todo;
    // Absent fields such as the title get no key at all, not a null.
    EXPECT_EQ(json, nlohmann::json::parse(R"({"id":"t1","account_email":"Ann@Example.com","thread_id":"thread-1",
        "subject_local":"Invoice March","due_day":"2026-03-05","created_at":1000,"updated_at":1000,"sort_key":1.5})"));
    EXPECT_EQ(json.get<Todo>(), todo);
    // Stricter than the sync record, which drops an invalid day: here a day that cannot be read is
    // an error.
    EXPECT_THROW((void)nlohmann::json::parse(R"({"id":"t","created_at":1,"updated_at":1,"due_day":"soon"})").get<Todo>(),
                 TodoDayDecodingError);
    EXPECT_THROW((void)nlohmann::json::parse(R"({"id":"t","created_at":1})").get<Todo>(), nlohmann::json::exception);
}

TEST(Todo, HashesEqualToDosAlike) {
    const Todo todo = linkedTodo();
    Todo same = todo;
    EXPECT_EQ(std::hash<Todo>{}(todo), std::hash<Todo>{}(same));
    // A sort key of 0 is not the same as none. Only the to-dos are compared here, not their
    // hashes, because unequal values may share a hash.
    same.sortKey = 0;
    EXPECT_NE(todo, same);
}

}  // namespace
}  // namespace velmo
