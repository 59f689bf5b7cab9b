#pragma once
#include <giomm/menumodel.h>
#include <gtkmm/popovermenu.h>

#include <memory>
#include <optional>
#include <string_view>

#include "ui/design/geometry.hpp"
#include "ui/threadlist/thread_context_menu.hpp"

namespace velmo {

class InboxModel;

// The thread list's context menu on screen: a popover menu over a menu model made afresh for each
// opening from the row's `ThreadContextMenu`, with each item's key beside it as this desktop
// writes it and its symbol as the item's icon (drawn where the toolkit's menus draw icons). Each item
// names its command's window action in the command table with the clicked row as its target
// (`win.archive` with 4), so the key, the button and the menu run one action; the table hands the
// row back to this menu, which binds its commands' rows when it opens. The rows, threads and
// rectangle an item acts on are those captured when the menu opened. Holds the model weakly. Main
// thread only.
class ThreadContextMenuView {
public:
    // The popover hangs from `host`, which must outlive the view.
    ThreadContextMenuView(Gtk::Widget& host, std::weak_ptr<InboxModel> model, ThreadContextMenu::Services services);
    ~ThreadContextMenuView();
    ThreadContextMenuView(const ThreadContextMenuView&) = delete;
    ThreadContextMenuView& operator=(const ThreadContextMenuView&) = delete;

    // Opens the row's menu pointing at `pointing` (in the host's coordinates); `anchor` is the row's
    // rectangle in the window's, beside which the trays open. False when the row offers no menu or
    // an empty one.
    bool open(ThreadListLayout::Row row, Rect pointing, Rect anchor);
    void close();
    // As a click on the item of the open menu: the menu closes, then the item acts.
    void choose(ThreadContextMenu::Item item);

    [[nodiscard]] bool isOpen() const;
    // The menu opened last, with what it captured.
    [[nodiscard]] const std::optional<ThreadContextMenu>& menu() const noexcept { return menu_; }
    [[nodiscard]] Gtk::PopoverMenu& popover() noexcept { return popover_; }
    [[nodiscard]] const Glib::RefPtr<Gio::MenuModel>& menuModel() const noexcept { return model_; }

    // The view whose menu opened last, while it lives: the scripted driver finds and presses items
    // through it; nothing else reads it.
    [[nodiscard]] static ThreadContextMenuView* lastShown() noexcept;

    // The command of the table an item runs.
    [[nodiscard]] static std::string_view commandOf(ThreadContextMenu::Item item);

private:
    // A row command of the table, run from this menu's item for `row`.
    void chooseCommand(std::string_view id, ThreadListLayout::Row row);

    Gtk::Widget& host_;
    std::weak_ptr<InboxModel> inbox_;
    ThreadContextMenu::Services services_;
    Gtk::PopoverMenu popover_;
    Glib::RefPtr<Gio::MenuModel> model_;
    std::optional<ThreadContextMenu> menu_;
    // Held by the rows bound in the table, which outlive this view in the model.
    std::shared_ptr<ThreadContextMenuView*> self_ = std::make_shared<ThreadContextMenuView*>(this);
};

}  // namespace velmo
