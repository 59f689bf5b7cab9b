#pragma once
// The application's one list of commands: each has an id (the name of its toolkit action,
// `win.<id>` or `app.<id>`), its keys from the shortcut table, whether it can run now and what it
// performs. Keys, buttons, menus and the palette all run a command through its entry here, so
// they agree on whether it may run and on what it does. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/commands/key_stroke.hpp"
#include "ui/commands/shortcut_action.hpp"
#include "ui/observation/observer_list.hpp"

namespace velmo {

class InboxCommand;

// One command of the table, as written once.
struct Command {
    // Where its toolkit action lives: the main window's actions or the application's.
    enum class Scope { window, application };
    // Whose table binds it: the shown inbox's, or the application's, which answers while no window
    // shows an inbox (before the session is ready, between its generations).
    enum class Lifetime { inbox, application };

    std::string_view id;
    Scope scope = Scope::window;
    // The shortcut table's case whose strokes are this command's keys; none for the commands
    // with keys of their own (the arrows over the list, Shift with the moves).
    std::optional<ShortcutAction::Case> shortcut{};
    // The cases with data (a stack, a space's number, a direction) take it as a number, the
    // action's parameter.
    bool takesNumber = false;
    // The toolkit type of a command's parameter of text: "s" for one text, "(ss)" for two; empty
    // for the others. Its calls carry the texts, in order.
    std::string_view textType{};
    Lifetime lifetime = Lifetime::inbox;

    [[nodiscard]] bool takesText() const noexcept { return !textType.empty(); }
    // "win.archive", "app.settings".
    [[nodiscard]] std::string actionName() const;
    // Whether a menu may name the command for one row of a list: its action then takes the row
    // (-1 for the list's own targets, as its keys and bars act on them).
    [[nodiscard]] bool takesRow() const;
};

// A command asked for: its id and, for those that take one, the number.
struct CommandCall {
    std::string_view id;
    int number = 0;
    // The row a context menu's item acts on; none for the targets the keys act on.
    std::optional<int> row{};
    // The texts of a command that takes text: a sidebar menu's target, a notification's id.
    std::vector<std::string> texts{};

    // The call a shortcut-table action stands for, and an inbox command's.
    [[nodiscard]] static CommandCall of(const ShortcutAction& action);
    [[nodiscard]] static CommandCall of(const InboxCommand& command);

    bool operator==(const CommandCall&) const = default;
};

class CommandTable {
public:
    // How a room that owns a command runs it; the number is the call's.
    struct Performer {
        std::function<bool(int number)> isAvailable;
        std::function<void(int number)> perform;
    };

    // Every command, in the shortcut table's order, then those with keys of their own, then the
    // palette's that no key reaches.
    [[nodiscard]] static const std::vector<Command>& all();
    [[nodiscard]] static const Command* find(std::string_view id);
    // The strokes the shortcut table binds to the call, in its order; empty for a command whose
    // keys are not the table's.
    [[nodiscard]] static std::vector<KeyStroke> keys(const CommandCall& call);
    // The toolkit accelerators of the call's keys that may run before the focused widget sees
    // them: chords with Ctrl and the function keys. A bare letter, Delete or an arrow belongs to
    // a focused text field first, so those stay with the window's key routing.
    [[nodiscard]] static std::vector<std::string> accelerators(const CommandCall& call);
    // The call a stroke stands for when it is one of those chords; none for any other stroke.
    [[nodiscard]] static std::optional<CommandCall> chord(const KeyStroke& stroke);

    // The number a call's action takes: the number of a command that takes one, the row (-1 for
    // none) of a row command; none for an action without a parameter.
    [[nodiscard]] static std::optional<int> actionParameter(const CommandCall& call);
    // The toolkit's detailed name of a call: "win.archive(-1)", "win.show-space(3)".
    [[nodiscard]] static std::string detailedActionName(const CommandCall& call);

    // How a room that owns a command of text runs it; the texts are the call's.
    struct TextPerformer {
        std::function<bool(const std::vector<std::string>& texts)> isAvailable;
        std::function<void(const std::vector<std::string>& texts)> perform;
    };

    // The owner's performer for an id of the table, in place of an earlier one; an id the table
    // lacks, or one whose parameter is of the other kind, throws `std::invalid_argument`.
    void bind(std::string_view id, Performer performer);
    void bindText(std::string_view id, TextPerformer performer);
    void unbind(std::string_view id);
    // False for a command no owner has bound.
    [[nodiscard]] bool isBound(std::string_view id) const;
    // The performer bound to an id, so a room above its owner can add its own conditions around it.
    [[nodiscard]] std::optional<Performer> performer(std::string_view id) const;
    [[nodiscard]] bool isAvailable(const CommandCall& call) const;
    // Runs the call when it is available; false when it is not (nothing ran).
    bool perform(const CommandCall& call);

    // A command of a row, as a context menu runs it: bound by the menu's owner, which knows what it
    // offered on that row, apart from the command's own performer. Available while bound.
    using RowPerformer = std::function<void(int row)>;
    void bindRow(std::string_view id, RowPerformer performer);
    void unbindRow(std::string_view id);

    // Told when what makes commands available may have changed, so the toolkit's actions read
    // their enabled state again.
    void availabilityMayHaveChanged() const { availabilityChanges_.notify(); }
    [[nodiscard]] Subscription onAvailabilityChanged(std::function<void()> observer) {
        return availabilityChanges_.subscribe(std::move(observer));
    }

private:
    std::unordered_map<std::string_view, Performer> performers_;
    std::unordered_map<std::string_view, RowPerformer> rowPerformers_;
    std::unordered_map<std::string_view, TextPerformer> textPerformers_;
    ObserverList<> availabilityChanges_;
};

}  // namespace velmo
