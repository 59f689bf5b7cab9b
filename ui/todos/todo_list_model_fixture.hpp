#pragma once
// A to-do list model over a real in-memory store for the model's tests: its tasks on a manual main
// executor, its clock a virtual one that a test may also set back, its ids counted, and a store
// whose writes of `todo` a trigger can refuse.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/todos/todo_store.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/sqlite/connection.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/todos/todo_thread_lookup.hpp"

namespace velmo {

inline const Calendar& todoFixtureUTC() {
    static const Calendar calendar = *Calendar::gregorian("UTC");
    return calendar;
}

// Wednesday 11 March 2026, 12:00 UTC, and its day.
inline const WallTime kTodoFixtureNow =
    *todoFixtureUTC().dateFrom({.year = 2026, .month = 3, .day = 11, .hour = 12, .minute = 0, .second = 0});
inline const TodoDay kTodoFixtureToday{2026, 3, 11};

// An open top-level to-do titled "Do <id>", made and stamped at `created` milliseconds.
inline Todo fixtureTodo(std::string id, std::int64_t created, std::optional<TodoDay> due = std::nullopt) {
    Todo made;
    made.id = std::move(id);
    made.title = "Do " + made.id;
    made.dueDay = due;
    made.createdAt = Timestamp{created};
    made.updatedAt = Timestamp{created};
    return made;
}

// A step of `parent` at `key`, made and stamped at 1 ms.
inline Todo fixtureStep(const std::string& parent, std::string id, double key) {
    Todo made = fixtureTodo(std::move(id), 1);
    made.parentID = parent;
    made.sortKey = key;
    return made;
}

// A to-do linked to a thread of the account `address`, made and stamped at 1 ms.
inline Todo fixtureLinked(std::string address, std::string id, std::optional<std::string> title, std::string threadID,
                          std::optional<std::string> subjectLocal = std::nullopt) {
    Todo made = fixtureTodo(std::move(id), 1);
    made.title = std::move(title);
    made.accountEmail = std::move(address);
    made.threadID = std::move(threadID);
    made.subjectLocal = std::move(subjectLocal);
    return made;
}

inline ThreadSummary fixtureThread(std::string accountID, std::string threadID, std::string subject) {
    ThreadSummary made;
    made.id = {std::move(accountID), std::move(threadID)};
    made.subject = std::move(subject);
    return made;
}

// Answers from `known` as it stands when asked: at once, or after `delay` on `sleep`.
class KnownTodoThreads final : public TodoThreadLookup {
public:
    KnownTodoThreads() = default;
    KnownTodoThreads(Sleep sleep, Duration delay) : sleep_(std::move(sleep)), delay_(delay) {}

    asio::awaitable<std::map<ThreadID, ThreadSummary>> summaries(std::vector<ThreadID> threads) override {
        ++passes;
        std::map<ThreadID, ThreadSummary> found;
        for (const ThreadID& thread : threads) {
            if (const auto summary = known.find(thread); summary != known.end()) found.insert_or_assign(thread, summary->second);
        }
        if (sleep_) co_await sleep_(delay_);
        co_return found;
    }

    std::map<ThreadID, ThreadSummary> known;
    int passes = 0;

private:
    Sleep sleep_{};
    Duration delay_{};
};

class TodoListFixture : public ::testing::Test {
protected:
    void TearDown() override {
        list.reset();
        main.runUntilNoWork();
    }

    // The model; the undo notice and the observation's restarts wait on the virtual clock.
    std::shared_ptr<TodoListModel> makeList(std::shared_ptr<TodoThreadLookup> lookup = nullptr) {
        return TodoListModel::make(store, {.lookup = std::move(lookup),
                                           .calendar = todoFixtureUTC(),
                                           .locale = *Locale::named("en_US"),
                                           .clock = [this] { return time.now() + skew; },
                                           .waitUntil = [this](TodoListModel::Date deadline) {
                                               return sleep(deadline - (time.now() + skew));
                                           },
                                           .makeID = [this] { return "id" + std::to_string(++madeIDs); },
                                           .mainExecutor = main.executor(),
                                           .observationRestartWait = [this](Duration wait) -> asio::awaitable<void> {
                                               restartWaits.push_back(wait);
                                               co_await sleep(wait);
                                           }});
    }
    [[nodiscard]] Timestamp stampNow() const { return Timestamp::fromDate(time.now() + skew); }
    void save(std::vector<Todo> todos) { main.run(saveTodos(store, std::move(todos))); }
    void execute(std::string sql) {
        main.run(store.write([sql = std::move(sql)](Connection& db) { db.execute(sql); }));
    }
    [[nodiscard]] std::optional<Todo> storedTodo(std::string id) { return main.run(todo(store, std::move(id))); }
    // The stamp the outbox holds for the to-do, none without a mark.
    [[nodiscard]] std::optional<std::int64_t> pendingStamp(std::string id) {
        return main.run(store.read([id = std::move(id)](Connection& db) {
            return db.fetchInt64("SELECT updated_at FROM todo_sync_pending WHERE id = :id", {{":id", id}});
        }));
    }
    // Every insert and update of `todo` fails until acceptWrites().
    void refuseWrites() {
        execute("CREATE TRIGGER todo_refused_insert BEFORE INSERT ON todo BEGIN SELECT RAISE(ABORT, 'refused'); END");
        execute("CREATE TRIGGER todo_refused_update BEFORE UPDATE ON todo BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    void acceptWrites() {
        execute("DROP TRIGGER todo_refused_insert");
        execute("DROP TRIGGER todo_refused_update");
    }
    [[nodiscard]] bool reaches(const std::function<bool()>& reached) {
        return main.runUntil(reached, std::chrono::milliseconds(10'000));
    }

    ManualMainExecutor main;
    VirtualClock time{main.context(), kTodoFixtureNow};
    Sleep sleep = time.sleep();
    // Added to the virtual time: a negative one sets the model's clock back.
    Duration skew{};
    Store store = Store::inMemory();
    std::shared_ptr<TodoListModel> list;
    int madeIDs = 0;
    // The waits before each restart of the book observation, in order.
    std::vector<Duration> restartWaits;
};

}  // namespace velmo
