// The one entry through which keys, menus, the palette and the reading toolbar drive the model,
// and the commands that are the list's own: the selection, opening, closing, folding sections,
// stepping through accounts and retrying a failed list.
#include <cstddef>
#include <memory>
#include <utility>
#include <variant>

#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/sources/inbox_source.hpp"

namespace velmo {
namespace {

using Case = InboxCommand::Case;

// The account choice that stands for the query: its account's, or all accounts without one;
// the first when none matches.
int currentChoice(const std::vector<InboxModel::AccountChoice>& choices, const ThreadQuery& query) {
    for (std::size_t index = 0; index < choices.size(); ++index) {
        const auto& place = choices[index].place;
        const auto* account = std::get_if<Place::Account>(&place.value);
        if (account ? query.accountID == account->id : !query.accountID) return static_cast<int>(index);
    }
    return 0;
}

// The list retry task: it holds the source, not the model.
asio::awaitable<void> retryLoading(std::shared_ptr<InboxSource> source) { co_await source->retry(); }

}  // namespace

void InboxModel::perform(const InboxCommand& command) {
    pendingReveal.set(std::nullopt);
    const Case which = command.which();

    // A shown to-do place takes the moves and Return while no tray is open; its list has no
    // sections to fold and no account to switch.
    if (showsTodos() && !trays.tray.get()) {
        const auto& list = todos.get();
        const bool showsThread = openThread.get().has_value();
        switch (which) {
            case Case::extendSelection:
                list->moveSelection(command.extendsForward().value_or(true), showsThread);
                return;
            case Case::selectNext: list->moveSelection(true, showsThread); return;
            case Case::selectPrevious: list->moveSelection(false, showsThread); return;
            // Return stays with the to-do list, never the hidden thread list.
            case Case::open: openTodoSelection(); return;
            case Case::close:
                if (!showsThread && list->pane->hasKeyboard) {
                    list->leavePane();
                    return;
                }
                break;
            case Case::collapse:
            case Case::expand:
            case Case::chooseAccount:
            case Case::previousAccount:
            case Case::nextAccount: return;
            default: break;
        }
    }

    switch (which) {
        case Case::showStack:
            if (!trays.tray.get()) showDestination(Destination::stack(*command.stack()));
            return;
        case Case::extendSelection: triageModel.extendSelection(command.extendsForward().value_or(true)); return;
        case Case::selectNext: moveSelection(true); return;
        case Case::selectPrevious: moveSelection(false); return;
        case Case::open: activateSelection(); return;
        case Case::close: dismiss(); return;
        case Case::toggleExpandedReading: toggleExpandedReading(); return;
        case Case::collapse: foldSelectedSection(false); return;
        case Case::expand: foldSelectedSection(true); return;
        case Case::chooseAccount:
            if (!trays.tray.get() && hasSeveralAccounts()) trays.openTray(Tray{Tray::Accounts{}});
            return;
        case Case::previousAccount:
            if (!trays.tray.get()) cycleAccount(false);
            return;
        case Case::nextAccount:
            if (!trays.tray.get()) cycleAccount(true);
            return;
        case Case::archive:
            if (const auto section = triageModel.selectedSectionHeader()) {
                triageModel.archiveSection(*section);
            } else {
                triageModel.triage(ThreadAction::archive());
            }
            return;
        case Case::trash: triageModel.triage(ThreadAction::trash()); return;
        // A press that comes when triage can no longer run opens nothing.
        case Case::snooze:
            if (isAvailable(command)) trays.toggleTray(Tray{Tray::Snooze{}});
            return;
        case Case::addToSpace:
            if (isAvailable(command)) trays.toggleTray(Tray{Tray::Space{}});
            return;
        case Case::toggleRead:
            triageModel.triage(triageModel.triageHasUnread() ? ThreadAction::markRead() : ThreadAction::markUnread());
            return;
    }
}

void InboxModel::moveSelection(bool forward) {
    if (trays.tray.get()) {
        trays.performTrayCommand(forward ? InboxCommand::selectNext : InboxCommand::selectPrevious);
        return;
    }
    const auto next = layout->selectableRow(selectedRow.get(), forward);
    if (!next) return;
    triageModel.extendedRows.set({});
    triageModel.selectionAnchor = *next;
    selectedRow.set(*next);
    if (!openThread.get()) return;
    // The reading pane follows onto thread rows; a header keeps the thread open.
    if (auto thread = layout->thread(*next)) openThread.set(std::move(*thread));
}

void InboxModel::activateSelection() {
    if (trays.tray.get()) {
        trays.performTrayCommand(InboxCommand::open);
        return;
    }
    if (phase.get() && std::holds_alternative<ListPhase::Failed>(phase.get()->value)) {
        retryList();
        return;
    }
    if (offersAddAccount()) {
        if (onAddAccount) onAddAccount();
        return;
    }
    const auto row = selectedRow.get();
    if (!row || *row < 0 || *row >= layout->count()) return;
    const auto& kind = layout->run(*row).kind;
    if (const auto* header = std::get_if<ThreadListLayout::Run::SectionHeader>(&kind)) {
        toggleFold(header->section);
    } else if (std::holds_alternative<ThreadListLayout::Run::Threads>(kind)) {
        openRow(*row);
    }
}

void InboxModel::dismiss() {
    if (trays.escapeSpaceTray()) return;
    if (trays.tray.get()) {
        trays.closeTray();
        return;
    }
    if (triageModel.triageRows().size() >= 2) {
        triageModel.extendedRows.set({});
        triageModel.selectionAnchor = selectedRow.get();
        return;
    }
    if (isReadingExpanded.get()) {
        isReadingExpanded.set(false);
        return;
    }
    if (openThread.get()) {
        openThread.set(std::nullopt);
        return;
    }
    if (search.session.get()) {
        search.escapeSearch();
        return;
    }
    // Nothing left to close; the store still runs the open thread's follow-up.
    openThread.set(std::nullopt);
}

void InboxModel::foldSelectedSection(bool expand) {
    if (trays.isChoosingIcon()) {
        trays.moveTrayHighlight(expand ? 1 : -1, static_cast<int>(trays.iconOptions().size()));
        return;
    }
    const auto row = selectedRow.get();
    if (trays.tray.get() || !row) return;
    if (const auto section = layout->sectionOfRow(*row)) setSection(*section, !expand);
}

void InboxModel::setSection(int section, bool collapse) {
    if (!layout->isCollapsible()) return;
    const auto& listed = layout->sections();
    if (section < 0 || static_cast<std::size_t>(section) >= listed.size()) return;
    const ThreadSection::ID id = listed[static_cast<std::size_t>(section)].id;
    if (collapsed->contains(id) == collapse) return;
    if (collapse) {
        collapsed.edit([&id](auto& folded) { folded.insert(id); });
        if (const auto row = selectedRow.get(); row && layout->sectionOfRow(*row) == section) {
            selectedRow.set(layout->rowOfHeader(section));
        }
    } else {
        collapsed.edit([&id](auto& folded) { folded.erase(id); });
    }
    foldTurn = FoldTurn{id, layoutVersion.get() + 1};
    rebuildLayout();
}

void InboxModel::toggleFold(int section) {
    if (!layout->isCollapsible()) return;
    const auto& listed = layout->sections();
    if (section < 0 || static_cast<std::size_t>(section) >= listed.size()) return;
    setSection(section, !collapsed->contains(listed[static_cast<std::size_t>(section)].id));
}

void InboxModel::cycleAccount(bool forward) {
    if (!hasSeveralAccounts()) return;
    const auto choices = accountChoices();
    const int target = currentChoice(choices, query.get()) + (forward ? 1 : -1);
    if (target < 0 || target >= static_cast<int>(choices.size())) return;
    const Place& place = choices[static_cast<std::size_t>(target)].place;
    if (std::holds_alternative<Place::Account>(place.value)) {
        showPlace(place);
    } else if (query->accountID) {
        showPlace(Place::all());
    }
}

bool InboxModel::canCycleAccount(bool forward) const {
    if (!hasSeveralAccounts()) return false;
    const auto choices = accountChoices();
    const int target = currentChoice(choices, query.get()) + (forward ? 1 : -1);
    return target >= 0 && target < static_cast<int>(choices.size());
}

bool InboxModel::hasSeveralAccounts() const { return sidebar->accounts.size() > 1; }

// The list stream that failed is asked for again at once rather than after its back-off, and the
// source syncs; the next list snapshot ends `isRetrying`.
void InboxModel::retryList() {
    if (!phase.get() || !std::holds_alternative<ListPhase::Failed>(phase.get()->value) || isRetrying.get()) return;
    if (storeDamage.get() == StoreDamage::found && onRepairStore) {
        repairStore();
        return;
    }
    isRetrying.set(true);
    restartEndedList();
    Task::spawn(main_, [held = source] { return retryLoading(held); });
}

void InboxModel::repairStore() {
    if (storeDamage.get() != StoreDamage::found || isRetrying.get() || !onRepairStore) return;
    isRetrying.set(true);
    onRepairStore();
}

}  // namespace velmo
