// The rows of the snooze and add-to-space trays and what choosing one does, and the space
// editor's heading. Their own trays fill these in; until then the trays have no rows.
#include "ui/inbox/inbox_model.hpp"

namespace velmo {

std::vector<TriageOption> InboxModel::snoozeOptions() const { return {}; }

std::vector<TriageOption> InboxModel::spaceOptions() const { return {}; }

void InboxModel::chooseSnoozeOption(const TriageOption&) {}

void InboxModel::chooseSpaceOption(const TriageOption&) {}

std::optional<std::string> InboxModel::spaceEditorTitle() const { return std::nullopt; }

}  // namespace velmo
