// The list's rows laid out again from the sections of the latest snapshot.
#include <utility>

#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

// A finished plain list names its end only once it is long enough to scroll.
constexpr ThreadSlice::Index kEndFooterThreshold = 12;

std::optional<ThreadListLayout::Footer> plainFooter(const std::optional<ListPhase>& phase, ThreadSlice::Index total) {
    if (!phase) return std::nullopt;
    const auto* ready = std::get_if<ListPhase::Ready>(&phase->value);
    if (!ready) return std::nullopt;
    if (ready->loadingMore) return ThreadListLayout::Footer::loadingMore();
    if (total >= kEndFooterThreshold) return ThreadListLayout::Footer::end();
    return std::nullopt;
}

}  // namespace

// The selection does not survive a new layout here: it is cleared.
void InboxModel::rebuildLayout() {
    const auto now = clock();
    time.set(RowTimeFormatter(now, calendar, locale));
    ThreadSlice::Index total = 0;
    for (const auto& section : sections.get()) total += section.threads.count();
    std::optional<ThreadListLayout::Footer> footer;
    if (!search.get()) footer = plainFooter(phase.get(), total);
    const auto& shown = sections.get();
    if (shown.empty() || (shown.size() >= 2 && collapsed->count(shown.back().id) > 0)) footer.reset();
    layout.set(ThreadListLayout(shown, collapsed.get(), std::move(footer), now, calendar));
    layoutVersion.set(layoutVersion.get() + 1);
    ++rebuildCount;
    listChange.set(std::nullopt);
    selectedRow.set(std::nullopt);
    extendedRows.set({});
    selectionAnchor.reset();
}

}  // namespace velmo
