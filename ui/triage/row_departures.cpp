// How triaged rows leave the list and undone ones come back: the pending change recorded before
// an action is settled by the first layout rebuild after it, and a rebuild that settles nothing
// finds the extended selection again by thread.
#include "ui/triage/triage_model.hpp"

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <utility>
#include <variant>

namespace velmo {
namespace {

// Threads found this far from their old index still count as the same selection.
constexpr ThreadSlice::Index kThreadSearchReach = 8;

}  // namespace

bool TriageModel::settlePendingChange(const ThreadListLayout& previous) {
    // Consumed by the first rebuild after it was recorded, whether or not that rebuild shows it.
    const auto pending = std::exchange(pendingChange, std::nullopt);
    if (!pending) return false;
    const ThreadListLayout& now = inbox_.layout.get();

    if (const auto* arrival = std::get_if<PendingListChange::Arrival>(&pending->kind)) {
        if (now.count() != previous.count() + static_cast<ThreadListLayout::Row>(arrival->rows.size())) return false;
        // Returning section and date headers come back with the threads but are not matched.
        std::vector<ThreadListLayout::Row> matched;
        for (const auto row : arrival->rows) {
            const auto thread = now.thread(row);
            if (thread && arrival->threads.contains(thread->id)) matched.push_back(row);
        }
        if (matched.size() != arrival->threads.size()) return false;
        listChange.set(ListChange{inbox_.layoutVersion.get(), {}, arrival->rows, arrival->reversing});
        inbox_.selectedRow.set(matched.empty() ? std::nullopt : std::optional<Row>(matched.front()));
        extendedRows.set(matched.size() >= 2 ? RowSet(matched.begin(), matched.end()) : RowSet{});
        selectionAnchor = inbox_.selectedRow.get();
        const auto selected = inbox_.selectedRow.get();
        if (inbox_.openThread.get()) inbox_.openThread.set(selected ? now.thread(*selected) : std::nullopt);
        return true;
    }

    const auto& departure = std::get<PendingListChange::Departure>(pending->kind);
    const auto openID = inbox_.openThread.get() ? std::optional<ThreadID>(inbox_.openThread.get()->id) : std::nullopt;
    std::unordered_set<ThreadID> departed;
    for (const auto row : departure.rows) {
        if (auto thread = previous.thread(row)) departed.insert(std::move(thread->id));
    }
    // The action left the rows in place, as marking read does.
    if (now.count() == previous.count()) {
        listChange.set(ListChange{inbox_.layoutVersion.get(), {}, {}, departure.action});
        refreshOpenThreadFromSelection();
        return true;
    }
    const RowSet removed = previous.rowsLeaving(departure.rows);
    if (departure.rows.empty() || now.count() != previous.count() - static_cast<ThreadListLayout::Row>(removed.size())) {
        return false;
    }
    listChange.set(ListChange{inbox_.layoutVersion.get(), removed, {}, departure.action});

    // The undo notice learns the rows it would bring back; one not shown yet takes them later.
    const auto& notice = undoNotice.get();
    if (noticeAwaitingDeparture && notice && notice->receipt.id == *noticeAwaitingDeparture) {
        undoNotice.edit([&removed](std::optional<UndoNotice>& shown) { shown->departedRows = removed; });
        noticeAwaitingDeparture.reset();
    } else {
        lastDeparture = removed;
    }

    // Where the first departed row's successor now stands.
    const Row first = *departure.rows.begin();
    const auto before = static_cast<Row>(std::distance(removed.begin(), removed.lower_bound(first)));
    inbox_.selectedRow.set(now.nearestThreadRow(first - before));
    extendedRows.set({});
    selectionAnchor = inbox_.selectedRow.get();

    if (pending->movesOpenThread && openID && departed.contains(*openID)) {
        inbox_.openThread.set(inbox_.selectedRow.get() ? now.thread(*inbox_.selectedRow.get()) : std::nullopt);
    } else {
        refreshOpenThreadFromSelection();
    }
    return true;
}

std::vector<TriageModel::SelectedThread> TriageModel::extendedSelection(const ThreadListLayout& in) const {
    std::vector<SelectedThread> threads;
    for (const auto row : extendedRows.get()) {
        if (row < 0 || row >= in.count()) continue;
        const auto item = in.item(row);
        const auto* thread = std::get_if<ThreadListLayout::Item::Thread>(&item.value);
        if (thread == nullptr) continue;
        threads.push_back({thread->section, thread->index, in.thread(row)->id});
    }
    return threads;
}

void TriageModel::refreshOpenThreadFromSelection() {
    const auto& open = inbox_.openThread.get();
    const auto& row = inbox_.selectedRow.get();
    if (!open || !row) return;
    auto shown = inbox_.layout->thread(*row);
    if (shown && shown->id == open->id) inbox_.openThread.set(std::move(shown));
}

std::optional<ThreadSlice::Index> TriageModel::indexOfThread(const ThreadID& id, int section,
                                                             ThreadSlice::Index near) const {
    const auto& laidOut = inbox_.layout->sections();
    if (section < 0 || static_cast<std::size_t>(section) >= laidOut.size()) return std::nullopt;
    const ThreadSlice& threads = laidOut[static_cast<std::size_t>(section)].threads;
    const auto holds = [&](ThreadSlice::Index index) {
        return index >= 0 && index < threads.count() && threads[index].id == id;
    };
    if (holds(near)) return near;
    const auto last = std::min(near + kThreadSearchReach, threads.count() - 1);
    for (auto index = std::max<ThreadSlice::Index>(near - kThreadSearchReach, 0); index <= last; ++index) {
        if (index != near && holds(index)) return index;
    }
    return std::nullopt;
}

void TriageModel::restoreExtendedRows(const std::vector<SelectedThread>& threads) {
    RowSet rows;
    for (const auto& selected : threads) {
        const auto index = indexOfThread(selected.id, selected.section, selected.index);
        if (!index) continue;
        // A thread of a folded section shows in no row.
        if (const auto row = inbox_.layout->rowOfThread(*index, selected.section)) rows.insert(*row);
    }
    extendedRows.set(rows.size() >= 2 ? std::move(rows) : RowSet{});
}

}  // namespace velmo
