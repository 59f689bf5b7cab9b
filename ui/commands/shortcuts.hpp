#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/enums/raw_value.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/commands/shortcut_action.hpp"

namespace velmo {

// One line of the shortcut list: a title and the strokes it binds. Identified by `id`, which is
// always the title; equality and hashing cover all five fields.
struct Shortcut {
    // The sections of the settings list; the raw text is the section's title.
    enum class Group { navigation, threads, todos, general };

    struct Binding {
        KeyStroke stroke;
        ShortcutAction action;

        bool operator==(const Binding&) const = default;
    };

    std::string id;
    std::string title;
    Group group = Group::navigation;
    std::vector<Binding> bindings;  // one line may bind several strokes, to one action or a family
    bool isRange = false;           // a numbered run, shown by its first and last stroke

    Shortcut(std::string title, Group group, std::vector<Binding> bindings, bool isRange);
    // Every stroke bound to the one action.
    Shortcut(std::string title, Group group, const std::vector<KeyStroke>& strokes, ShortcutAction action);

    // The strokes' hints in binding order; a range of three or more shows its first and last.
    [[nodiscard]] std::vector<std::string> hints() const;
    // The strokes as a screen reader says them: a range as its first " to " its last (every
    // binding counts, not only the shown ones), else all joined by " or " ("J or Down arrow").
    [[nodiscard]] std::string spokenKeys() const;

    bool operator==(const Shortcut&) const = default;
};

template <>
struct RawNames<Shortcut::Group> {
    static constexpr std::pair<Shortcut::Group, std::string_view> table[] = {
        {Shortcut::Group::navigation, "Navigation"},
        {Shortcut::Group::threads, "Threads"},
        {Shortcut::Group::todos, "To-dos"},
        {Shortcut::Group::general, "General"},
    };
};

// The application's one table of keyboard shortcuts, which the window's key handling, the hints
// beside commands and the settings list all read. The table and its two lookups are built once,
// on first use from any thread, and never change.
namespace Shortcuts {

// The 41 lines in their listed order.
[[nodiscard]] const std::vector<Shortcut>& all();
// The lines of one group, in table order.
[[nodiscard]] std::vector<Shortcut> shortcuts(Shortcut::Group group);
// The action bound to exactly this stroke (same key, same modifiers).
[[nodiscard]] std::optional<ShortcutAction> action(const KeyStroke& stroke);
// The first stroke in table order bound to exactly this action, data included.
[[nodiscard]] std::optional<KeyStroke> stroke(const ShortcutAction& action);
// Where a hint looks its strokes up: `stroke` unless a test binds otherwise.
using StrokeLookup = std::optional<KeyStroke> (*)(const ShortcutAction& action);

}  // namespace Shortcuts

}  // namespace velmo

template <>
struct std::hash<velmo::Shortcut::Binding> {
    std::size_t operator()(const velmo::Shortcut::Binding& binding) const noexcept;
};

template <>
struct std::hash<velmo::Shortcut> {
    std::size_t operator()(const velmo::Shortcut& shortcut) const noexcept;
};
