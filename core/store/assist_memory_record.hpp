#pragma once
// The writing assistant's standing instructions at three levels, one table each: a thread, a whole
// account (the workspace) and a space. `tags` and `tone` are opaque text here (the notes' own
// format); every read and write goes through the record operations by primary key.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/store/record_row.hpp"
#include "core/store/timestamp.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Row;

struct ThreadMemoryRecord {
    std::string accountID{};
    std::string threadID{};
    std::string body{};
    Timestamp updatedAt{};
    std::optional<std::string> tags{};
    std::optional<std::string> tone{};

    static constexpr std::string_view tableName = "assist_thread_memory";
    enum class CodingKeys { accountID, threadID, body, updatedAt, tags, tone };
    static constexpr std::array primaryKey{CodingKeys::accountID, CodingKeys::threadID};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static ThreadMemoryRecord fromRow(const Row& row);

    bool operator==(const ThreadMemoryRecord&) const = default;
};

struct WorkspaceMemoryRecord {
    std::string accountID{};
    std::string body{};
    Timestamp updatedAt{};
    std::optional<std::string> tags{};
    std::optional<std::string> tone{};

    static constexpr std::string_view tableName = "assist_workspace_memory";
    enum class CodingKeys { accountID, body, updatedAt, tags, tone };
    static constexpr std::array primaryKey{CodingKeys::accountID};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static WorkspaceMemoryRecord fromRow(const Row& row);

    bool operator==(const WorkspaceMemoryRecord&) const = default;
};

// Outlives its space: the table has no reference to it.
struct SpaceMemoryRecord {
    std::string spaceID{};
    std::string body{};
    Timestamp updatedAt{};
    std::optional<std::string> tags{};
    std::optional<std::string> tone{};

    static constexpr std::string_view tableName = "assist_space_memory";
    enum class CodingKeys { spaceID, body, updatedAt, tags, tone };
    static constexpr std::array primaryKey{CodingKeys::spaceID};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static SpaceMemoryRecord fromRow(const Row& row);

    bool operator==(const SpaceMemoryRecord&) const = default;
};

template <>
struct RawNames<ThreadMemoryRecord::CodingKeys> {
    using K = ThreadMemoryRecord::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"}, {K::threadID, "thread_id"}, {K::body, "body"},
        {K::updatedAt, "updated_at"}, {K::tags, "tags"},          {K::tone, "tone"},
    };
};

template <>
struct RawNames<WorkspaceMemoryRecord::CodingKeys> {
    using K = WorkspaceMemoryRecord::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"}, {K::body, "body"}, {K::updatedAt, "updated_at"},
        {K::tags, "tags"},            {K::tone, "tone"},
    };
};

template <>
struct RawNames<SpaceMemoryRecord::CodingKeys> {
    using K = SpaceMemoryRecord::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::spaceID, "space_id"}, {K::body, "body"}, {K::updatedAt, "updated_at"}, {K::tags, "tags"}, {K::tone, "tone"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::ThreadMemoryRecord> {
    std::size_t operator()(const velmo::ThreadMemoryRecord& record) const noexcept;
};
template <>
struct std::hash<velmo::WorkspaceMemoryRecord> {
    std::size_t operator()(const velmo::WorkspaceMemoryRecord& record) const noexcept;
};
template <>
struct std::hash<velmo::SpaceMemoryRecord> {
    std::size_t operator()(const velmo::SpaceMemoryRecord& record) const noexcept;
};
