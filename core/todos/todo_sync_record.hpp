#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace velmo {

// One to-do as it is queued for cloud sync.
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

    bool operator==(const TodoSyncRecord&) const = default;
};

// An object keyed by the field names, absent optionals left out. A sort key that is not a finite
// number has no JSON form: encoding throws std::domain_error rather than writing null in its place.
void to_json(nlohmann::json& json, const TodoSyncRecord& record);

// The record's column text. A record that cannot be encoded (a sort key that is not a finite
// number) still gives "null", which queued rows may already hold, and the failure is logged with
// the to-do's id.
[[nodiscard]] std::string encodeTodoSyncRecordColumn(const TodoSyncRecord& record) noexcept;

}  // namespace velmo
