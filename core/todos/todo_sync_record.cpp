#include "core/todos/todo_sync_record.hpp"

#include <cmath>
#include <stdexcept>

#include "core/store/json_column.hpp"
#include "core/store/json_fields.hpp"
#include "core/store/store_logger.hpp"
#include "platform/log/logger.hpp"

namespace velmo {

void to_json(nlohmann::json& json, const TodoSyncRecord& record) {
    // The JSON library would quietly write null for these, losing the position for good.
    if (record.sortKey && !std::isfinite(*record.sortKey)) throw std::domain_error("the sort key is not a finite number");
    using JSONFields::putIfPresent;
    json = nlohmann::json::object();
    json["id"] = record.id;
    putIfPresent(json, "title", record.title);
    putIfPresent(json, "accountEmail", record.accountEmail);
    putIfPresent(json, "threadID", record.threadID);
    putIfPresent(json, "dueDay", record.dueDay);
    putIfPresent(json, "dueMinute", record.dueMinute);
    json["createdAt"] = record.createdAt;
    putIfPresent(json, "completedAt", record.completedAt);
    json["updatedAt"] = record.updatedAt;
    putIfPresent(json, "deletedAt", record.deletedAt);
    putIfPresent(json, "note", record.note);
    putIfPresent(json, "parentID", record.parentID);
    putIfPresent(json, "sortKey", record.sortKey);
}

std::string encodeTodoSyncRecordColumn(const TodoSyncRecord& record) noexcept {
    try {
        return columnWriter().write(nlohmann::json(record));
    } catch (const std::exception& error) {
        // Rows already queued may hold "null", so the text stays; the lost to-do must not go unseen.
        storeLogger().error("To-do %{public}s could not be encoded for sync: %{public}s", record.id, error.what());
        return std::string(kUnencodableColumn);
    }
}

}  // namespace velmo
