// The reading pane as the list drives it: opening rows, expanding the pane to fill the window,
// and the toolbar's actions.
#include <utility>
#include <variant>

#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

// An outgoing hit needs both a search match and an outgoing ID in it. `openRow` sends such a row
// elsewhere, so it never becomes the open thread that way.
bool isOutgoingHit(const ThreadSummary& thread) { return thread.match && thread.match->outgoingID; }

}  // namespace

// A row without a thread does nothing. During a search, opening any thread row records the text in
// the recent searches, even for an outgoing hit, which leaves `openThread` as it was.
void InboxModel::openRow(Row row) {
    auto thread = layout->thread(row);
    if (!thread) return;
    if (const auto& running = search.session.get()) {
        const std::string text = running->text;
        search.editRecentSearchStore([&text](RecentSearches& store) { store.record(text); });
    }
    if (isOutgoingHit(*thread)) {
        if (onOpenOutgoing) onOpenOutgoing(*thread->match->outgoingID);
        return;
    }
    openThread.set(std::move(*thread));
}

// A row that cannot be selected still cancels a pending reveal, but leaves the selection, the
// anchor and the open thread alone.
void InboxModel::selectRow(Row row, bool open) {
    pendingReveal.set(std::nullopt);
    if (!layout->isSelectable(row)) return;
    triageModel.extendedRows.set({});
    triageModel.selectionAnchor = row;
    selectedRow.set(row);
    if (search.session.get() && search.session.get()->keyboardInField) {
        // Selecting a row takes the keyboard out of the search field; the session is stored again
        // only when that flag was set.
        SearchSession moved = *search.session.get();
        moved.keyboardInField = false;
        search.session.set(std::move(moved));
    }
    if (open) openRow(row);
}

void InboxModel::openExpanded(Row row) {
    selectRow(row, true);
    const auto& open = openThread.get();
    if (!open) return;
    const auto shown = layout->thread(row);
    // `selectRow` may open nothing new, as for an outgoing hit, while an earlier thread stays in
    // `openThread`. Comparing the IDs keeps that earlier thread from being expanded.
    if (shown && shown->id == open->id && !isReadingExpanded.get()) isReadingExpanded.set(true);
}

void InboxModel::toggleExpandedReading() {
    if (trays.tray.get()) return;
    if (isReadingExpanded.get()) {
        isReadingExpanded.set(false);
        return;
    }
    // With nothing open, the selected row is opened first. An outgoing hit leaves `openThread`
    // empty, hence the second check before expanding.
    if (!openThread.get() && selectedRow.get() && selectedRowThread()) openRow(*selectedRow.get());
    if (openThread.get()) isReadingExpanded.set(true);
}

void InboxModel::performPaneAction(ThreadPaneAction action) {
    switch (action) {
        case ThreadPaneAction::previous:
            perform(InboxCommand::selectPrevious);
            return;
        case ThreadPaneAction::next:
            perform(InboxCommand::selectNext);
            return;
        case ThreadPaneAction::expand: toggleExpandedReading(); return;
        default: threadPane->perform(action, std::nullopt); return;
    }
}

// Answers without opening anything: a selected row counts only if `openRow` would put it into
// `openThread`.
bool InboxModel::canExpandReading() const {
    if (openThread.get()) return true;
    const auto selected = selectedRowThread();
    return selected && !isOutgoingHit(*selected);
}

std::optional<ThreadSummary> InboxModel::selectedRowThread() const {
    if (!selectedRow.get()) return std::nullopt;
    return layout->thread(*selectedRow.get());
}

// Runs after every store of `openThread`: the pane hears of the thread once per frame with the
// thread open at that frame, a newly opened thread is marked read, and a closed one ends the
// expansion.
void InboxModel::openThreadDidStore(const std::optional<ThreadSummary>& old) {
    if (!afterFrame) {
        threadPane->open(openThread.get());
    } else if (!isPaneScheduled) {
        // Stores made before the frame share one callback: opening A and then B schedules once,
        // and the pane gets only B.
        isPaneScheduled = true;
        const std::weak_ptr<InboxModel> weak = weak_from_this();
        afterFrame([weak] {
            auto model = weak.lock();
            if (!model) return;
            model->isPaneScheduled = false;
            model->threadPane->open(model->openThread.get());
        });
    }
    const auto& now = openThread.get();
    // Storing the same thread again with changed contents keeps its ID, so it is not marked read a
    // second time.
    if (now && (!old || old->id != now->id)) triageModel.markOpenedThreadRead(*now);
    if (!now && isReadingExpanded.get()) isReadingExpanded.set(false);
}

}  // namespace velmo
