#include "core/actions/label_action_planner.hpp"

#include <optional>
#include <type_traits>
#include <variant>

#include "core/actions/label_action_payload.hpp"
#include "core/store/pending_action.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo::LabelActionPlanner {
namespace {

// rowid breaks ties between actions queued in the same millisecond.
constexpr std::string_view kOpenLabelActions = R"sql(
SELECT * FROM pending_action
WHERE account_id = :accountID AND kind = 'label' AND state IN ('queued', 'running')
ORDER BY created_at, rowid
)sql";

}  // namespace

PendingOverrides pendingLabelOverrides(Connection& db, std::string_view accountID) {
    PendingOverrides overrides;
    db.forEachRow(kOpenLabelActions, {{":accountID", accountID}}, [&](const Row& row) {
        const std::optional<LabelActionPayload> payload = PendingAction::fromRow(row).labelPayload();
        if (!payload) return;
        std::visit(
            [&](const auto& change) {
                using Case = std::decay_t<decltype(change)>;
                if constexpr (std::is_same_v<Case, LabelChange::Rename>) {
                    overrides.renames.insert_or_assign(change.labelID, change.name);
                } else if constexpr (std::is_same_v<Case, LabelChange::Delete>) {
                    overrides.deletions.insert(change.labelID);
                }
            },
            payload->change.value);
    });
    return overrides;
}

}  // namespace velmo::LabelActionPlanner
