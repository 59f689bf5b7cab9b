// Whether each of the inbox's commands can run now, and its entries of the command table: keys,
// buttons, menus and the palette ask here, so a command is allowed by one rule wherever it starts.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/commands/sidebar_menu.hpp"
#include "ui/commands/thread_command.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/todos/todo_place.hpp"

namespace velmo {

bool InboxModel::isAvailable(const InboxCommand& command) const {
    using Case = InboxCommand::Case;
    switch (command.which()) {
        case Case::showStack:
        case Case::extendSelection:
        case Case::selectNext:
        case Case::selectPrevious: return true;
        case Case::open: {
            const auto& listPhase = phase.get();
            const bool failed = listPhase && std::holds_alternative<ListPhase::Failed>(listPhase->value);
            return selectedRow.get() || failed || offersAddAccount();
        }
        // A single selected row and no open thread leave Escape to the view.
        case Case::close: return openThread.get() || triageModel.triageRows().size() >= 2;
        case Case::toggleExpandedReading: return isReadingExpanded.get() || canExpandReading();
        case Case::collapse:
        case Case::expand: return layout->isCollapsible() && selectedRow.get();
        case Case::chooseAccount: return hasSeveralAccounts();
        case Case::previousAccount: return canCycleAccount(false);
        case Case::nextAccount: return canCycleAccount(true);
        // The thread open in a to-do place is archived as the other triage commands act on it.
        case Case::archive: return triageModel.canArchive() || (triageModel.canTriage() && triageModel.readingTarget());
        case Case::trash:
        case Case::toggleRead:
        case Case::snooze: return triageModel.canTriage();
        case Case::addToSpace: return triageModel.canTriage() && (!sidebar->spaces.empty() || triageModel.spaceEditing);
    }
    return false;
}

void InboxModel::bindCommands() {
    const auto bindCommand = [this](const InboxCommand& command) {
        commands.bind(CommandCall::of(command).id, {.isAvailable = [this, command](int) { return isAvailable(command); },
                                                    .perform = [this, command](int) { perform(command); }});
    };
    for (const InboxCommand& command :
         {InboxCommand::selectNext, InboxCommand::selectPrevious, InboxCommand::open, InboxCommand::close,
          InboxCommand::toggleExpandedReading, InboxCommand::collapse, InboxCommand::expand,
          InboxCommand::chooseAccount, InboxCommand::previousAccount, InboxCommand::nextAccount,
          InboxCommand::archive, InboxCommand::trash, InboxCommand::snooze, InboxCommand::addToSpace,
          InboxCommand::toggleRead}) {
        bindCommand(command);
    }
    // The two with data carry it as the call's number.
    commands.bind(CommandCall::of(InboxCommand::showStack(StackKind::mustSee)).id,
                  {.isAvailable = [this](int stack) { return isAvailable(InboxCommand::showStack(static_cast<StackKind>(stack))); },
                   .perform = [this](int stack) { perform(InboxCommand::showStack(static_cast<StackKind>(stack))); }});
    commands.bind(CommandCall::of(InboxCommand::extendSelection(true)).id,
                  {.isAvailable = [this](int forward) { return isAvailable(InboxCommand::extendSelection(forward != 0)); },
                   .perform = [this](int forward) { perform(InboxCommand::extendSelection(forward != 0)); }});
    // The selection bar's To-do button: the to-do tray on the targets, while there is a list.
    commands.bind(CommandCall::of(ShortcutAction::addTodo).id,
                  {.isAvailable = [this](int) { return todos.get() != nullptr; }, .perform = [this](int) { addTodo(); }});
    bindListCommands();
    bindTodoCommands();
    // What the rules above read; the toolkit's actions take their enabled state from them.
    const auto changed = [this] { commands.availabilityMayHaveChanged(); };
    commandFollowers_.push_back(selectedRow.subscribe(changed));
    commandFollowers_.push_back(triageModel.extendedRows.subscribe(changed));
    commandFollowers_.push_back(openThread.subscribe(changed));
    commandFollowers_.push_back(isReadingExpanded.subscribe(changed));
    commandFollowers_.push_back(layout.subscribe(changed));
    commandFollowers_.push_back(phase.subscribe(changed));
    commandFollowers_.push_back(trays.tray.subscribe(changed));
    commandFollowers_.push_back(search.session.subscribe(changed));
    commandFollowers_.push_back(sidebar.subscribe(changed));
    commandFollowers_.push_back(todos.subscribe([this, changed] {
        todoCommandFollowers_.clear();
        if (const auto& list = todos.get()) {
            todoCommandFollowers_.push_back(list->place.subscribe(changed));
            todoCommandFollowers_.push_back(list->selectedID.subscribe(changed));
            todoCommandFollowers_.push_back(list->pane.subscribe(changed));
            todoCommandFollowers_.push_back(list->book.subscribe(changed));
        }
        changed();
    }));
    commandFollowers_.push_back(query.subscribe(changed));
    commandFollowers_.push_back(collapsed.subscribe(changed));
    commandFollowers_.push_back(threadPane->hostActions.subscribe(changed));
    // The replies are the reading pane's, while it shows a thread and can answer it; a tray keeps
    // only their keys (the window's key routing), not the toolbar's buttons.
    for (const ThreadPaneAction action : ThreadCommand::kReplies) {
        const auto shortcut = ThreadCommand::shortcutAction(action);
        commands.bind(CommandCall::of(*shortcut).id,
                      {.isAvailable = [this, action](int) { return openThread.get().has_value() && threadPane->canPerform(action); },
                       .perform = [this, action](int) { threadPane->perform(action, std::nullopt); }});
    }
}

void InboxModel::bindListCommands() {
    // The places by number as the place keys count them: 0 is All, then the sidebar's spaces.
    // Available while the place exists: a tray refuses the place keys, not the sidebar's menu.
    commands.bind("show-space", {.isAvailable =
                                     [this](int number) {
                                         return number >= 0 && static_cast<std::size_t>(number) <= sidebar->spaces.size();
                                     },
                                 .perform = [this](int number) { showSpace(number); }});
    commands.bind("show-today", {.isAvailable = [this](int) { return todos.get() != nullptr; },
                                 .perform = [this](int) { showTodoPlace(TodoPlace::today); }});
    commands.bind("toggle-fold", {.isAvailable =
                                      [this](int section) {
                                          return content() == Content::threads() && layout->isCollapsible() &&
                                                 section >= 0 &&
                                                 static_cast<std::size_t>(section) < layout->sections().size();
                                      },
                                  .perform = [this](int section) { toggleFold(section); }});
    // Away from a list of threads a filter is only turned off: an empty list may be empty because of it.
    const auto filtersApply = [this] { return content() == Content::threads() || search.activeFilters().isActive(); };
    const struct {
        std::string_view id;
        void (InboxSearch::*toggle)();
    } filters[] = {{"filter-unread", &InboxSearch::toggleUnreadOnly},
                   {"filter-attachment", &InboxSearch::toggleHasAttachment},
                   {"filter-from", &InboxSearch::toggleFromFilter}};
    for (const auto& filter : filters) {
        commands.bind(filter.id, {.isAvailable = [filtersApply](int) { return filtersApply(); },
                                  .perform = [this, toggle = filter.toggle](int) { (search.*toggle)(); }});
    }
    // The search text has no term for needs reply, so a search cannot turn it on or off.
    commands.bind("filter-needs-reply", {.isAvailable = [this, filtersApply](int) { return filtersApply() && !isSearching(); },
                                         .perform = [this](int) { search.toggleNeedsReply(); }});
    commands.bind("clear-filters", {.isAvailable = [this](int) { return search.activeFilters().isActive(); },
                                    .perform = [this](int) { search.clearFilters(); }});
    // The sidebar menu's items act on the target the menu wrote into the call, by the menu's rules.
    const auto targetOf = [](const std::vector<std::string>& texts) {
        return texts.size() == 1 ? SidebarMenu::decoded(texts.front()) : std::nullopt;
    };
    for (const auto& named : RawNames<SidebarMenu::Item>::table) {
        const SidebarMenu::Item item = named.first;
        const auto id = SidebarMenu::commandID(item);
        if (!id) continue;
        commands.bindText(*id, {.isAvailable =
                                    [this, targetOf, item](const std::vector<std::string>& texts) {
                                        const auto target = targetOf(texts);
                                        return target && sidebarItems.canPerformSidebarItem(item, *target);
                                    },
                                .perform = [this, targetOf, item](const std::vector<std::string>& texts) {
                                    if (const auto target = targetOf(texts)) sidebarItems.performSidebarItem(item, *target);
                                }});
    }
}

std::optional<std::string> InboxModel::todoKeyTarget() const {
    const auto& list = todos.get();
    if (!list || trays.tray.get()) return std::nullopt;
    if (list->place.get()) {
        const auto selected = list->selectedEntry();
        return selected ? std::optional(selected->todo.id) : std::nullopt;
    }
    const std::optional<ThreadSummary> thread = openThread.get() ? openThread.get() : selectedRowThread();
    if (!thread) return std::nullopt;
    const auto entry = list->openEntry(thread->id);
    return entry ? std::optional(entry->todo.id) : std::nullopt;
}

std::optional<std::string> InboxModel::movableTodoStep() const {
    const auto& list = todos.get();
    if (!list || trays.tray.get() || !list->place.get() || !showsTodoPane() || !list->pane->hasKeyboard ||
        !list->paneEntry()) {
        return std::nullopt;
    }
    return list->pane->stepID;
}

void InboxModel::bindTodoCommands() {
    commands.bind("toggle-todo-done", {.isAvailable = [this](int) { return todoKeyTarget().has_value(); },
                                       .perform = [this](int) { todos.get()->toggleDone(*todoKeyTarget()); }});
    commands.bind("todo-when", {.isAvailable = [this](int) { return todoKeyTarget().has_value(); },
                                .perform = [this](int) { openTodoTray({TodoTrayState::Existing{*todoKeyTarget()}}); }});
    // A new step of the to-do the pane shows, in a to-do place.
    commands.bind("add-todo-step", {.isAvailable =
                                        [this](int) {
                                            const auto& list = todos.get();
                                            return list && !trays.tray.get() && list->place.get() && showsTodoPane();
                                        },
                                    .perform = [this](int) { todos.get()->beginNewStep(); }});
    // The number is 1 for up, as the shortcut table's two strokes of the move.
    commands.bind("move-todo-step", {.isAvailable = [this](int) { return movableTodoStep().has_value(); },
                                     .perform = [this](int up) { todos.get()->moveStepBy(*movableTodoStep(), up != 0 ? -1 : 1); }});
}

}  // namespace velmo
