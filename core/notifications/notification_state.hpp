#pragma once
#include <cstddef>
#include <functional>

#include <nlohmann/json_fwd.hpp>

#include "core/notifications/notification_ledger.hpp"
#include "core/notifications/notification_permission.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// What the notification engine keeps between runs. The initial state has an empty ledger and a
// permission not asked for; a state made from a permission alone starts with the empty ledger.
struct NotificationState {
    NotificationLedger ledger{};
    NotificationPermission permission{};

    bool operator==(const NotificationState&) const = default;
};

// {"ledger": the ledger's JSON, "permission": the permission's}. Reading needs both and fails as a
// whole when either fails, so a stored answer is never kept beside a lost ledger or the reverse.
void to_json(nlohmann::json& json, const NotificationState& state);
void from_json(const nlohmann::json& json, NotificationState& state);

}  // namespace velmo

template <>
struct std::hash<velmo::NotificationState> {
    std::size_t operator()(const velmo::NotificationState& state) const noexcept {
        return velmo::hashFields(state.ledger, state.permission);
    }
};
