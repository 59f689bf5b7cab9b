#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace velmo {

// One key as the window's keyboard handling reports it. A typed character is the text its key
// produces without modifiers, in lower case, so an upper-case character matches no table entry;
// two characters are equal when their texts are.
struct InboxKey {
    // The keys that type nothing. `return_` and `delete_` are the Enter and Delete keys (spelled
    // so because both names are C++ keywords); `f9` stands in for a chord this desktop has no
    // second modifier for (see `Shortcuts`).
    enum class Special { up, down, left, right, return_, escape, tab, delete_, f9 };

    std::variant<std::string, Special> value;

    [[nodiscard]] static InboxKey character(std::string character) { return {std::move(character)}; }
    [[nodiscard]] static InboxKey special(Special key) { return {key}; }

    bool operator==(const InboxKey&) const = default;
};

// A key with its modifiers. `command` is the Ctrl key here: the shortcuts were drawn up for a
// keyboard with a separate command key, and Ctrl is where this desktop's shortcuts sit. There is
// no Alt modifier in any shortcut.
struct KeyStroke {
    InboxKey key;
    bool command = false;
    bool shift = false;

    // The label shown beside a command: "Ctrl", then "Shift", each only when held, then the key,
    // joined by "+" ("Ctrl+Shift+Z", "Shift+R", "J", "Esc", "↓").
    [[nodiscard]] std::string hint() const;
    // The label as a screen reader says it (`spokenKey` of `hint`): "Control Shift M".
    [[nodiscard]] std::string spoken() const;
    // The toolkit's accelerator of the stroke: "<Control>3", "<Shift>r", "space", "Return", "F9".
    [[nodiscard]] std::string accelerator() const;

    bool operator==(const KeyStroke&) const = default;
};

// A hint as a screen reader should say it: the modifiers as words ("Control ", "Shift "), then the
// key, named in words where its label is a glyph or a short form ("Esc" is "Escape", "Enter"
// "Return", "Space" "Space bar", "↓" "Down arrow"): "Ctrl+Shift+Z" is "Control Shift Z".
[[nodiscard]] std::string spokenKey(std::string_view hint);

}  // namespace velmo

template <>
struct std::hash<velmo::InboxKey> {
    std::size_t operator()(const velmo::InboxKey& key) const noexcept;
};

template <>
struct std::hash<velmo::KeyStroke> {
    std::size_t operator()(const velmo::KeyStroke& stroke) const noexcept;
};
