#pragma once
// The store's to-do operations: the one reader of the to-do book and the one writer of `todo` and
// its sync outbox `todo_sync_pending`. Every save marks each to-do with the stamp of the version
// that waits to be sent, in the same transaction; the store's errors reach the caller unchanged.
#include <asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/todos/todo.hpp"
#include "core/todos/todo_book.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {

class Connection;
class Store;

// The book now, then again after every committed change of `todo`, `account`, `thread` or
// `send_as`; a book equal to the one before is not delivered again. Ends with a read's error.
[[nodiscard]] AsyncStream<TodoBook> observeTodoBook(const Store& store, std::int64_t doneLimit = TodoBook::doneLimit);
[[nodiscard]] asio::awaitable<TodoBook> todoBook(Store& store, std::int64_t doneLimit = TodoBook::doneLimit);
// The row in any state, tombstones included.
[[nodiscard]] asio::awaitable<std::optional<Todo>> todo(Store& store, std::string id);
// The earliest made open top-level to-do of the thread; the address in any ASCII letter case.
[[nodiscard]] asio::awaitable<std::optional<Todo>> openTodo(Store& store, std::string accountEmail,
                                                            std::string threadID);
// In one write transaction; an empty list opens none. A failure leaves rows and marks as they were.
asio::awaitable<void> saveTodos(Store& store, std::vector<Todo> todos);

// In the caller's write transaction, in list order: each row updated in every column, or inserted
// when it is new, and marked for sending with its stamp, one mark per to-do. A version that differs
// from the stored row but is stamped at or below it (made from a version sync has since replaced)
// is stamped after the stored one, so the latest change wins on every device.
void saveTodos(const std::vector<Todo>& todos, Connection& db);
// In the caller's write transaction: every live step of the parent becomes a tombstone deleted at
// `at` and stamped by the stamp rule, done ones staying done, and is saved as above. Their ids, in
// the order read.
std::vector<std::string> tombstoneSteps(Connection& db, std::string_view parentID, Timestamp at);

}  // namespace velmo
