#pragma once
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/debug/menu_steps.hpp"

namespace Gtk {
class PopoverMenu;
class Window;
}  // namespace Gtk

namespace velmo {

// The menu steps of a scripted run. GTK's menus are popovers, which leave the main loop running:
// a step opens a menu, and half a second later the pick acts on the menu opened last, which a
// watch on every popover menu that maps keeps (process-wide, weakly; a submenu nested in another
// menu is not one). Main thread only; nothing is reported.

// "rightclick:POINT[>ITEM]": leaves ITEM (or nothing) for the next menu to open, then presses and
// lifts the secondary button at the point through the X server, as a person's click would.
void rightClickScriptPoint(Gtk::Window& window, std::string_view argument);

// "menu:row" opens the selected row's menu of the window's thread list; "menu:ITEM" opens it and
// picks ITEM from it half a second later.
void openScriptRowMenu(Gtk::Window& window, std::string_view argument);

// Starts the watch on opened menus once for the process; the steps above start it themselves.
void watchOpenedMenus();
// The top-level popover menu that opened last since the watch began, while it is open.
[[nodiscard]] Gtk::PopoverMenu* lastOpenedMenu();

// The items of the menu as it shows them: its sections' items in order, a separator between
// sections, titles without their mnemonic marks, keys as the shortcut table writes them, and an
// item disabled when its button is.
[[nodiscard]] std::vector<MenuFileItem> popoverMenuItems(Gtk::PopoverMenu& menu);

// The pick on the menu opened last, when it is still open: "dump" lists it in "velmo-menu.txt"
// (into `folder`, else the private diagnostics folder) and leaves it open; another name closes it
// and runs the item it names. A name no item has is logged, and the menu closes 2 s later.
void pickFromOpenedMenu(std::string_view name, const std::optional<std::filesystem::path>& folder = std::nullopt);

}  // namespace velmo
