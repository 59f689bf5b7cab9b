/*
 * Decides what the thread list's column shows. `read` gathers the model's values into one
 * `ThreadListColumnFacts`, and the rules for chips, list area, button title, progress line and
 * stamp work from those facts without going back to the model. `ThreadListColumnValues` derives
 * the facts lazily and follows the observables behind them, so a value newly read in `read` needs
 * its observable followed there too, or its changes go unnoticed.
 */
#include "ui/threadlist/thread_list_column_state.hpp"

#include <variant>

#include "ui/todos/todo_list_model.hpp"

namespace velmo {

ThreadListColumnFacts ThreadListColumnFacts::read(const InboxModel& model) {
    ThreadListColumnFacts facts;
    facts.content = model.content();
    facts.isSearching = model.isSearching();
    facts.filtersActive = model.search.activeFilters().isActive();
    facts.hasCurrentAccount = model.currentAccount().has_value();
    const auto& tray = model.trays.tray.get();
    facts.isFromTrayOpen = tray && std::holds_alternative<InboxTray::From>(tray->value);
    facts.isListAtTop = model.isListAtTop.get();
    facts.isRestoringList = model.search.isRestoringList();
    facts.offersAddAccount = model.offersAddAccount();
    facts.showsEmptyInboxStamp = model.showsEmptyInboxStamp();
    facts.showsTodos = model.showsTodos();
    facts.emptyStateAction = model.emptyStateAction();
    facts.emptyInboxMoment = model.emptyInboxMoment.get();
    if (auto status = model.status.syncStatus()) facts.syncStatusText = std::move(status->line);
    facts.syncLine = model.status.syncLine();
    // The suggestions are asked for only while a search is open.
    facts.hasSuggestions = facts.isSearching && !model.search.searchSuggestions().empty();
    facts.isRetrying = model.isRetrying.get();
    // Damage alone is not enough: without a repair hook there is nothing to offer, and the failed
    // state keeps its ordinary form.
    facts.storeIsDamaged = model.storeDamage.get() == StoreDamage::found && model.onRepairStore != nullptr;
    return facts;
}

// The layout's version moves with every new layout, and after the names of spaces and accounts
// change once a list shows; the empty texts read those names only once a list shows. The hooks
// (adding an account, choosing the inbox's labels) are set before the first list arrives.
ThreadListColumnValues::ThreadListColumnValues(const InboxModel& model, const Observable<bool>* signingIn)
    : model_(model),
      facts_(
          [&model, signingIn] {
              ThreadListColumnFacts facts = ThreadListColumnFacts::read(model);
              facts.isSigningIn = signingIn && signingIn->get();
              return facts;
          },
          model.layoutVersion, model.phase, model.search.session, model.search.searchSenders,
          model.search.searchReturn, model.pendingScrollRestore, model.query, model.sidebar, model.hasSidebar,
          model.hasEmptiedInbox, model.emptyInboxMoment, model.day, model.isListAtTop, model.trays.tray,
          model.todos, model.isRetrying, model.storeDamage, model.status.isShowingUpToDate, model.status.isProgressLineDue,
          model.status.liveSyncCount, model.threadPane->showsBodyLoading),
      todosChange_(model.todos.subscribe([this] { followTodos(); })) {
    // The sign-in may be absent, so it cannot stand in the fixed list above and is followed here
    // when there is one.
    if (signingIn) signingIn_ = facts_.follow(*signingIn);
    // Covers a to-do list that is attached already; the subscription above covers later changes.
    followTodos();
}

void ThreadListColumnValues::followTodos() {
    const auto& list = model_.todos.get();
    // The assignment replaces the subscription to an earlier list's place; with no list attached
    // an empty one remains.
    todoPlace_ = list ? facts_.follow(list->place) : Subscription();
}

bool showsFilterChips(const ThreadListColumnFacts& facts) noexcept {
    if (facts.isSearching || facts.filtersActive || facts.hasCurrentAccount || facts.isFromTrayOpen) return true;
    return facts.content == InboxModel::Content::threads() && facts.isListAtTop;
}

ListArea listArea(const ThreadListColumnFacts& facts) {
    using State = InboxModel::Content::State;
    ListArea area;
    const bool hasThreads = facts.content == InboxModel::Content::threads();
    // A search that found nothing has no threads but is still searching, so the table is built and
    // not shown.
    area.buildsTable = hasThreads || facts.isSearching || facts.isRestoringList;
    area.showsTable = area.buildsTable && hasThreads;
    if (const auto* empty = std::get_if<InboxModel::Content::Empty>(&facts.content.value)) {
        area.title = empty->title;
        area.detail = empty->detail;
        // The order sets the priority: an empty search comes before the add-account offer, and
        // that before the plain empty state, the only one of the three to carry the sync status.
        if (facts.isSearching) {
            area.state = ListStateView::searchEmpty;
        } else if (facts.offersAddAccount) {
            area.state = ListStateView::connectAccount;
        } else {
            area.state = ListStateView::emptyState;
            area.statusOverlay = facts.syncStatusText;
        }
        // Must return here, since the content now holds `Empty` and `std::get<State>` below would
        // throw.
        return area;
    }
    switch (std::get<State>(facts.content.value)) {
        // Waiting puts nothing in front either, although there is no table to see yet.
        case State::waiting:
        case State::threads: area.state = ListStateView::clear; break;
        case State::firstSync:
            area.state = ListStateView::skeleton;
            area.statusOverlay = facts.syncStatusText;
            break;
        case State::failed:
            area.state = ListStateView::failed;
            // Title and detail are filled only for a damaged store; for other failures they stay
            // empty.
            if (facts.storeIsDamaged) {
                area.title = std::string(kDamagedStoreTitle);
                area.detail = std::string(kDamagedStoreDetail);
            }
            break;
        case State::searchPrompt: area.state = ListStateView::recentSearches; break;
    }
    return area;
}

std::optional<std::string> emptyStateActionTitle(const ThreadListColumnFacts& facts) {
    if (!facts.emptyStateAction) return std::nullopt;
    return std::string(title(*facts.emptyStateAction));
}

std::optional<SyncLine> progressLine(const ThreadListColumnFacts& facts) {
    if (facts.isSearching) return std::nullopt;
    return facts.syncLine;
}

std::optional<LandedMoment::Stamp> LandedMoment::stamp(const ThreadListColumnFacts& facts) const {
    if (!facts.showsEmptyInboxStamp) return std::nullopt;
    // The stamp lands only for an emptying later than the recorded one. With `value_` 0 and a
    // moment of 1 it lands; after `land(1)` the same moment shows without landing, and a moment of
    // 2 lands again.
    return Stamp{.lands = value_ < facts.emptyInboxMoment, .moment = facts.emptyInboxMoment};
}

}  // namespace velmo
