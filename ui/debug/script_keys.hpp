#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// The keys a script tells apart by the key itself rather than by what it types.
enum class ScriptKeyRole { character, return_, tab, space, backSpace, escape, left, right, down, up };

// One key a script names: the toolkit's key value (X keysyms, which GDK's key values are), what
// it types and the modifiers held.
struct ScriptKey {
    ScriptKeyRole role = ScriptKeyRole::character;
    unsigned keyval = 0;
    std::string text{};
    bool control = false;
    bool shift = false;

    bool operator==(const ScriptKey&) const = default;
};

// The 42 key names a "key" step may send, each with its key value and the text it types; names
// are exact and case-sensitive, so capitals and the letters outside the table are no key.
struct ScriptKeyName {
    std::string_view name;
    unsigned keyval;
    std::string_view text;
};
[[nodiscard]] const std::vector<ScriptKeyName>& scriptKeyNames();

// A "key" argument: "ctrl+", then "cmd+", then "shift+", each tested once and in that order (both
// of the first two mean Ctrl here), and then a name of the table. "cmd+ctrl+k" leaves "ctrl+k",
// which is no name: none. Shift does not change the text ("shift+k" types "k" with Shift held).
[[nodiscard]] std::optional<ScriptKey> scriptKey(std::string_view argument);

// The keys a "text" step types: one per user-perceived character, with no modifiers and the
// character as its text.
[[nodiscard]] std::vector<ScriptKey> scriptTextKeys(std::string_view text);

}  // namespace velmo
