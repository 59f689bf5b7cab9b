#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/design/geometry.hpp"

namespace velmo {

// The menu steps of a scripted run as values: what "rightclick" reads, which item a name picks and
// how "velmo-menu.txt" lists a menu. Opening and choosing is app/debug/menu_steps.hpp's.

inline constexpr std::string_view kMenuFile = "velmo-menu.txt";
// The item name that lists the menu in place of picking from it.
inline constexpr std::string_view kMenuDumpName = "dump";
// A pick waits this long after its menu opened, and a menu without the named item closes this
// long after the pick found none.
inline constexpr double kMenuPickDelay = 0.5;         // seconds
inline constexpr double kMissingMenuItemClose = 2.0;  // seconds

// One line of a menu as it shows: an item with its title, its key as the shortcut table writes it
// and whether it can be chosen, or a separator.
struct MenuFileItem {
    std::string title{};
    std::string key{};  // "A", "Shift+R", "Ctrl+1"; empty without a key
    bool isEnabled = true;
    bool isSeparator = false;

    bool operator==(const MenuFileItem&) const = default;
};

// "---" for a separator; else the title, then "  [KEY]" with a key and "  (disabled)" when it
// cannot be chosen: "Archive  [A]".
[[nodiscard]] std::string menuFileLine(const MenuFileItem& item);
// The lines of every item in menu order, joined by line feeds.
[[nodiscard]] std::string menuFileText(const std::vector<MenuFileItem>& items);
// The first item a script's name picks: its title with every space written "-" is the name
// ("Reply-all" is "Reply all"); never a separator.
[[nodiscard]] std::optional<std::size_t> menuItemNamed(const std::vector<MenuFileItem>& items, std::string_view name);

// A menu label as the menu shows it: an underscore marks the next character as the mnemonic and
// is not shown, two stand for one ("Cu_t" is "Cut", "a__b" is "a_b").
[[nodiscard]] std::string shownMenuTitle(std::string_view label);
// A toolkit accelerator ("<Control>1", "<Shift>r", "ISO_Enter", "space") as the shortcut table
// writes its key: "Ctrl+1", "Shift+R", "Enter", "Space". A key name the table has no label for is
// written as it is named.
[[nodiscard]] std::string menuKeyLabel(std::string_view accelerator);

// "rightclick:POINT[>ITEM]": cut at the first ">" (empty pieces dropped), the first piece a
// target point and the second, when there is one, the item to pick. None when the first piece is
// no point (">Archive" is none).
struct RightClickArgument {
    Point point{};
    std::optional<std::string> item{};

    bool operator==(const RightClickArgument&) const = default;
};
[[nodiscard]] std::optional<RightClickArgument> rightClickArgument(std::string_view argument);

// The item a "rightclick" leaves for the next menu to open: a top-level menu takes it, a submenu
// leaves it for the menu after. A rightclick that opens no menu leaves it set, so a menu a later
// step opens takes it.
class PendingMenuPick {
public:
    // Replaces the pending item; none clears it.
    void set(std::optional<std::string> item) { pending_ = std::move(item); }
    // A menu opened: the item it is to pick, taken off the pending one; none for a submenu or with
    // nothing pending.
    [[nodiscard]] std::optional<std::string> menuOpened(bool isSubmenu);
    [[nodiscard]] const std::optional<std::string>& pending() const noexcept { return pending_; }

private:
    std::optional<std::string> pending_;
};

}  // namespace velmo
