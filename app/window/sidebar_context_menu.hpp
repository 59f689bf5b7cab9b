#pragma once
#include <giomm/simpleactiongroup.h>
#include <gtkmm/popovermenu.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/gtk/weak_widget.hpp"
#include "ui/commands/sidebar_menu.hpp"
#include "ui/design/geometry.hpp"
#include "ui/window/sidebar_menu_lines.hpp"

namespace velmo {

class InboxModel;

// The sidebar's context menus: one popover menu, filled afresh each time it opens with what the
// inbox model offers for the target then (titles, the keys beside them as this desktop writes
// them, separators between groups; "Remove space" last). Choosing an item performs it on the
// model without animation. Rows and the blank list open it with the secondary button, the Menu key
// or Shift+F10; the row's own menu wins over the list's. It holds the model weakly. Main thread
// only.
class SidebarContextMenu {
public:
    // What a widget's menu acts on; none: the widget offers no menu now.
    using TargetOf = std::function<std::optional<SidebarMenu::Target>()>;

    // The popover hangs from `host`, which must outlive the menu and every widget attached to it.
    SidebarContextMenu(Gtk::Widget& host, std::weak_ptr<InboxModel> model);
    ~SidebarContextMenu();
    SidebarContextMenu(const SidebarContextMenu&) = delete;
    SidebarContextMenu& operator=(const SidebarContextMenu&) = delete;

    void attach(Gtk::Widget& widget, TargetOf target);
    // Opens the target's menu at a point of `source` (its middle when none); a target with nothing
    // to offer opens nothing. False then.
    bool open(const SidebarMenu::Target& target, Gtk::Widget& source, std::optional<Point> at = std::nullopt);
    void close();
    // As a click on the item of the open menu.
    void choose(SidebarMenu::Item item);

    [[nodiscard]] bool isOpen() const;
    // The target of the menu opened last, which its items act on.
    [[nodiscard]] const std::optional<SidebarMenu::Target>& target() const noexcept { return target_; }
    [[nodiscard]] const std::vector<SidebarMenuLine>& lines() const noexcept { return lines_; }
    [[nodiscard]] Gtk::PopoverMenu& popover() noexcept { return popover_; }

    // The group and action that "Open" names on a stack, on a space and where it has no place key
    // (later): "sidebar-menu.choose" with the item's raw name. The other items name their
    // commands' actions, with the target as `SidebarMenu::encoded` writes it.
    static constexpr const char* actionGroupName = "sidebar-menu";
    // A key as a toolkit accelerator: "<Control>1", "2".
    [[nodiscard]] static std::string accelerator(const SidebarMenu::Key& key);

private:
    Gtk::Widget& host_;
    std::weak_ptr<InboxModel> model_;
    Gtk::PopoverMenu popover_;
    // What the menu was opened for, which takes the keyboard back when it closes.
    std::unique_ptr<WeakWidget> opener_;
    Glib::RefPtr<Gio::SimpleActionGroup> actions_;
    std::optional<SidebarMenu::Target> target_;
    std::vector<SidebarMenuLine> lines_;
};

}  // namespace velmo
