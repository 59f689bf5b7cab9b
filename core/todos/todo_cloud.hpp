#pragma once
// What a cloud offers the to-do sync: push versions, pull what other devices changed.
#include <asio/awaitable.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/todos/todo_sync_record.hpp"

namespace velmo {

// Why a to-do sync step failed. what() is the case's text for the user.
class TodoSyncError : public std::runtime_error {
public:
    // `cloudUnavailable`: the cloud cannot be reached. A round that meets it is offline, not failed.
    enum class Case { cloudUnavailable };

    [[nodiscard]] static TodoSyncError cloudUnavailable();

    [[nodiscard]] Case which() const noexcept { return which_; }

private:
    explicit TodoSyncError(Case which);

    Case which_;
};

// Whether the error is the cloud being out of reach, the one failure a round takes as offline.
[[nodiscard]] bool isTodoCloudUnavailable(const std::exception_ptr& error) noexcept;

// The ids of to-dos to save to and to delete from a cloud database, in outbox order.
struct TodoCloudChanges {
    std::vector<std::string> saves{};
    std::vector<std::string> deletes{};

    bool operator==(const TodoCloudChanges&) const = default;
};

class TodoCloud {
public:
    // The versions a pull brought, and the position this device reaches once they are merged.
    struct Pulled {
        std::vector<TodoSyncRecord> records{};
        std::int64_t position = 0;

        bool operator==(const Pulled&) const = default;
    };

    virtual ~TodoCloud() = default;

    // Hands these versions to the cloud, which keeps each by the merge rule. Throws
    // TodoSyncError::cloudUnavailable while it cannot be reached.
    virtual asio::awaitable<void> push(std::vector<TodoSyncRecord> records) = 0;
    // The versions accepted since this device's position, its own pushes among them. The position
    // moves only through `advance`, so versions a caller failed to merge come again.
    virtual asio::awaitable<Pulled> pull() = 0;
    // Called once the pulled versions are merged; a smaller position than the device's is ignored.
    virtual void advance(std::int64_t position) noexcept = 0;
};

}  // namespace velmo
