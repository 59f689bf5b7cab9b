#pragma once
#include <string>

#include "ui/commands/shortcut_action.hpp"

namespace velmo {

// The window's or the application's action of the command `action` stands for, which a button
// names (`set_action_name`) so a press runs what the key runs. The action's enabled state becomes
// the toolkit button's own sensitivity; a styled button's wrapper keeps drawing its own look.
[[nodiscard]] std::string commandActionName(const ShortcutAction& action);

}  // namespace velmo
