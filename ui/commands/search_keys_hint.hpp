#pragma once
#include <optional>
#include <string>

#include "ui/commands/key_stroke.hpp"
#include "ui/commands/shortcut_action.hpp"

namespace velmo {

// The key hints of the search's controls: the hint of the stroke the shortcut table binds to the
// control's action, else a fixed text. It sits with the shortcut table rather than in the search
// room, which lies below the table's.
namespace SearchKeysHint {

// Where the bound strokes are looked up; the shortcut table unless a test binds otherwise.
using StrokeLookup = std::optional<KeyStroke> (*)(const ShortcutAction& action);

// Opening the search: "/" unless the table binds another stroke.
[[nodiscard]] std::string search(StrokeLookup lookup = nullptr);
// Going to All mail: "Ctrl+0" unless bound otherwise.
[[nodiscard]] std::string allMail(StrokeLookup lookup = nullptr);
// Searching Gmail too: "Ctrl+G" unless bound otherwise.
[[nodiscard]] std::string provider(StrokeLookup lookup = nullptr);

}  // namespace SearchKeysHint

}  // namespace velmo
