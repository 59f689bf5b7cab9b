#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/action_kind.hpp"
#include "core/store/action_state.hpp"
#include "core/store/record_row.hpp"
#include "core/store/timestamp.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class Row;

// One entry of an account's queue of changes to carry to Gmail.
struct PendingAction {
    std::string id{};
    std::string accountID{};
    ActionKind kind = ActionKind::archive;
    std::optional<std::string> threadID{};  // absent when the action concerns no single thread
    // JSON text written and read unchanged: a send payload for "send", a label-action payload for
    // "label", a thread-action payload otherwise (see json_column.hpp).
    std::optional<std::string> payload{};
    Timestamp createdAt{};
    std::optional<Timestamp> notBefore{};
    std::int64_t attempts = 0;
    ActionState state = ActionState::queued;
    // With notBefore, a wait the user started (an undo time, a retry's back-off) that runs this
    // many milliseconds on the monotonic clock, whatever the wall clock does; absent, notBefore is
    // a time of day to wait for.
    std::optional<std::int64_t> waitMs{};

    static constexpr std::string_view tableName = "pending_action";
    enum class CodingKeys { id, accountID, kind, threadID, payload, createdAt, notBefore, attempts, state, waitMs };
    static constexpr std::array primaryKey{CodingKeys::id};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static PendingAction fromRow(const Row& row);

    // The account's queued and running actions, oldest first; with a thread id, only that thread's.
    [[nodiscard]] static std::vector<PendingAction> fetchOpen(Connection& db, std::string_view accountID,
                                                              const std::optional<std::string>& threadID = std::nullopt);
    // The account's actions carried to Gmail at `since` or later, oldest first.
    [[nodiscard]] static std::vector<PendingAction> fetchDoneSince(Connection& db, std::string_view accountID,
                                                                   Timestamp since);
    // Every account's sends that ended, sent ("done") or failed for good, oldest first (by creation,
    // then by insertion).
    [[nodiscard]] static std::vector<PendingAction> fetchFinishedSends(Connection& db);

    bool operator==(const PendingAction&) const = default;
};

template <>
struct RawNames<PendingAction::CodingKeys> {
    using K = PendingAction::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::id, "id"},
        {K::accountID, "account_id"},
        {K::kind, "kind"},
        {K::threadID, "thread_id"},
        {K::payload, "payload"},
        {K::createdAt, "created_at"},
        {K::notBefore, "not_before"},
        {K::attempts, "attempts"},
        {K::state, "state"},
        {K::waitMs, "wait_ms"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::PendingAction> {
    std::size_t operator()(const velmo::PendingAction& action) const noexcept;
};
