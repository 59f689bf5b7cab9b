#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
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

// A read receipt queued for one received message: at most one per message of an account. The row
// stays after the receipt went out, so the message never asks again.
struct ReadReceiptRecord {
    std::string accountID{};
    std::string messageID{};              // the Gmail id of the message the receipt answers
    std::optional<std::string> actionID{};  // the pending_action row that carries the receipt
    Timestamp sentAt{};                   // when the receipt was queued, not when it was delivered

    static constexpr std::string_view tableName = "read_receipt";
    enum class CodingKeys { accountID, messageID, actionID, sentAt };
    static constexpr std::array primaryKey{CodingKeys::accountID, CodingKeys::messageID};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static ReadReceiptRecord fromRow(const Row& row);

    // Each runs in the caller's transaction and throws the database's and the decoding's errors.
    [[nodiscard]] static std::optional<ReadReceiptRecord> find(Connection& db, std::string_view accountID,
                                                               std::string_view messageID);
    // Which of the account's messages already have a receipt row.
    [[nodiscard]] static std::set<std::string> answered(Connection& db, std::string_view accountID,
                                                        const std::vector<std::string>& messageIDs);
    // Removes the rows of the receipt carried by that action; needs a write.
    static void deleteForAction(Connection& db, std::string_view actionID);

    bool operator==(const ReadReceiptRecord&) const = default;
};

template <>
struct RawNames<ReadReceiptRecord::CodingKeys> {
    using K = ReadReceiptRecord::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"},
        {K::messageID, "message_id"},
        {K::actionID, "action_id"},
        {K::sentAt, "sent_at"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::ReadReceiptRecord> {
    std::size_t operator()(const velmo::ReadReceiptRecord& record) const noexcept;
};
