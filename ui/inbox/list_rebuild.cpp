#include "ui/inbox/inbox_model.hpp"

#include <optional>
#include <variant>
#include <vector>

namespace velmo {
namespace {

// What was selected before a rebuild, in terms that survive it.
struct HeaderSelected {
    int section = 0;
};
struct ThreadSelected {
    int section = 0;
    ThreadSlice::Index index = 0;
    std::optional<ThreadID> id;
};
struct OtherRowSelected {};  // a date header or the footer
using Selected = std::variant<std::monostate, HeaderSelected, ThreadSelected, OtherRowSelected>;

Selected selectedItem(const ThreadListLayout& layout, std::optional<ThreadListLayout::Row> row) {
    // A row the layout does not hold names nothing to carry over.
    if (!row || *row < 0 || *row >= layout.count()) return std::monostate{};
    const auto item = layout.item(*row);
    if (const auto* header = std::get_if<ThreadListLayout::Item::SectionHeader>(&item.value)) {
        return HeaderSelected{header->section};
    }
    if (const auto* thread = std::get_if<ThreadListLayout::Item::Thread>(&item.value)) {
        const auto shown = layout.thread(*row);
        return ThreadSelected{thread->section, thread->index,
                              shown ? std::optional<ThreadID>(shown->id) : std::nullopt};
    }
    return OtherRowSelected{};
}

std::vector<ThreadSection::ID> sectionIDs(const std::vector<ThreadSection>& sections) {
    std::vector<ThreadSection::ID> ids;
    ids.reserve(sections.size());
    for (const auto& section : sections) ids.push_back(section.id);
    return ids;
}

ThreadSlice::Index threadTotal(const std::vector<ThreadSection>& sections) {
    ThreadSlice::Index total = 0;
    for (const auto& section : sections) total += section.threads.count();
    return total;
}

}  // namespace

void InboxModel::rebuildLayout() {
    const ThreadListLayout previous = layout.get();
    const Selected selected = selectedItem(previous, selectedRow.get());
    const auto previousIDs = sectionIDs(previous.sections());
    const auto extended = triageModel.extendedSelection(previous);

    // Each rebuild reads the clock again, so a list rebuilt after midnight dates its rows anew; the
    // locale's formatters stay, made once for the model's calendar and locale.
    const auto now = clock();
    time.set(time.get().at(now));
    refreshDay();

    const auto& current = sections.get();
    std::optional<ThreadListLayout::Footer> footer;
    if (search.session.get()) {
        if (const auto line = search.searchFooter(threadTotal(current))) footer = ThreadListLayout::Footer::search(*line);
    } else if (const auto& loaded = phase.get()) {
        if (const auto* ready = std::get_if<ListPhase::Ready>(&loaded->value)) {
            if (ready->loadingMore) {
                footer = ThreadListLayout::Footer::loadingMore();
            } else if (threadTotal(current) >= kEndFooterThreads) {
                footer = ThreadListLayout::Footer::end();
            }
        }
    }
    // A folded last section ends the list at its header.
    if (current.empty() || (current.size() >= 2 && collapsed->contains(current.back().id))) footer.reset();

    layout.set(ThreadListLayout(current, collapsed.get(), footer, now, calendar));
    layoutVersion.set(layoutVersion.get() + 1);
    ++rebuildCount;
    triageModel.listChange.set(std::nullopt);

    if (triageModel.settlePendingChange(previous)) return;

    if (std::holds_alternative<std::monostate>(selected) || sectionIDs(layout->sections()) != previousIDs) {
        selectedRow.set(std::nullopt);
        triageModel.extendedRows.set({});
        triageModel.selectionAnchor.reset();
        return;
    }
    // The sections are the same, so a section index still names the section it named.
    if (const auto* header = std::get_if<HeaderSelected>(&selected)) {
        selectedRow.set(layout->rowOfHeader(header->section));
    } else if (const auto* thread = std::get_if<ThreadSelected>(&selected)) {
        ThreadSlice::Index index = thread->index;
        if (thread->id) index = triageModel.indexOfThread(*thread->id, thread->section, thread->index).value_or(index);
        auto row = layout->rowOfThread(index, thread->section);
        // A folded section, or one that no longer reaches that index, keeps its header selected.
        if (!row) row = layout->rowOfHeader(thread->section);
        selectedRow.set(row);
    } else {
        selectedRow.set(std::nullopt);
    }
    triageModel.restoreExtendedRows(extended);
}

}  // namespace velmo
