#pragma once
#include <giomm/menu.h>
#include <giomm/simpleaction.h>

#include <string>

#include "ui/observation/observer_list.hpp"

namespace Gtk {
class ApplicationWindow;
}

namespace velmo {

class UndoManager;

// The window actions "win.undo" and "win.redo" and their items in a menu section: "Undo" and the
// newest undo's name while the undo manager holds one ("Undo Archive"), then "Redo" and the newest
// redo's name ("Redo New Space"), each disabled while there is nothing to do. They have no
// accelerators of their own: the keyboard monitor routes Ctrl+Z and Ctrl+Shift+Z, leaving them to a
// text field that has the keyboard.
class UndoMenuItem {
public:
    UndoMenuItem(Gtk::ApplicationWindow& window, Glib::RefPtr<Gio::Menu> section, UndoManager& manager);
    UndoMenuItem(const UndoMenuItem&) = delete;
    UndoMenuItem& operator=(const UndoMenuItem&) = delete;

    [[nodiscard]] const std::string& label() const noexcept { return label_; }
    [[nodiscard]] bool isEnabled() const { return action_->get_enabled(); }
    [[nodiscard]] const std::string& redoLabel() const noexcept { return redoLabel_; }
    [[nodiscard]] bool isRedoEnabled() const { return redoAction_->get_enabled(); }

private:
    void refresh();

    UndoManager& manager_;
    Glib::RefPtr<Gio::Menu> section_;
    Glib::RefPtr<Gio::SimpleAction> action_;
    Glib::RefPtr<Gio::SimpleAction> redoAction_;
    std::string label_;
    std::string redoLabel_;
    Subscription changes_;
};

}  // namespace velmo
