/*
 * Works out the key caps of the account shortcuts from the shortcut table, with a fixed text for
 * an action that has no stroke. Each accessor goes through the `capText` overload for an action,
 * which looks up the stroke and leaves the choice between hint and fallback to the overload for a
 * stroke.
 */
#include "ui/trays/account_keys.hpp"

#include "ui/commands/shortcut_action.hpp"
#include "ui/commands/shortcuts.hpp"

namespace velmo::AccountKeys {

std::string capText(const std::optional<KeyStroke>& stroke, std::string_view fallback) {
    return stroke ? stroke->hint() : std::string(fallback);
}

std::string capText(const ShortcutAction& action, std::string_view fallback) {
    return capText(Shortcuts::stroke(action), fallback);
}

// Function-local statics: the first call builds each text, under the language's guard.
const std::string& chooseAccount() {
    // The table is read on the first call alone, so a binding changed after that does not show
    // here. The static also keeps the returned reference valid.
    static const std::string text = capText(ShortcutAction::chooseAccount, "G");
    return text;
}

const std::string& previousAccount() {
    static const std::string text = capText(ShortcutAction::previousAccount, ",");
    return text;
}

const std::string& nextAccount() {
    static const std::string text = capText(ShortcutAction::nextAccount, ".");
    return text;
}

const std::string& quickSwitch() {
    static const std::string text = capText(ShortcutAction::quickSwitchAccount(true), "Ctrl+Tab");
    return text;
}

const std::string& quickSwitchBack() {
    static const std::string text = capText(ShortcutAction::quickSwitchAccount(false), "Ctrl+Shift+Tab");
    return text;
}

}  // namespace velmo::AccountKeys
