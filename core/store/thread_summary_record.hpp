#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/store/on_device_signals.hpp"
#include "core/store/record_row.hpp"
#include "core/store/timestamp.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class Row;

// What the on-device summariser said about a thread's newest message: a short summary and three
// yes/no answers. It counts only while that message is still the thread's newest.
struct ThreadSummaryRecord {
    std::string accountID{};
    std::string threadID{};
    std::string messageID{};  // the message the summary and answers were made for
    std::optional<std::string> summary{};
    std::optional<bool> asksForAction{};
    std::optional<bool> isReceipt{};
    std::optional<bool> isFromPerson{};
    Timestamp createdAt{};

    // Without answers all three are absent.
    [[nodiscard]] static ThreadSummaryRecord made(std::string accountID, std::string threadID, std::string messageID,
                                                  std::optional<std::string> summary,
                                                  const std::optional<OnDeviceSignals>& answers, Timestamp createdAt);

    // The answers when all three are present.
    [[nodiscard]] std::optional<OnDeviceSignals> signals() const noexcept;

    // Every account's rows, inside the caller's write.
    static void deleteAll(Connection& db);

    static constexpr std::string_view tableName = "thread_summary";
    enum class CodingKeys { accountID, threadID, messageID, summary, asksForAction, isReceipt, isFromPerson, createdAt };
    static constexpr std::array primaryKey{CodingKeys::accountID, CodingKeys::threadID};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static ThreadSummaryRecord fromRow(const Row& row);

    bool operator==(const ThreadSummaryRecord&) const = default;
};

template <>
struct RawNames<ThreadSummaryRecord::CodingKeys> {
    using K = ThreadSummaryRecord::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"},     {K::threadID, "thread_id"},       {K::messageID, "message_id"},
        {K::summary, "summary"},          {K::asksForAction, "asks_action"}, {K::isReceipt, "is_receipt"},
        {K::isFromPerson, "from_person"}, {K::createdAt, "created_at"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::ThreadSummaryRecord> {
    std::size_t operator()(const velmo::ThreadSummaryRecord& record) const noexcept;
};
