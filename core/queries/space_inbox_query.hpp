#pragma once
// One list of a space: its inbox threads of one stack, read through the membership rows' copies of
// the thread columns and their index, never written.
#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/store/mail_thread.hpp"
#include "core/store/stack.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {

class Connection;
class Store;

struct SpaceInboxQuery {
    std::string spaceID{};
    Stack stack = Stack::mustSee;
    // Absent: no cap.
    std::optional<std::int64_t> limit{};

    // The space's members in the inbox and in the stack, newest first (equal dates in no defined
    // order). Throws the database's errors.
    [[nodiscard]] std::vector<MailThread> fetchThreads(Connection& db) const;

    bool operator==(const SpaceInboxQuery&) const = default;
};

// In one read transaction of the store.
[[nodiscard]] asio::awaitable<std::vector<MailThread>> spaceThreads(Store& store, SpaceInboxQuery query);
// The list now, then again after every commit that changed a table the latest run read; an equal
// list is not delivered again.
[[nodiscard]] AsyncStream<std::vector<MailThread>> observeSpaceThreads(const Store& store, SpaceInboxQuery query);

}  // namespace velmo

// The stack hashes as its raw text.
template <>
struct std::hash<velmo::SpaceInboxQuery> {
    std::size_t operator()(const velmo::SpaceInboxQuery& query) const noexcept;
};
