#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "ui/commands/key_stroke.hpp"

namespace velmo {

class ShortcutAction;

// The key caps of the account shortcuts: the hint of the first stroke the shortcut table binds to
// each action, or a fixed text where it binds none. Each is worked out once, on first use from any
// thread, and kept for the life of the process.
namespace AccountKeys {

// The palette's account command.
[[nodiscard]] const std::string& chooseAccount();
// The accounts tray's footer.
[[nodiscard]] const std::string& previousAccount();
[[nodiscard]] const std::string& nextAccount();
[[nodiscard]] const std::string& quickSwitch();
// The account quick switch, backwards.
[[nodiscard]] const std::string& quickSwitchBack();

// The cap of a stroke, or `fallback` without one. Pure.
[[nodiscard]] std::string capText(const std::optional<KeyStroke>& stroke, std::string_view fallback);
// The cap of the first stroke bound to `action` in the shortcut table, or `fallback`.
[[nodiscard]] std::string capText(const ShortcutAction& action, std::string_view fallback);

}  // namespace AccountKeys

}  // namespace velmo
