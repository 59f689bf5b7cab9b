#include "app/gtk/command_action_name.hpp"

#include "ui/commands/command_table.hpp"

namespace velmo {

std::string commandActionName(const ShortcutAction& action) {
    // Every action of the shortcut table is a command of the table.
    return CommandTable::find(CommandCall::of(action).id)->actionName();
}

}  // namespace velmo
