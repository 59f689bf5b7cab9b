#pragma once
#include <optional>

#include "core/todos/todo_sync_record.hpp"

namespace velmo::TodoMerge {

// Whether an incoming version replaces the local one (none when no row has the id; tombstones
// count as rows). The greater stamp wins; at equal stamps an identical record changes nothing,
// then the deleted one wins, then the completed one, then the greater JSON text. Every device gives
// the same answer for the same two versions, so devices that traded conflicting versions settle.
[[nodiscard]] bool incomingWins(const TodoSyncRecord& incoming, const std::optional<TodoSyncRecord>& local);

}  // namespace velmo::TodoMerge
