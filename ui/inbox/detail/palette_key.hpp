#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "ui/commands/shortcut_action.hpp"
#include "ui/commands/shortcuts.hpp"

namespace velmo::detail {

// The label of the shortcut table's first stroke for the action; none when the table binds none.
[[nodiscard]] inline std::optional<std::string> boundPaletteKey(const ShortcutAction& action) {
    const auto stroke = Shortcuts::stroke(action);
    return stroke ? std::optional(stroke->hint()) : std::nullopt;
}

// The same label, or the fixed text the command shows when the table binds none.
[[nodiscard]] inline std::string paletteKey(const ShortcutAction& action, std::string_view fallback) {
    return boundPaletteKey(action).value_or(std::string(fallback));
}

}  // namespace velmo::detail
