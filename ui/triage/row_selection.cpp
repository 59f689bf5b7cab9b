// The multi-row selection that triage acts on: grown by shift and ctrl, by the keyboard's extend
// command and by a tray opened for particular rows; and what a drag from a row carries.
#include <utility>
#include <variant>

#include "ui/triage/triage_model.hpp"

namespace velmo {
void TriageModel::extendSelection(bool forward) {
    const auto selected = inbox_.selectedRow.get();
    if (inbox_.tray.get() || !selected || !inbox_.layout->isThreadRow(*selected)) {
        host_.perform(forward ? InboxCommand::selectNext : InboxCommand::selectPrevious);
        return;
    }
    // The next thread row that way, past any header between.
    Row next = *selected;
    do {
        next += forward ? 1 : -1;
        if (next < 0 || next >= inbox_.layout->count()) return;
    } while (!inbox_.layout->isThreadRow(next));
    const Row anchor = selectionAnchor.value_or(*selected);
    selectionAnchor = anchor;
    extendedRows.set(inbox_.layout->threadRowsBetween(anchor, next));
    inbox_.selectedRow.set(next);
}

void TriageModel::selectRow(Row row, bool extending, bool toggling) {
    if (!inbox_.layout->isThreadRow(row)) return;
    if (extending) {
        const auto anchor = selectionAnchor ? selectionAnchor : inbox_.selectedRow.get();
        if (anchor && inbox_.layout->isThreadRow(*anchor)) {
            selectionAnchor = *anchor;
            extendedRows.set(inbox_.layout->threadRowsBetween(*anchor, row));
            inbox_.selectedRow.set(row);
            return;
        }
    }
    if (toggling) {
        RowSet rows = triageRows();
        if (rows.contains(row) && rows.size() > 1) {
            rows.erase(row);
            const Row highest = *rows.rbegin();
            extendedRows.set(std::move(rows));
            if (inbox_.selectedRow.get() == row) inbox_.selectedRow.set(highest);
        } else {
            // The only selected row stays: ctrl-click never leaves the selection empty.
            rows.insert(row);
            extendedRows.set(std::move(rows));
            inbox_.selectedRow.set(row);
        }
        selectionAnchor = row;
        return;
    }
    host_.selectRow(row, false);
}

void TriageModel::openTray(const InboxTray& opened, const RowSet& rows, Rect origin) {
    if (rows.empty() || !actions) return;
    if (rows != triageRows()) {
        extendedRows.set(rows.size() >= 2 ? rows : RowSet{});
        const auto selected = inbox_.selectedRow.get();
        if (!selected || !rows.contains(*selected)) inbox_.selectedRow.set(*rows.begin());
        selectionAnchor = inbox_.selectedRow.get();
    }
    host_.openTray(opened);
    inbox_.trayOrigin.set(origin);
}

std::vector<ThreadID> TriageModel::dragThreadIDs(Row row) const {
    const auto selected = inbox_.selectedRow.get();
    const bool carriesSelection =
        extendedRows->contains(row) || (selected && *selected == row && triageRows().size() >= 2);
    std::vector<ThreadID> ids;
    if (!carriesSelection) {
        if (auto thread = inbox_.layout->thread(row)) ids.push_back(std::move(thread->id));
        return ids;
    }
    for (auto& thread : triageThreads()) ids.push_back(std::move(thread.id));
    return ids;
}

}  // namespace velmo
