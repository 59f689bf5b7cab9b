#include "app/gtk/command_button.hpp"

#include <glibmm/variant.h>

#include <stdexcept>
#include <string>

namespace velmo {

void nameCommand(Gtk::Button& button, const CommandCall& call) {
    const Command* command = CommandTable::find(call.id);
    // A button naming no command of the table would never run: a slip in the code.
    if (!command) throw std::invalid_argument("no command " + std::string(call.id));
    button.set_action_name(command->actionName());
    if (const auto parameter = CommandTable::actionParameter(call)) {
        button.set_action_target_value(Glib::Variant<int>::create(*parameter));
    }
}

}  // namespace velmo
