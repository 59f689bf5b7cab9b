#pragma once
// A real store for the to-do sync tests, with helpers to save, read and mark to-dos. Include only
// from tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/store/store_fixture.hpp"
#include "core/todos/todo.hpp"
#include "core/todos/todo_store.hpp"
#include "core/todos/todo_sync_record.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

using SyncedTodoIDs = std::vector<std::string>;

// A top-level to-do stamped `stamp` (made then too).
inline Todo syncedTodo(std::string id, std::int64_t stamp, std::string title = "Call Ann") {
    return Todo{.id = std::move(id), .title = std::move(title), .createdAt = Timestamp{stamp},
                .updatedAt = Timestamp{stamp}};
}

// The parent id is only stored here; nothing checks that such a to-do exists.
inline Todo syncedStep(std::string id, std::string parent, double sortKey, std::int64_t stamp) {
    Todo step = syncedTodo(std::move(id), stamp, "Step");
    step.parentID = std::move(parent);
    step.sortKey = sortKey;
    return step;
}

class TodoSyncStoreFixture : public StoreFixture {
protected:
    template <class T>
    T run(asio::awaitable<T> work) {
        return blockOn(AsyncRuntime::shared().workers(), std::move(work));
    }
    void save(std::vector<Todo> todos) { run(saveTodos(store, std::move(todos))); }
    std::optional<Todo> stored(const std::string& id) { return run(todo(store, id)); }
    // Gives the stamp of the version waiting to be sent, or nullopt when none is waiting.
    std::optional<std::int64_t> mark(const std::string& id) {
        return read([&](Connection& db) {
            return db.fetchInt64("SELECT updated_at FROM todo_sync_pending WHERE id = :id", {{":id", id}});
        });
    }
    // A query that yields no value gives -1, which cannot be mistaken for a real count of 0.
    std::int64_t count(const char* sql) {
        return read([&](Connection& db) { return db.fetchInt64(sql).value_or(-1); });
    }
    // Leaves the to-dos themselves in place, so they look as if they had already been sent.
    void clearMarks() {
        write([](Connection& db) { db.execute("DELETE FROM todo_sync_pending"); });
    }
};

}  // namespace velmo
