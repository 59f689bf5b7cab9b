#pragma once
// The inbox's three lists, one per stack, over one account, several, or all of them, and the
// number of inbox threads in each stack; read from the thread table, never written.
#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/store/mail_thread.hpp"
#include "core/store/stack.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {

class Connection;
class Store;

using StackCounts = std::map<Stack, std::int64_t>;

struct InboxQuery {
    Stack stack = Stack::mustSee;
    // Absent: every account of the account table; empty: none.
    std::optional<std::vector<std::string>> accountIDs{};
    // Absent: no cap.
    std::optional<std::int64_t> limit{};

    // The stack's inbox threads of the chosen accounts, newest first (equal dates in no defined
    // order). An empty account list runs no statement. Throws the database's errors.
    [[nodiscard]] std::vector<MailThread> fetch(Connection& db) const;
    // Inbox threads per stack, always holding all three stacks; rows whose stack text names no
    // stack are not counted. Throws the database's errors.
    [[nodiscard]] static StackCounts stackCounts(Connection& db,
                                                 const std::optional<std::vector<std::string>>& accountIDs);

    bool operator==(const InboxQuery&) const = default;
};

// Each in one read transaction of the store.
[[nodiscard]] asio::awaitable<std::vector<MailThread>> inboxThreads(Store& store, InboxQuery query);
[[nodiscard]] asio::awaitable<StackCounts> inboxStackCounts(Store& store,
                                                            std::optional<std::vector<std::string>> accountIDs);

// The value now, then again after every commit that changed a table the latest run read; a value
// equal to the one delivered before is not delivered again. Ends with the database error of a
// failed run.
[[nodiscard]] AsyncStream<std::vector<MailThread>> observeInboxThreads(const Store& store, InboxQuery query);
[[nodiscard]] AsyncStream<StackCounts> observeInboxStackCounts(const Store& store,
                                                               std::optional<std::vector<std::string>> accountIDs);

}  // namespace velmo

template <>
struct std::hash<velmo::InboxQuery> {
    std::size_t operator()(const velmo::InboxQuery& query) const noexcept;
};
