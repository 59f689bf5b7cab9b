#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/record_row.hpp"
#include "core/store/timestamp.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class Row;

// A snoozed thread: when it comes back to the inbox and which labels it gets back then. At most one
// per thread; the row goes with its account.
struct SnoozeRecord {
    std::string accountID{};
    std::string threadID{};
    Timestamp wakeAt{};
    // Stored as the JSON text of a list; NULL (absent) for rows written before the column existed.
    // An empty list stays an empty list.
    std::optional<std::vector<std::string>> restoreLabelIDs{};

    static constexpr std::string_view tableName = "snooze";
    enum class CodingKeys { accountID, threadID, wakeAt, restoreLabelIDs };
    static constexpr std::array primaryKey{CodingKeys::accountID, CodingKeys::threadID};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static SnoozeRecord fromRow(const Row& row);

    // Each runs in the caller's transaction and throws the database's and the decoding's errors.
    // IDs compare exactly, letter case included.
    [[nodiscard]] static std::optional<SnoozeRecord> fetch(Connection& db, std::string_view accountID,
                                                           std::string_view threadID);
    // Every account's snoozes that wake at `at` or earlier, earliest first.
    [[nodiscard]] static std::vector<SnoozeRecord> due(Connection& db, Timestamp at);
    // The earliest wake time of any account, which may lie in the past; absent when nothing is snoozed.
    [[nodiscard]] static std::optional<Timestamp> nextWakeAt(Connection& db);

    bool operator==(const SnoozeRecord&) const = default;
};

template <>
struct RawNames<SnoozeRecord::CodingKeys> {
    using K = SnoozeRecord::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"},
        {K::threadID, "thread_id"},
        {K::wakeAt, "wake_at"},
        {K::restoreLabelIDs, "restore_label_ids"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::SnoozeRecord> {
    std::size_t operator()(const velmo::SnoozeRecord& record) const noexcept;
};
