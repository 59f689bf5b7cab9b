#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ui/commands/sidebar_menu.hpp"

namespace velmo {

class InboxModel;

// One line of a sidebar context menu as it is drawn: an item with its title and key, or a
// separator.
struct SidebarMenuLine {
    std::optional<SidebarMenu::Item> item{};  // none: a separator
    std::string title;
    std::optional<SidebarMenu::Key> key{};
    std::optional<std::string> keyLabel{};  // "Ctrl+1", "2"

    [[nodiscard]] bool isSeparator() const noexcept { return !item; }

    bool operator==(const SidebarMenuLine&) const = default;
};

// The menu of the target as the model offers it now, in its order: only the items that can run,
// separators only between them.
[[nodiscard]] std::vector<SidebarMenuLine> sidebarMenuLines(const InboxModel& model, const SidebarMenu::Target& target);

}  // namespace velmo
