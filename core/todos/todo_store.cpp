#include "core/todos/todo_store.hpp"

#include <utility>

#include "core/store/mail_records.hpp"
#include "core/store/ordered_arguments.hpp"
#include "core/store/store.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

constexpr std::string_view kTodoStoreMarkPending =
    "INSERT OR REPLACE INTO todo_sync_pending (id, updated_at) VALUES (?, ?)";

constexpr std::string_view kTodoStoreLiveSteps = "SELECT * FROM todo WHERE parent_id = ? AND deleted_at IS NULL";

constexpr std::string_view kTodoStoreOpenOfThread =
    "SELECT * FROM todo\n"
    "WHERE lowercased(account_email) = lowercased(?) AND thread_id = ?\n"
    "  AND completed_at IS NULL AND deleted_at IS NULL AND parent_id IS NULL\n"
    "ORDER BY created_at, id\n"
    "LIMIT 1";

// Every table a book reads: a sync write to `thread` may change a linked to-do's subject or
// sender, and the own addresses come from `account` and `send_as`.
const std::vector<std::string> kTodoStoreObservedTables{"todo", "account", "thread", "send_as"};

std::vector<Todo> todoStoreRows(Connection& db, std::string_view sql, std::initializer_list<SqlValue> arguments) {
    std::vector<Todo> rows;
    std::optional<TodoColumns> columns;
    forEachRowInOrder(db, sql, arguments, [&](const Row& row) {
        if (!columns) columns.emplace(row);
        rows.push_back(columns->decode(row));
    });
    return rows;
}

}  // namespace

AsyncStream<TodoBook> observeTodoBook(const Store& store, std::int64_t doneLimit) {
    return store.observe<TodoBook>(kTodoStoreObservedTables,
                                   [doneLimit](Connection& db) { return TodoBook::fetch(db, doneLimit); });
}

asio::awaitable<TodoBook> todoBook(Store& store, std::int64_t doneLimit) {
    auto work = [doneLimit](Connection& db) { return TodoBook::fetch(db, doneLimit); };
    co_return co_await store.read(std::move(work));
}

asio::awaitable<std::optional<Todo>> todo(Store& store, std::string id) {
    auto work = [id = std::move(id)](Connection& db) { return MailRecords::fetchByKey<Todo>(db, {id}); };
    co_return co_await store.read(std::move(work));
}

asio::awaitable<std::optional<Todo>> openTodo(Store& store, std::string accountEmail, std::string threadID) {
    auto work = [accountEmail = std::move(accountEmail), threadID = std::move(threadID)](Connection& db) {
        std::vector<Todo> rows = todoStoreRows(db, kTodoStoreOpenOfThread, {accountEmail, threadID});
        return rows.empty() ? std::nullopt : std::optional<Todo>(std::move(rows.front()));
    };
    co_return co_await store.read(std::move(work));
}

asio::awaitable<void> saveTodos(Store& store, std::vector<Todo> todos) {
    if (todos.empty()) co_return;
    auto work = [todos = std::move(todos)](Connection& db) { saveTodos(todos, db); };
    co_await store.write(std::move(work));
}

void saveTodos(const std::vector<Todo>& todos, Connection& db) {
    for (Todo todo : todos) {
        // An edit made from a version that sync has replaced meanwhile would carry a stamp at or
        // below the stored one: it would lose to that version on every other device while winning
        // here, and the devices would never agree again. Stamped after it, it is the latest change.
        const auto stored = MailRecords::fetchByKey<Todo>(db, {todo.id});
        if (stored && stored->updatedAt >= todo.updatedAt && *stored != todo) {
            todo.updatedAt = Todo::nextStamp(stored->updatedAt, todo.updatedAt);
        }
        if (!MailRecords::update(db, todo)) MailRecords::insert(db, todo);
        executeInOrder(db, kTodoStoreMarkPending, {todo.id, todo.updatedAt.milliseconds});
    }
}

std::vector<std::string> tombstoneSteps(Connection& db, std::string_view parentID, Timestamp at) {
    std::vector<Todo> steps = todoStoreRows(db, kTodoStoreLiveSteps, {std::string(parentID)});
    std::vector<std::string> ids;
    ids.reserve(steps.size());
    for (Todo& step : steps) {
        step.deletedAt = at;
        step.updatedAt = Todo::nextStamp(step.updatedAt, at);
        ids.push_back(step.id);
    }
    saveTodos(steps, db);
    return ids;
}

}  // namespace velmo
