#pragma once
// The Shortcuts section: every keyboard shortcut of the application, grouped as the shortcut
// table groups them, read only. Main thread only.
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <vector>

#include "ui/commands/shortcuts.hpp"

namespace velmo {

class KeyHint;
class SettingsModule;

// One shortcut: its title, then its key caps ("to" between a range's first and last). One
// element for assistive technologies: the title, ": " and the keys in words.
class ShortcutRow : public Glib::ExtraClassInit, public Gtk::Box {
public:
    explicit ShortcutRow(const Shortcut& shortcut);
    ~ShortcutRow() override;

    [[nodiscard]] const std::string& id() const noexcept { return id_; }
    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    // The texts shown after the title, in order: key caps and the word "to".
    [[nodiscard]] std::vector<std::string> shownKeys() const;
    [[nodiscard]] const std::string& accessibilityLabel() const noexcept { return label_; }

private:
    std::string id_;
    std::string label_;
    Gtk::Label title_;
    Gtk::Box spacer_;
    std::vector<std::unique_ptr<Gtk::Widget>> keys_;
};

class ShortcutsSection : public Gtk::Box {
public:
    ShortcutsSection();
    ~ShortcutsSection() override;

    [[nodiscard]] std::vector<SettingsModule*> modules() const;
    [[nodiscard]] std::vector<ShortcutRow*> rows() const;

private:
    std::vector<std::unique_ptr<SettingsModule>> modules_;
    std::vector<std::unique_ptr<ShortcutRow>> rows_;
};

}  // namespace velmo
