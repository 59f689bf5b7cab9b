#pragma once
#include <giomm/menu.h>
#include <giomm/simpleaction.h>

#include <string>

#include "ui/observation/observer_list.hpp"

namespace velmo {

class UndoManager;

// The items of the command table's "win.undo" and "win.redo" in a menu section: "Undo" and the
// newest undo's name while the undo manager holds one ("Undo Archive"), then "Redo" and the newest
// redo's name ("Redo New Space"). The actions are the table's, enabled while the undo and redo
// commands can run and running them as Ctrl+Z and Ctrl+Shift+Z do; they have no accelerators, as
// the keyboard monitor routes those keys, leaving them to a text field that has the keyboard.
class UndoMenuItem {
public:
    UndoMenuItem(Glib::RefPtr<Gio::Menu> section, UndoManager& manager, Glib::RefPtr<Gio::SimpleAction> undo,
                 Glib::RefPtr<Gio::SimpleAction> redo);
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
