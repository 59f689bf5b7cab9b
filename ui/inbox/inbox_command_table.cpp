// Whether each of the inbox's commands can run now, and its entries of the command table: keys,
// buttons, menus and the palette ask here, so a command is allowed by one rule wherever it starts.
#include <variant>

#include "ui/commands/thread_command.hpp"
#include "ui/inbox/inbox_model.hpp"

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
    commandFollowers_.push_back(todos.subscribe(changed));
    // The replies are the reading pane's, while it shows a thread and no tray covers it.
    for (const ThreadPaneAction action : {ThreadPaneAction::reply, ThreadPaneAction::replyAll, ThreadPaneAction::forward}) {
        const auto shortcut = ThreadCommand::shortcutAction(action);
        commands.bind(CommandCall::of(*shortcut).id,
                      {.isAvailable = [this](int) { return openThread.get().has_value() && !trays.tray.get(); },
                       .perform = [this, action](int) { threadPane->perform(action, std::nullopt); }});
    }
}

}  // namespace velmo
