#pragma once
#include <giomm/simpleaction.h>
#include <glibmm/refptr.h>

#include <string_view>
#include <vector>

#include "ui/commands/command_table.hpp"

namespace velmo {

// Every command of the command table as one toolkit action, made once: the window's commands for
// the application window to add (`win.<id>`), the application's for the application
// (`app.<id>`). An action runs its command through the table it follows (the shown inbox's) and is
// enabled while the command is available there; while it follows none every action is off.
// Buttons and menu items name these actions, so they and the keys reach one place. The keys'
// chords are no toolkit accelerators: the window runs them through `activate` after its key
// routing, which alone knows where the keys are (a tray, the settings, a first-run field). The action of a
// row command takes the row a context menu's item acts on, -1 for the keys' own targets, and is
// also on while a menu has bound its rows; a command of text is on while it is bound, and asks its
// availability with the call's texts as it runs. The commands of one lifetime are made: the shown
// inbox's for the window, the application's for the application itself. Main thread only.
class WindowCommands {
public:
    explicit WindowCommands(Command::Lifetime lifetime = Command::Lifetime::inbox);
    ~WindowCommands();
    WindowCommands(const WindowCommands&) = delete;
    WindowCommands& operator=(const WindowCommands&) = delete;

    // Follows `table` (none for no table), reading every enabled state now and at each change.
    void follow(CommandTable* table);
    [[nodiscard]] const std::vector<Glib::RefPtr<Gio::SimpleAction>>& windowActions() const noexcept {
        return windowActions_;
    }
    [[nodiscard]] const std::vector<Glib::RefPtr<Gio::SimpleAction>>& applicationActions() const noexcept {
        return applicationActions_;
    }
    // Runs the call through its action when its command is available now; false when it is not or
    // no table is followed (nothing ran).
    bool activate(const CommandCall& call);
    // The action of a command of the table; none for an id it lacks.
    [[nodiscard]] Glib::RefPtr<Gio::SimpleAction> action(std::string_view id) const;

private:
    struct Entry {
        const Command* command;
        Glib::RefPtr<Gio::SimpleAction> action;
        sigc::connection activated;
    };

    void refresh();
    bool run(const Command& command, const CommandCall& call);

    std::vector<Entry> entries_;
    std::vector<Glib::RefPtr<Gio::SimpleAction>> windowActions_;
    std::vector<Glib::RefPtr<Gio::SimpleAction>> applicationActions_;
    CommandTable* table_ = nullptr;
    Subscription followed_;
};

}  // namespace velmo
