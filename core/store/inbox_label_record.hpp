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

#include "core/rules/inbox_labels.hpp"
#include "core/store/record_row.hpp"
#include "core/store/stack.hpp"
#include "core/store/timestamp.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class Row;
class Store;
struct SystemLabels;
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

    // The operations below run inside the caller's transaction (the changing ones need a write) and
    // throw the store's errors, so rows, in-inbox values and stacks change together or not at all.

    // The account's inbox labels; a row whose stack text names no case is left out.
    [[nodiscard]] static InboxLabels::Stacks stacks(Connection& db, std::string_view accountID);

    // Sets each label's stack, or makes it an ordinary label again where the change is none, then
    // re-stacks the threads of every label named. An empty map does nothing.
    static void setStacks(Connection& db, std::string_view accountID,
                          const std::map<std::string, std::optional<Stack>>& changes, const SystemLabels& labels);

    // Decides again whether each thread carrying one of the labels is in the inbox (unless a
    // pending action owns that state) and which stack it belongs in.
    static void restack(Connection& db, std::string_view accountID, const std::set<std::string>& labelIDs,
                        const SystemLabels& labels);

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
[[nodiscard]] asio::awaitable<InboxLabels::Stacks> inboxLabelStacks(Store& store, std::string accountID);
[[nodiscard]] asio::awaitable<void> setInboxStack(Store& store, std::optional<Stack> stack, std::string labelID,
                                                  std::string accountID, SystemLabels labels);
[[nodiscard]] asio::awaitable<void> setInboxStacks(Store& store, std::map<std::string, std::optional<Stack>> changes,
                                                   std::string accountID, SystemLabels labels);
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
