// What the window and its neighbours ask of the model besides commands: bring a thread or a space
// into view, jump to a space by number, step between destinations, build the reading toolbar,
// name the threads after the selection, and hand the reading pane its buttons and keys.
#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <variant>

#include "ui/commands/thread_command.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {
namespace {

// The inbox of all accounts and all spaces, every filter off, no search.
ThreadQuery plainInbox(std::optional<std::string> spaceID = std::nullopt) {
    ThreadQuery plain;
    plain.spaceID = std::move(spaceID);
    return plain;
}

bool isSpaceOrAccount(const Place& place) { return !std::holds_alternative<Place::All>(place.value); }

}  // namespace

void InboxModel::revealThread(const ThreadID& thread) {
    trays.closeTray();
    const bool endedSearch = search.closeSearch();
    const bool leftTodos = closeTodos();
    if (query.get() == plainInbox() && !endedSearch && !leftTodos && phase.get()) {
        if (reveal(thread)) {
            pendingReveal.set(std::nullopt);
        } else {
            pendingReveal.set(thread);  // the list snapshot that holds it shows it
        }
        return;
    }
    // A thread is always shown in the inbox of all accounts: its own account or space is not asked.
    const Place old = currentPlace();
    const bool hadSpace = query->spaceID.has_value();
    pendingReveal.set(thread);
    query.set(plainInbox());
    queryDidChange();
    if (hadSpace && hasStarted.get()) startSidebarObservation();
    if (isSpaceOrAccount(old)) onPlaceChange.notify(old, Place::all());
}

void InboxModel::revealSpace(const std::optional<std::string>& id) {
    trays.closeTray();
    pendingReveal.set(std::nullopt);
    const auto& spaces = sidebar->spaces;
    const auto listed = [&id](const SpaceSummary& space) { return space.id == *id; };
    if (id && std::none_of(spaces.begin(), spaces.end(), listed)) return;
    const bool endedSearch = search.closeSearch();
    const bool leftTodos = closeTodos();
    const ThreadQuery target = plainInbox(id);
    if (query.get() == target) {
        if (endedSearch || leftTodos) queryDidChange();
        return;
    }
    const Place old = currentPlace();
    const bool spaceChanges = query->spaceID != target.spaceID;
    query.set(target);
    queryDidChange();
    if (spaceChanges && hasStarted.get()) startSidebarObservation();
    const Place now = currentPlace();
    if (now != old) onPlaceChange.notify(old, now);
}

void InboxModel::showSpace(int number) {
    if (number == 0) {
        showPlace(Place::all());
        return;
    }
    const auto& spaces = sidebar->spaces;
    if (number < 0 || static_cast<std::size_t>(number) > spaces.size()) return;
    showPlace(Place::space(spaces[static_cast<std::size_t>(number) - 1].id));
}

void InboxModel::showAdjacentDestination(bool forward) {
    const std::array<Destination, 5> order{Destination::inbox(), Destination::stack(StackKind::mustSee),
                                           Destination::stack(StackKind::fyi), Destination::stack(StackKind::low),
                                           Destination::later()};
    const auto found = std::find(order.begin(), order.end(), query->destination);
    if (found == order.end()) return;
    const auto index = found - order.begin() + (forward ? 1 : -1);
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(order.size())) return;
    showDestination(order[static_cast<std::size_t>(index)]);
}

std::optional<ThreadToolbar> InboxModel::toolbar() const {
    const auto shown = threadPane->thread.get();
    if (!shown) return std::nullopt;
    bool canGoPrevious = false;
    bool canGoNext = false;
    const auto& list = todos.get();
    if (list && list->place.get()) {
        canGoPrevious = list->canMoveSelection(false);
        canGoNext = list->canMoveSelection(true);
    } else if (const auto row = selectedRow.get()) {
        canGoPrevious = layout->selectableRow(row, false) != row;
        canGoNext = layout->selectableRow(row, true) != row;
    }
    const bool hasTodo = list && list->openEntry(shown->id).has_value();
    return ThreadToolbar(*shown, threadPane->availableActions(), canGoPrevious, canGoNext, isReadingExpanded.get(),
                         hasTodo);
}

std::vector<ThreadSummary> InboxModel::upcomingThreads(int count) const {
    std::vector<ThreadSummary> upcoming;
    const auto selected = selectedRow.get();
    if (!openThread.get() || !selected || count <= 0) return upcoming;
    Row current = *selected;
    while (upcoming.size() < static_cast<std::size_t>(count)) {
        const auto next = layout->selectableRow(current, true);
        // At the end the step stays put; from a row that holds no selection it may jump back to
        // the first thread, which does not follow the selection either.
        if (!next || *next <= current) break;
        if (auto thread = layout->thread(*next)) upcoming.push_back(std::move(*thread));
        current = *next;
    }
    return upcoming;
}

void InboxModel::performHostAction(ThreadPaneAction action) {
    switch (action) {
        case ThreadPaneAction::archive: perform(InboxCommand::archive); return;
        case ThreadPaneAction::trash: perform(InboxCommand::trash); return;
        case ThreadPaneAction::toggleRead: perform(InboxCommand::toggleRead); return;
        case ThreadPaneAction::snooze: perform(InboxCommand::snooze); return;
        case ThreadPaneAction::addToSpace: perform(InboxCommand::addToSpace); return;
        case ThreadPaneAction::todo:
            if (performTodoCommand) performTodoCommand();
            return;
        default: return;
    }
}

}  // namespace velmo
