// The multi-row selection that triage acts on: grown by shift and ctrl, by the keyboard's extend
// command and by a tray opened for particular rows; and what a drag from a row carries.
#include <utility>
#include <variant>

#include "ui/inbox/inbox_model.hpp"

namespace velmo {
void InboxModel::extendSelection(bool forward) {
    const auto selected = selectedRow.get();
    if (tray.get() || !selected || !layout->isThreadRow(*selected)) {
        perform(forward ? InboxCommand::selectNext : InboxCommand::selectPrevious);
        return;
    }
    // The next thread row that way, past any header between.
    Row next = *selected;
    do {
        next += forward ? 1 : -1;
        if (next < 0 || next >= layout->count()) return;
    } while (!layout->isThreadRow(next));
    const Row anchor = selectionAnchor.value_or(*selected);
    selectionAnchor = anchor;
    extendedRows.set(layout->threadRowsBetween(anchor, next));
    selectedRow.set(next);
}

void InboxModel::selectRow(Row row, bool extending, bool toggling) {
    if (!layout->isThreadRow(row)) return;
    if (extending) {
        const auto anchor = selectionAnchor ? selectionAnchor : selectedRow.get();
        if (anchor && layout->isThreadRow(*anchor)) {
            selectionAnchor = *anchor;
            extendedRows.set(layout->threadRowsBetween(*anchor, row));
            selectedRow.set(row);
            return;
        }
    }
    if (toggling) {
        RowSet rows = triageRows();
        if (rows.contains(row) && rows.size() > 1) {
            rows.erase(row);
            const Row highest = *rows.rbegin();
            extendedRows.set(std::move(rows));
            if (selectedRow.get() == row) selectedRow.set(highest);
        } else {
            // The only selected row stays: ctrl-click never leaves the selection empty.
            rows.insert(row);
            extendedRows.set(std::move(rows));
            selectedRow.set(row);
        }
        selectionAnchor = row;
        return;
    }
    selectRow(row, false);
}

void InboxModel::openTray(const Tray& opened, const RowSet& rows, Rect origin) {
    if (rows.empty() || !actions) return;
    if (rows != triageRows()) {
        extendedRows.set(rows.size() >= 2 ? rows : RowSet{});
        const auto selected = selectedRow.get();
        if (!selected || !rows.contains(*selected)) selectedRow.set(*rows.begin());
        selectionAnchor = selectedRow.get();
    }
    openTray(opened);
    trayOrigin.set(origin);
}

std::vector<ThreadID> InboxModel::dragThreadIDs(Row row) const {
    const auto selected = selectedRow.get();
    const bool carriesSelection =
        extendedRows->contains(row) || (selected && *selected == row && triageRows().size() >= 2);
    std::vector<ThreadID> ids;
    if (!carriesSelection) {
        if (auto thread = layout->thread(row)) ids.push_back(std::move(thread->id));
        return ids;
    }
    for (auto& thread : triageThreads()) ids.push_back(std::move(thread.id));
    return ids;
}

}  // namespace velmo
