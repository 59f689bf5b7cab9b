/*
 * Ends a search in one of two ways. dismissSearch goes back to the origin: it sets the old query
 * at once and leaves the origin in searchReturn, which restoreSearchReturn uses up when the
 * origin's list is there. closeSearch serves a move elsewhere, gives back only folds and filters,
 * and drops a waiting return. The scroll offset waits separately in pendingScrollRestore until
 * takeScrollRestore hands it out.
 */
#include <algorithm>
#include <cstddef>
#include <utility>
#include <variant>

#include "ui/inbox/inbox_search.hpp"
#include "ui/inbox/inbox_trays.hpp"
#include "ui/search/search_wording.hpp"
#include "ui/triage/triage_model.hpp"

namespace velmo {
namespace {

// A saved thread is looked for this far above and below its old row, not in the whole list.
constexpr int kSearchReturnReach = 64;
// The list counts as at its top up to this offset.
constexpr double kSearchReturnTopSlack = 0.5;

}  // namespace

void InboxSearch::endSession() {
    if (searchSenderTask) searchSenderTask->cancel();
    searchSenderTask.reset();
    session.set(std::nullopt);
    searchSenders.set({});
}

void InboxSearch::dismissSearch() {
    if (!session.get()) return;
    // Copied because endSession clears the session that holds it.
    SearchSession::Origin origin = session.get()->origin;
    fields_.trays.closeTray();
    endSession();
    fields_.collapsed.set(origin.collapsed);
    fields_.query.set(origin.query);

    // The search's rows go right away, so they never stand under the origin's query; the selection
    // and the triage rows below are positions in that old layout and go with them.
    fields_.sections.set({});
    host_.rebuildLayout();
    fields_.selectedRow.set(std::nullopt);
    fields_.triageModel.extendedRows.set({});
    fields_.triageModel.selectionAnchor.reset();
    fields_.triageModel.pendingChange.reset();
    // The open thread does not depend on any row, so it need not wait for the list.
    fields_.openThread.set(origin.openThread);

    // The selection comes back once the origin's list has arrived (`restoreSearchReturn`).
    fields_.pendingScrollRestore.set(origin.scrollOffset);
    fields_.isListAtTop.set(origin.scrollOffset <= kSearchReturnTopSlack);
    // The list the user goes back to is not read out over "Search closed": they knew it before.
    fields_.announcedQuery.set(origin.query);
    // Moved only after the last read of origin, and before observation starts, so that the
    // arriving list finds the return waiting.
    searchReturn.set(std::move(origin));
    if (fields_.hasStarted.get()) host_.startListObservation();
    if (fields_.announce) fields_.announce(std::string(SearchWording::closed));
}

bool InboxSearch::closeSearch() {
    if (!session.get()) {
        // Even without an open search a waiting return is dropped, so a list that arrives later
        // cannot move the selection.
        searchReturn.set(std::nullopt);
        fields_.pendingScrollRestore.set(std::nullopt);
        return false;
    }
    SearchSession::Origin origin = session.get()->origin;
    endSession();
    searchReturn.set(std::nullopt);
    fields_.pendingScrollRestore.set(std::nullopt);
    fields_.collapsed.set(std::move(origin.collapsed));
    // Starts from the current query, so what was changed in it besides the search and the filters
    // is kept.
    ThreadQuery ended = fields_.query.get();
    ended.search.reset();
    ended.filters = origin.query.filters;
    fields_.query.set(std::move(ended));
    fields_.sections.set({});
    host_.rebuildLayout();
    return true;
}

void InboxSearch::restoreSearchReturn() {
    if (session.get() || !searchReturn.get() || fields_.query.get() != searchReturn.get()->query) return;
    const SearchSession::Origin origin = *searchReturn.get();
    // Cleared before the work, so the selection is restored once and later lists leave it alone.
    searchReturn.set(std::nullopt);
    const auto& layout = fields_.layout.get();
    // An empty list has nothing to scroll, and a kept offset would leave isRestoringList true.
    if (layout.count() == 0) fields_.pendingScrollRestore.set(std::nullopt);

    // The saved row is only a hint, since mail may have arrived above it; threads are matched by
    // ID, and headers below by section ID.
    const auto found = origin.selectedThread ? row(origin.selectedThread.value(), origin.selectedRow) : std::nullopt;
    if (found) {
        fields_.selectedRow.set(*found);
    } else if (origin.selectedHeader) {
        const auto& sections = layout.sections();
        const auto section = std::find_if(sections.begin(), sections.end(), [&origin](const ThreadSection& listed) {
            return listed.id == *origin.selectedHeader;
        });
        if (section != sections.end()) {
            fields_.selectedRow.set(layout.rowOfHeader(static_cast<int>(section - sections.begin())));
        }
    }
    const auto selected = fields_.selectedRow.get();
    fields_.triageModel.selectionAnchor = selected;

    if (origin.extendedThreads.size() > 1) {
        ThreadListLayout::RowSet rows;
        for (const auto& thread : origin.extendedThreads) {
            const auto at = row(thread, origin.selectedRow);
            if (!at) break;
            rows.insert(*at);
        }
        // All or nothing: a thread that is not found ends the loop early, the counts differ, and
        // no partial selection is set.
        if (rows.size() == origin.extendedThreads.size()) fields_.triageModel.extendedRows.set(std::move(rows));
    }

    if (origin.openThread) {
        auto shown = selected ? layout.thread(*selected) : std::nullopt;
        // Prefers the list's current copy of the open thread when the selected row shows it;
        // otherwise the saved one stays.
        fields_.openThread.set(shown && shown->id == origin.openThread->id ? std::move(shown) : origin.openThread);
    }
}

std::optional<ThreadListLayout::Row> InboxSearch::row(const ThreadID& id, std::optional<ThreadListLayout::Row> near) const {
    const auto& layout = fields_.layout.get();
    const auto count = layout.count();
    if (count == 0) return std::nullopt;
    const auto shows = [&layout, &id](ThreadListLayout::Row at) {
        if (at < 0 || at >= layout.count() || !layout.isThreadRow(at)) return false;
        const auto thread = layout.thread(at);
        return thread && thread->id == id;
    };
    // A row past the end is pulled back: row 20 in a list of 12 starts at 11. From there the
    // search goes outward, one up, then one down, so a thread that moved 64 rows is found and one
    // that moved 65 is not.
    const ThreadListLayout::Row start = near && *near >= 1 ? std::min(*near, count - 1) : 0;
    if (shows(start)) return start;
    for (int distance = 1; distance <= kSearchReturnReach; ++distance) {
        if (shows(start - distance)) return start - distance;
        if (shows(start + distance)) return start + distance;
    }
    return std::nullopt;
}

std::optional<double> InboxSearch::takeScrollRestore() {
    // While a search is open the offset stays stored instead of being spent on the search's list.
    if (session.get()) return std::nullopt;
    const std::optional<double> taken = fields_.pendingScrollRestore.get();
    fields_.pendingScrollRestore.set(std::nullopt);
    return taken;
}

bool InboxSearch::isRestoringList() const {
    return searchReturn.get().has_value() || fields_.pendingScrollRestore.get().has_value();
}

}  // namespace velmo
