/*
 * Defines the shared palette groups and builds a row's spoken label from its optional parts.
 */
#include "ui/palette/palette_command.hpp"

#include "ui/commands/key_stroke.hpp"

namespace velmo {

// Other namespace-scope objects must not read these groups during their own initialization, since
// the order across translation units is unspecified.
const PaletteGroup PaletteGroup::recent{"recent", "Recent", 0};
const PaletteGroup PaletteGroup::todo{"todo", "To-do", 5};
const PaletteGroup PaletteGroup::spaces{"spaces", "Spaces", 10};
const PaletteGroup PaletteGroup::accounts{"accounts", "Accounts", 20};
const PaletteGroup PaletteGroup::thread{"thread", "Thread", 30};
const PaletteGroup PaletteGroup::goTo{"goTo", "Go to", 40};
const PaletteGroup PaletteGroup::mail{"mail", "Mail", 50};
const PaletteGroup PaletteGroup::view{"view", "View", 60};
const PaletteGroup PaletteGroup::editSpaces{"editSpaces", "Edit spaces", 70};
const PaletteGroup PaletteGroup::app{"app", "Velmo", 80};

std::string PaletteCommand::accessibilityLabel() const {
    std::string label = title;
    // Absent parts leave no separator: title "Inbox" with detail "Work" gives "Inbox, Work".
    if (detail) label += ", " + *detail;
    if (isCurrent) label += ", current";
    if (key) label += ", shortcut " + spokenKey(*key);
    return label;
}

}  // namespace velmo
