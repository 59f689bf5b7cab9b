/*
 * Copies the menu entries the model offers for a target into lines ready to draw, one line per
 * entry in the same order, asking the model's sidebar items for each item's key.
 */
#include "ui/window/sidebar_menu_lines.hpp"

#include "ui/inbox/inbox_model.hpp"

namespace velmo {

std::vector<SidebarMenuLine> sidebarMenuLines(const InboxModel& model, const SidebarMenu::Target& target) {
    std::vector<SidebarMenuLine> lines;
    for (const SidebarMenu::Entry& entry : model.sidebarItems.sidebarMenuEntries(target)) {
        SidebarMenuLine line;
        // An entry without an item leaves the line at its defaults, and the missing item is what
        // makes it a separator.
        if (entry.item) {
            line.item = entry.item;
            line.title = std::string(SidebarMenu::title(*entry.item));
            line.key = model.sidebarItems.sidebarMenuKey(*entry.item, target);
            if (line.key) line.keyLabel = line.key->hint();
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace velmo
