#include "app/window/undo_menu_item.hpp"

#include <gtkmm/applicationwindow.h>

#include "ui/window/undo_manager.hpp"

namespace velmo {

UndoMenuItem::UndoMenuItem(Gtk::ApplicationWindow& window, Glib::RefPtr<Gio::Menu> section, UndoManager& manager)
    : manager_(manager), section_(std::move(section)) {
    action_ = window.add_action("undo", [this] { manager_.undo(); });
    redoAction_ = window.add_action("redo", [this] { manager_.redo(); });
    changes_ = manager_.onChange.subscribe([this] { refresh(); });
    refresh();
}

void UndoMenuItem::refresh() {
    action_->set_enabled(manager_.canUndo());
    redoAction_->set_enabled(manager_.canRedo());
    const std::string label = manager_.undoMenuItemTitle();
    const std::string redoLabel = manager_.redoMenuItemTitle();
    if (label == label_ && redoLabel == redoLabel_ && section_->get_n_items() == 2) return;
    label_ = label;
    redoLabel_ = redoLabel;
    // A menu item's label is fixed once added: the items are replaced.
    section_->remove_all();
    section_->append(label_, "win.undo");
    section_->append(redoLabel_, "win.redo");
}

}  // namespace velmo
