// What an action's answer shows, and the failure tray's rows. The undo notices and the triage
// failures fill these in; until then an answer shows nothing and the failure tray has no rows.
#include "ui/inbox/inbox_model.hpp"

namespace velmo {

void InboxModel::showUndoNotice(const ThreadActionReceipt&) {}

void InboxModel::showActionNotice(const std::string&) {}

std::vector<TriageOption> InboxModel::failureTrayOptions() const { return {}; }

void InboxModel::chooseFailureOption(const std::string&) {}

std::optional<std::string> InboxModel::failureTitle() const { return std::nullopt; }

}  // namespace velmo
