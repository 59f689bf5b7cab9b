/*
 * Checks which tray subjects count as a single to-do, and that equality of subjects and whole
 * states notices a change in any one field.
 */
#include "ui/todos/todo_tray_state.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// The account is fixed, so threads made here differ only by thread id and subject.
ThreadSummary todoTrayThread(std::string id, std::string subject) {
    return ThreadSummary{.id = {.accountID = "a1", .threadID = std::move(id)}, .subject = std::move(subject)};
}

TEST(TodoTrayState, NamesASingleTodoForOneThreadAnExistingOrATypedOne) {
    using State = TodoTrayState;
    const struct {
        const char* name;
        State::Subject subject;
        bool single;
    } cases[] = {
        {"no thread", {State::Threads{}}, false},
        {"one thread", {State::Threads{{todoTrayThread("th1", "Invoice")}}}, true},
        {"two threads", {State::Threads{{todoTrayThread("th1", "Invoice"), todoTrayThread("th2", "Lunch")}}}, false},
        {"an existing to-do", {State::Existing{"t1"}}, true},
        {"a typed to-do", {State::Typed{}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.subject.namesSingleTodo(), c.single);
    }
}

TEST(TodoTrayState, ComparesSubjectsByCaseAndPayloadAndStatesByEveryField) {
    using State = TodoTrayState;
    const State::Subject one{State::Threads{{todoTrayThread("th1", "Invoice")}}};
    State::Subject renamed = one;
    // The thread's id stays the same, so the inequality shows that whole summaries are compared,
    // not just ids.
    std::get<State::Threads>(renamed.value).threads[0].subject = "Invoice March";
    EXPECT_NE(renamed, one);
    EXPECT_NE((State::Subject{State::Existing{"t1"}}), (State::Subject{State::Existing{"t2"}}));
    // Both cases are empty, so only the variant's active alternative tells them apart.
    EXPECT_NE((State::Subject{State::Typed{}}), (State::Subject{State::Threads{}}));
    EXPECT_EQ((State::Subject{State::Existing{"t1"}}), (State::Subject{State::Existing{"t1"}}));

    const State state{.subject = one, .title = "Invoice", .focus = State::Field::title};
    // One copy for each of the six fields, each changed in a single place. A field added to the
    // state needs another copy here.
    std::vector<State> changed(6, state);
    changed[0].subject = {State::Typed{}};
    changed[1].title = "Pay the invoice";
    changed[2].whenText = "fri";
    changed[3].highlight = 1;
    changed[4].focus = State::Field::when;
    changed[5].current = TodoWhen::none();
    for (const auto& other : changed) EXPECT_NE(other, state);
    EXPECT_EQ(state, State{state});
}

}  // namespace
}  // namespace velmo
