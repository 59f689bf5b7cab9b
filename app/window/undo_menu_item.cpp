/*
 * Fills a two-item menu section from the undo manager's titles, once at construction and again at
 * each change the manager reports.
 */
#include "app/window/undo_menu_item.hpp"

#include <utility>

#include "ui/window/undo_manager.hpp"

namespace velmo {

UndoMenuItem::UndoMenuItem(Glib::RefPtr<Gio::Menu> section, UndoManager& manager, Glib::RefPtr<Gio::SimpleAction> undo,
                           Glib::RefPtr<Gio::SimpleAction> redo)
    : manager_(manager), section_(std::move(section)), action_(std::move(undo)), redoAction_(std::move(redo)) {
    changes_ = manager_.onChange.subscribe([this] { refresh(); });
    refresh();
}

void UndoMenuItem::refresh() {
    const std::string label = manager_.undoMenuItemTitle();
    const std::string redoLabel = manager_.redoMenuItemTitle();
    // Unchanged titles leave the items alone, but the count check still refills a section that
    // does not hold exactly two.
    if (label == label_ && redoLabel == redoLabel_ && section_->get_n_items() == 2) return;
    label_ = label;
    redoLabel_ = redoLabel;
    // A menu item's label is fixed once added: the items are replaced.
    section_->remove_all();
    section_->append(label_, "win.undo");
    section_->append(redoLabel_, "win.redo");
}

}  // namespace velmo
