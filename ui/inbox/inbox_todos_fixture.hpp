#pragma once
// Test fixture: an inbox model over a scripted source and thread-action service with a real to-do
// list attached, over its own in-memory store, in New York on the inbox's clock, its linked
// threads found in `known`, its ids counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/todos/todo_store.hpp"
#include "ui/inbox/inbox_commands_fixture.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/todos/todo_list_model_fixture.hpp"

namespace velmo {

class InboxTodosFixture : public InboxCommandsFixture {
protected:
    void SetUp() override {
        InboxCommandsFixture::SetUp();
        attach();
    }
    void TearDown() override {
        list.reset();
        InboxCommandsFixture::TearDown();
    }

    // A new list over the fixture's store, attached to the inbox, which lists the account "a".
    void attach() {
        list = TodoListModel::make(store, {.lookup = known,
                                           .calendar = calendar(),
                                           .locale = *Locale::named("en_US"),
                                           .clock = [this] { return now; },
                                           .makeID = [this] { return "made" + std::to_string(++madeIDs); },
                                           .mainExecutor = main.executor()});
        SidebarSnapshot snapshot;
        snapshot.accounts = {listedAccount("a", "ann@example.com")};
        model->applySidebarSnapshot(std::move(snapshot));
        model->attachTodos(list);
        main.runUntilIdle();
    }
    // Stored, and delivered to the list with their threads looked up.
    void storeTodos(std::vector<Todo> todos) {
        std::vector<std::string> ids;
        for (const Todo& todo : todos) ids.push_back(todo.id);
        main.run(saveTodos(store, std::move(todos)));
        // The book is read off the main thread: wait until it shows every one of them.
        ASSERT_TRUE(main.runUntil(
            [&] { return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return list->todo(id); }); },
            std::chrono::milliseconds(10'000)));
        list->lookUpThreads();
        ASSERT_TRUE(main.runUntil([this] { return list->threads->size() >= linkedKnown(); },
                                  std::chrono::milliseconds(10'000)));
    }
    // The stored open and done to-dos whose threads the lookup knows.
    [[nodiscard]] std::size_t linkedKnown() const {
        std::size_t count = 0;
        for (const auto* entries : {&list->book->open, &list->book->done}) {
            for (const TodoEntry& entry : *entries) {
                const auto link = entry.todo.link();
                if (link && known->known.contains({"a", link->threadID})) ++count;
            }
        }
        return count;
    }
    // A to-do of the thread `threadID` of the account "a", which the lookup knows; untitled, it
    // shows the thread's subject kept when it was made.
    Todo linked(const std::string& id, const std::string& threadID) {
        known->known.insert_or_assign(ThreadID{"a", threadID}, thread(threadID, now));
        return fixtureLinked("ann@example.com", id, std::nullopt, threadID, "About " + threadID);
    }
    // The day `offset` days from today's in New York.
    [[nodiscard]] TodoDay dayFromToday(int offset) const {
        return TodoDay::of(now + std::chrono::hours(24 * offset), calendar());
    }

    Store store = Store::inMemory();
    std::shared_ptr<KnownTodoThreads> known = std::make_shared<KnownTodoThreads>();
    std::shared_ptr<TodoListModel> list;
    int madeIDs = 0;
};

}  // namespace velmo
