#pragma once
#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "core/todos/todo.hpp"

namespace velmo {

// The last to-do change that can still be undone, shown as the undo pill with a countdown from
// `startedAt` to `deadline`. The list model holds at most one, replaced by the next change.
struct TodoUndoNotice {
    using Date = std::chrono::system_clock::time_point;

    // Fresh for every change, so an expiry clears only its own notice.
    std::string id{};
    // The pill's text, announced when the notice is set.
    std::string title{};
    Date startedAt{};
    // `startedAt` and the undo window; the change can no longer be undone after it.
    Date deadline{};
    // Each to-do the change wrote, by id, as it stood before; none where no record existed.
    std::map<std::string, std::optional<Todo>> previous{};

    bool operator==(const TodoUndoNotice&) const = default;
};

}  // namespace velmo
