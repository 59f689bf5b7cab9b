#pragma once
#include <gtkmm/button.h>

#include "ui/commands/command_table.hpp"

namespace velmo {

// Makes a press of `button` run the window's or the application's action of `call` (its number or
// row as the action's target, where its command takes one), the place its keys reach too. The
// action's enabled state becomes the button's own sensitivity; a styled button's wrapper keeps
// drawing its own look. Main thread only.
void nameCommand(Gtk::Button& button, const CommandCall& call);

}  // namespace velmo
