#pragma once
#include <string>

#include "ui/commands/shortcuts.hpp"

namespace velmo {

// The key caps of the to-do commands, for every view and command that shows one: the hint of the
// first stroke the shortcut table binds to each action, or a fixed text where it binds none. It
// sits with the to-do list rather than the trays because the inbox's palette commands, below the
// trays, show them too.
struct TodoKeys {
    std::string addTodo;       // "T"
    std::string toggleDone;    // "D"
    std::string when;          // "W"
    std::string today;         // "Ctrl+T"
    std::string addStep;       // "Shift+T"
    std::string stepUp;        // "Shift+↑"
    std::string stepDown;      // "Shift+↓"
    std::string expandThread;  // "Shift+Enter"
    std::string reply;         // "R"

    // The nine caps as `lookup` binds the actions. Pure.
    [[nodiscard]] static TodoKeys read(Shortcuts::StrokeLookup lookup);
    // The shortcut table's caps, worked out on first use from any thread and kept for the process.
    [[nodiscard]] static const TodoKeys& shared();

    bool operator==(const TodoKeys&) const = default;
};

}  // namespace velmo
