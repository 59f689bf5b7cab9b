#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace velmo {

struct Todo;

// One to-do or step as the devices exchange it. It never carries the local subject: the thread's
// subject as one device saw it stays on that device.
struct TodoSyncRecord {
    std::string id{};
    std::optional<std::string> title{};
    std::optional<std::string> accountEmail{};
    std::optional<std::string> threadID{};
    std::optional<std::string> dueDay{};
    std::optional<std::int64_t> dueMinute{};
    std::int64_t createdAt = 0;
    std::optional<std::int64_t> completedAt{};
    std::int64_t updatedAt = 0;
    std::optional<std::int64_t> deletedAt{};
    std::optional<std::string> note{};
    std::optional<std::string> parentID{};
    std::optional<double> sortKey{};

    // Every field copied; the due day as its text; the minute as stored, with or without a day.
    [[nodiscard]] static TodoSyncRecord from(const Todo& todo);
    // Back to a to-do: the address lower-cased, a due day that is no day dropped, and the minute
    // kept only with a day, held within 0 to 1439.
    [[nodiscard]] Todo todo(std::optional<std::string> subjectLocal) const;
    // The record's JSON text in the shared column form (compact, keys sorted, shortest
    // round-trip numbers), which every device writes alike: the merge rule's tie-break compares it.
    [[nodiscard]] std::string jsonText() const noexcept;

    bool operator==(const TodoSyncRecord&) const = default;
};

// An object keyed by the field names, absent optionals left out. A sort key that is not a finite
// number has no JSON form: encoding throws std::domain_error rather than writing null in its place.
void to_json(nlohmann::json& json, const TodoSyncRecord& record);
// Needs "id", "createdAt" and "updatedAt"; any optional key may be missing or null, and keys it
// does not know are ignored. A wrong kind of value throws the JSON library's type_error.
void from_json(const nlohmann::json& json, TodoSyncRecord& record);

// The record's column text. A record that cannot be encoded (a sort key that is not a finite
// number) still gives "null", which queued rows may already hold, and the failure is logged with
// the to-do's id.
[[nodiscard]] std::string encodeTodoSyncRecordColumn(const TodoSyncRecord& record) noexcept;

}  // namespace velmo

template <>
struct std::hash<velmo::TodoSyncRecord> {
    std::size_t operator()(const velmo::TodoSyncRecord& record) const noexcept;
};
