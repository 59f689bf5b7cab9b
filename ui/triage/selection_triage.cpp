// Which rows triage acts on, and the triage entry points of the inbox commands. Acting on the
// threads and growing a multi-row selection are not here yet: `triage`, `archiveSection` and the
// growth of `extendSelection` do nothing so far.
#include <utility>
#include <variant>

#include "ui/inbox/inbox_model.hpp"

namespace velmo {

InboxModel::RowSet InboxModel::triageRows() const {
    RowSet rows = extendedRows.get();
    if (const auto row = selectedRow.get(); row && layout->thread(*row)) rows.insert(*row);
    return rows;
}

bool InboxModel::canTriage() const { return actions && (openThread.get() || !triageRows().empty()); }

bool InboxModel::triageHasUnread() const {
    if (const auto& open = openThread.get()) return open->isUnread;
    for (const auto row : triageRows()) {
        if (const auto thread = layout->thread(row); thread && thread->isUnread) return true;
    }
    return false;
}

std::optional<int> InboxModel::selectedHeaderSection() const {
    const auto row = selectedRow.get();
    if (!extendedRows->empty() || !row || *row < 0 || *row >= layout->count()) return std::nullopt;
    const auto* header = std::get_if<ThreadListLayout::Run::SectionHeader>(&layout->run(*row).kind);
    if (!header) return std::nullopt;
    return header->section;
}

void InboxModel::triage(const ThreadAction&) {}

void InboxModel::archiveSection(int) {}

void InboxModel::extendSelection(bool forward) {
    if (tray.get() || !selectedRow.get()) {
        perform(forward ? InboxCommand::selectNext : InboxCommand::selectPrevious);
        return;
    }
}

}  // namespace velmo
