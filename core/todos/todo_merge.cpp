#include "core/todos/todo_merge.hpp"

#include "platform/text/text_folding.hpp"

namespace velmo::TodoMerge {

bool incomingWins(const TodoSyncRecord& incoming, const std::optional<TodoSyncRecord>& local) {
    if (!local) return true;
    if (incoming.updatedAt != local->updatedAt) return incoming.updatedAt > local->updatedAt;
    if (incoming == *local) return false;
    if (incoming.deletedAt.has_value() != local->deletedAt.has_value()) return incoming.deletedAt.has_value();
    if (incoming.completedAt.has_value() != local->completedAt.has_value()) return incoming.completedAt.has_value();
    // UTF-8 byte order is the order of Unicode scalar values; composing first makes canonically
    // equivalent texts equal.
    return composed(local->jsonText()) < composed(incoming.jsonText());
}

}  // namespace velmo::TodoMerge
