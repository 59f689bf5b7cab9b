#include "app/window/undo_menu_item.hpp"

#include <gtkmm/applicationwindow.h>

#include "ui/window/undo_manager.hpp"

namespace velmo {

UndoMenuItem::UndoMenuItem(Gtk::ApplicationWindow& window, Glib::RefPtr<Gio::Menu> section, UndoManager& manager)
    : manager_(manager), section_(std::move(section)) {
    action_ = window.add_action("undo", [this] { manager_.undo(); });
    changes_ = manager_.onChange.subscribe([this] { refresh(); });
    refresh();
}

void UndoMenuItem::refresh() {
    action_->set_enabled(manager_.canUndo());
    const std::string label = manager_.undoMenuItemTitle();
    if (label == label_ && section_->get_n_items() > 0) return;
    label_ = label;
    // A menu item's label is fixed once added: the item is replaced.
    if (section_->get_n_items() > 0) section_->remove(0);
    section_->insert(0, label_, "win.undo");
}

}  // namespace velmo
