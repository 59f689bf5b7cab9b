#pragma once
// How many inbox threads, and unread inbox threads, each space holds in each stack; read from the
// membership rows and their index, never written.
#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/queries/inbox_query.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {

class Connection;
class Store;

struct SpaceCounts {
    std::string spaceID{};
    StackCounts threads{};  // inbox members in each stack
    StackCounts unread{};   // unread inbox members in each stack

    // Both maps hold all three stacks: each starts at 0 and a given entry wins.
    explicit SpaceCounts(std::string spaceID, const StackCounts& threads = {}, const StackCounts& unread = {});

    [[nodiscard]] std::int64_t totalThreads() const;
    [[nodiscard]] std::int64_t totalUnread() const;

    // One entry per space, in sidebar order, spaces without members included; a membership row
    // whose stack text names no stack is not counted. Throws the database's errors.
    [[nodiscard]] static std::vector<SpaceCounts> fetchAll(Connection& db);

    bool operator==(const SpaceCounts&) const = default;
};

// In one read transaction of the store.
[[nodiscard]] asio::awaitable<std::vector<SpaceCounts>> spaceCounts(Store& store);
// The counts now, then again after every commit that changed a table the latest run read; equal
// counts are not delivered again.
[[nodiscard]] AsyncStream<std::vector<SpaceCounts>> observeSpaceCounts(const Store& store);

}  // namespace velmo

template <>
struct std::hash<velmo::SpaceCounts> {
    std::size_t operator()(const velmo::SpaceCounts& counts) const noexcept;
};
