#include "core/todos/todo_sync_record.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/store/json_column.hpp"
#include "core/store/json_fields.hpp"
#include "core/store/store_logger.hpp"
#include "core/todos/todo.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/log/logger.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

// Throws on an infinite or NaN sort key; encodeTodoSyncRecordColumn catches that, while other
// callers must be ready for it. The id and the created and updated stamps are written
// unconditionally, because from_json reads them as required. A new field has to be added to both
// functions under the same key.
void to_json(nlohmann::json& json, const TodoSyncRecord& record) {
    // The JSON library would quietly write null for these, losing the position for good.
    if (record.sortKey && !std::isfinite(*record.sortKey)) throw std::domain_error("the sort key is not a finite number");
    using JSONFields::putIfPresent;
    // Drops whatever the value held before, so no old key survives in the output.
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

// Keys not named here are ignored. The new record is built in full before it is assigned, so a
// missing or mistyped field that throws leaves the caller's record as it was.
void from_json(const nlohmann::json& json, TodoSyncRecord& record) {
    using namespace JSONFields;
    const auto& fields = object(json);
    const auto text = [&fields](std::string_view key) { return optionalValue(fields, key, JSONFields::string); };
    const auto integer = [&fields](std::string_view key) { return optionalValue(fields, key, int64); };
    record = TodoSyncRecord{
        .id = JSONFields::string(member(fields, "id")),
        .title = text("title"),
        .accountEmail = text("accountEmail"),
        .threadID = text("threadID"),
        .dueDay = text("dueDay"),
        .dueMinute = integer("dueMinute"),
        .createdAt = int64(member(fields, "createdAt")),
        .completedAt = integer("completedAt"),
        .updatedAt = int64(member(fields, "updatedAt")),
        .deletedAt = integer("deletedAt"),
        .note = text("note"),
        .parentID = text("parentID"),
        .sortKey = optionalValue(fields, "sortKey", [](const nlohmann::json& value) { return value.get<double>(); }),
    };
}

TodoSyncRecord TodoSyncRecord::from(const Todo& todo) {
    const auto milliseconds = [](const std::optional<Timestamp>& time) {
        return time ? std::optional<std::int64_t>(time->milliseconds) : std::nullopt;
    };
    return TodoSyncRecord{
        .id = todo.id,
        .title = todo.title,
        .accountEmail = todo.accountEmail,
        .threadID = todo.threadID,
        .dueDay = todo.dueDay ? std::optional<std::string>(todo.dueDay->description()) : std::nullopt,
        .dueMinute = todo.dueMinute,
        .createdAt = todo.createdAt.milliseconds,
        .completedAt = milliseconds(todo.completedAt),
        .updatedAt = todo.updatedAt.milliseconds,
        .deletedAt = milliseconds(todo.deletedAt),
        .note = todo.note,
        .parentID = todo.parentID,
        .sortKey = todo.sortKey,
    };
}

// Not an exact inverse of from: the email is lowercased and the due minute may be clamped or
// dropped, so converting back can give a record that differs from this one.
Todo TodoSyncRecord::todo(std::optional<std::string> subjectLocal) const {
    const auto time = [](const std::optional<std::int64_t>& milliseconds) {
        return milliseconds ? std::optional<Timestamp>(Timestamp{*milliseconds}) : std::nullopt;
    };
    // Text that parse does not accept leaves the to-do without a due day; the other fields are
    // still used.
    const auto day = dueDay ? TodoDay::parse(*dueDay) : std::nullopt;
    // A minute means nothing without a day, so it goes when the day does. Otherwise it is held
    // within one day, 0 to 1439: 1500 becomes 1439 and -5 becomes 0.
    const auto minute = day && dueMinute ? std::optional<std::int64_t>(std::clamp<std::int64_t>(*dueMinute, 0, 1439))
                                         : std::nullopt;
    return Todo{
        .id = id,
        .title = title,
        .accountEmail = accountEmail ? std::optional<std::string>(lowercased(*accountEmail)) : std::nullopt,
        .threadID = threadID,
        .subjectLocal = std::move(subjectLocal),
        .dueDay = day,
        .dueMinute = minute,
        .createdAt = Timestamp{createdAt},
        .completedAt = time(completedAt),
        .updatedAt = Timestamp{updatedAt},
        .deletedAt = time(deletedAt),
        .note = note,
        .parentID = parentID,
        .sortKey = sortKey,
    };
}

std::string TodoSyncRecord::jsonText() const noexcept { return encodeTodoSyncRecordColumn(*this); }

// Being noexcept, it has to answer with text even when to_json throws, as it does for a NaN sort
// key. Callers that need to tell a failure apart must compare the result with kUnencodableColumn.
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

// Records that compare equal must hash equal, so only fields that take part in equality belong
// here. Leaving one out would merely cause more collisions.
std::size_t std::hash<velmo::TodoSyncRecord>::operator()(const velmo::TodoSyncRecord& r) const noexcept {
    return velmo::hashFields(r.id, r.title, r.accountEmail, r.threadID, r.dueDay, r.dueMinute, r.createdAt,
                             r.completedAt, r.updatedAt, r.deletedAt, r.note, r.parentID, r.sortKey);
}
