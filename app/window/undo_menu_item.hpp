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

// The window action "win.undo" and its item in a menu section: "Undo" and the newest action's name
// while the undo manager holds one ("Undo Archive"), disabled otherwise. It has no accelerator of
// its own: the keyboard monitor routes Ctrl+Z, leaving it to a text field that has the keyboard.
class UndoMenuItem {
public:
    UndoMenuItem(Gtk::ApplicationWindow& window, Glib::RefPtr<Gio::Menu> section, UndoManager& manager);
    UndoMenuItem(const UndoMenuItem&) = delete;
    UndoMenuItem& operator=(const UndoMenuItem&) = delete;

    [[nodiscard]] const std::string& label() const noexcept { return label_; }
    [[nodiscard]] bool isEnabled() const { return action_->get_enabled(); }

private:
    void refresh();

    UndoManager& manager_;
    Glib::RefPtr<Gio::Menu> section_;
    Glib::RefPtr<Gio::SimpleAction> action_;
    std::string label_;
    Subscription changes_;
};

}  // namespace velmo
