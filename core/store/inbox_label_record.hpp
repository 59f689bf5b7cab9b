#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/store/record_row.hpp"
#include "core/store/stack.hpp"
#include "core/store/timestamp.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class Row;
class Store;
template <class T>
class AsyncStream;

// A Gmail label (by id) that the user made an inbox label: its threads count as inbox mail and
// are steered to its stack. Without a row the label is an ordinary label.
struct InboxLabelRecord {
    std::string accountID{};
    std::string labelID{};
    Stack stack = Stack::mustSee;

    static constexpr std::string_view tableName = "inbox_label";
    enum class CodingKeys { accountID, labelID, stack };
    static constexpr std::array primaryKey{CodingKeys::accountID, CodingKeys::labelID};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static InboxLabelRecord fromRow(const Row& row);

    // The operations below run inside the caller's transaction (the changing one needs a write) and
    // throw the store's errors. This record is the one writer of `inbox_label`; re-stacking the
    // labels' threads after a change is the caller's (core/queries/restacking.hpp).

    // The account's inbox labels (InboxLabels::Stacks); a row whose stack text names no case is left out.
    [[nodiscard]] static std::map<std::string, Stack, std::less<>> stacks(Connection& db, std::string_view accountID);

    // Sets the label's stack, or makes it an ordinary label again (its row deleted) when there is none.
    static void setStack(Connection& db, std::string_view accountID, std::string_view labelID,
                         std::optional<Stack> stack);

    bool operator==(const InboxLabelRecord&) const = default;
};

// That the user has reviewed an account's labels, and when last.
struct LabelReviewRecord {
    std::string accountID{};
    Timestamp reviewedAt{};

    static constexpr std::string_view tableName = "label_review";
    enum class CodingKeys { accountID, reviewedAt };
    static constexpr std::array primaryKey{CodingKeys::accountID};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static LabelReviewRecord fromRow(const Row& row);

    static void markReviewed(Connection& db, std::string_view accountID, Timestamp at);
    // Accounts whose first inbox pass has finished, that have a user label without a role and have
    // never been reviewed; by address ascending.
    [[nodiscard]] static std::vector<std::string> accountsNeedingReview(Connection& db);

    bool operator==(const LabelReviewRecord&) const = default;
};

template <>
struct RawNames<InboxLabelRecord::CodingKeys> {
    using K = InboxLabelRecord::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"}, {K::labelID, "label_id"}, {K::stack, "stack"}};
};

template <>
struct RawNames<LabelReviewRecord::CodingKeys> {
    using K = LabelReviewRecord::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {{K::accountID, "account_id"},
                                                                {K::reviewedAt, "reviewed_at"}};
};

// Each in one transaction of the store.
[[nodiscard]] asio::awaitable<std::map<std::string, Stack, std::less<>>> inboxLabelStacks(Store& store,
                                                                                         std::string accountID);
[[nodiscard]] asio::awaitable<void> markLabelsReviewed(Store& store, std::string accountID, Timestamp at);
[[nodiscard]] asio::awaitable<std::vector<std::string>> accountsNeedingLabelReview(Store& store);
// The accounts needing a review now and after every change to accounts, labels or reviews that
// alters the list; ends with the store's error when a read fails.
[[nodiscard]] AsyncStream<std::vector<std::string>> observeAccountsNeedingLabelReview(const Store& store);

}  // namespace velmo

template <>
struct std::hash<velmo::InboxLabelRecord> {
    std::size_t operator()(const velmo::InboxLabelRecord& record) const noexcept;
};
template <>
struct std::hash<velmo::LabelReviewRecord> {
    std::size_t operator()(const velmo::LabelReviewRecord& record) const noexcept;
};
