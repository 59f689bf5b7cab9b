#pragma once
// One line of the labels screen per user label of an account: how much mail it holds, how much
// of its recent mail Gmail keeps out of the inbox, its inbox stack, the proposed stack, whether a
// space follows it, its newest mail and its place in the user's label order.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/store/stack.hpp"
#include "core/store/timestamp.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

class Connection;
class Store;
struct SystemLabels;
template <class T>
class AsyncStream;

struct LabelOverview {
    std::string accountID{};
    std::string labelID{};
    std::string name{};  // as Gmail gives it, "/" nesting included
    std::int64_t threadCount = 0;
    std::int64_t recentCount = 0;  // threads whose newest mail lies within the recent window
    std::int64_t recentWithoutInbox = 0;  // of those, threads without Gmail's inbox label
    std::optional<Stack> inboxStack{};  // none: no inbox label
    std::optional<Stack> proposedStack{};
    bool hasSpace = false;  // some space has a label rule whose value is exactly this name
    std::optional<Timestamp> lastActivity{};
    std::optional<std::int64_t> position{};  // in the user's label order; none: unplaced

    [[nodiscard]] std::string id() const { return accountID + "/" + labelID; }
    [[nodiscard]] bool isInbox() const noexcept { return inboxStack.has_value(); }

    // The account's user labels without a role, most threads first, equal counts by name in the
    // listing order of names. Recent means at most LabelProposal::recentWindow before `now`; the
    // inbox label is the `inbox` of `labels`. Runs in the caller's transaction.
    [[nodiscard]] static std::vector<LabelOverview> fetchAll(Connection& db, std::string_view accountID,
                                                             const SystemLabels& labels, Timestamp now);

    bool operator==(const LabelOverview&) const = default;
};

// fetchAll in one read transaction of the store.
[[nodiscard]] asio::awaitable<std::vector<LabelOverview>> labelOverviews(Store& store, std::string accountID,
                                                                         SystemLabels labels, Timestamp now);
// The lines now and after every change to labels, threads, inbox labels, spaces, their rules or
// the label order that alters them, each fetch at the clock's time; ends with the store's error.
[[nodiscard]] AsyncStream<std::vector<LabelOverview>> observeLabelOverviews(const Store& store, std::string accountID,
                                                                            SystemLabels labels, Clock now);

}  // namespace velmo

template <>
struct std::hash<velmo::LabelOverview> {
    std::size_t operator()(const velmo::LabelOverview& overview) const noexcept;
};
