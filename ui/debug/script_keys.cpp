/*
 * Translates the key names and texts of a script into key values. scriptKey strips modifier
 * prefixes, looks the rest up in the table from scriptKeyNames and adds the role that roleOf
 * derives from the keysym. scriptTextKeys takes the other path: it bypasses the table and makes
 * one key of each character of a text.
 */
#include "ui/debug/script_keys.hpp"

#include "platform/text/grapheme_clusters.hpp"

namespace velmo {
namespace {

// X keysyms of the named keys that are no printable character.
constexpr unsigned kReturn = 0xff0d;
constexpr unsigned kTab = 0xff09;
constexpr unsigned kBackSpace = 0xff08;
constexpr unsigned kEscape = 0xff1b;
constexpr unsigned kLeft = 0xff51;
constexpr unsigned kUp = 0xff52;
constexpr unsigned kRight = 0xff53;
constexpr unsigned kDown = 0xff54;

// Works from the keysym and not the name, so two names of one key, such as "," and "comma", get
// the same role. Keys without a case of their own count as characters.
ScriptKeyRole roleOf(unsigned keyval) {
    switch (keyval) {
        case kReturn: return ScriptKeyRole::return_;
        case kTab: return ScriptKeyRole::tab;
        case ' ': return ScriptKeyRole::space;
        case kBackSpace: return ScriptKeyRole::backSpace;
        case kEscape: return ScriptKeyRole::escape;
        case kLeft: return ScriptKeyRole::left;
        case kRight: return ScriptKeyRole::right;
        case kDown: return ScriptKeyRole::down;
        case kUp: return ScriptKeyRole::up;
        default: return ScriptKeyRole::character;
    }
}

}  // namespace

// The table is built on the first call and shared after that, so the reference stays valid for
// later callers. The arrow keys have an empty text because they type nothing.
const std::vector<ScriptKeyName>& scriptKeyNames() {
    // A printable key's keysym is its Latin-1 code; the texts are what GDK's keys type ("delete"
    // is BackSpace, which types the backspace character).
    static const std::vector<ScriptKeyName> names = {
        {"a", 'a', "a"}, {"s", 's', "s"}, {"d", 'd', "d"}, {"f", 'f', "f"}, {"h", 'h', "h"},
        {"g", 'g', "g"}, {"z", 'z', "z"}, {"x", 'x', "x"}, {"c", 'c', "c"}, {"w", 'w', "w"},
        {"e", 'e', "e"}, {"r", 'r', "r"}, {"t", 't', "t"}, {"1", '1', "1"}, {"2", '2', "2"},
        {"3", '3', "3"}, {"4", '4', "4"}, {"6", '6', "6"}, {"5", '5', "5"}, {"9", '9', "9"},
        {"7", '7', "7"}, {"8", '8', "8"}, {"0", '0', "0"}, {"u", 'u', "u"}, {"return", kReturn, "\r"},
        {"j", 'j', "j"}, {"k", 'k', "k"}, {",", ',', ","}, {"comma", ',', ","}, {"/", '/', "/"},
        {"slash", '/', "/"}, {"n", 'n', "n"}, {"m", 'm', "m"}, {"period", '.', "."}, {"tab", kTab, "\t"},
        {"space", ' ', " "}, {"delete", kBackSpace, "\b"}, {"escape", kEscape, "\x1b"}, {"left", kLeft, ""},
        {"right", kRight, ""}, {"down", kDown, ""}, {"up", kUp, ""},
    };
    return names;
}

// Prefixes are read once each in a fixed order: ctrl, cmd, shift. "ctrl+shift+z" gives both flags
// and "z", but "shift+ctrl+z" leaves "ctrl+z", which is no name in the table, and so gives none.
std::optional<ScriptKey> scriptKey(std::string_view argument) {
    ScriptKey key;
    if (argument.starts_with("ctrl+")) {
        argument.remove_prefix(5);
        key.control = true;
    }
    if (argument.starts_with("cmd+")) {
        argument.remove_prefix(4);
        // Sets the same flag as "ctrl+", so "cmd+a" and "ctrl+a" give equal keys.
        key.control = true;
    }
    if (argument.starts_with("shift+")) {
        argument.remove_prefix(6);
        key.shift = true;
    }
    for (const ScriptKeyName& each : scriptKeyNames()) {
        if (each.name != argument) continue;
        key.keyval = each.keyval;
        // The text is the table's, whatever the modifiers: "shift+a" carries "a" with the shift
        // flag set.
        key.text = std::string(each.text);
        key.role = roleOf(each.keyval);
        return key;
    }
    // Reached for a name missing from the table, and for a prefix with nothing after it.
    return std::nullopt;
}

std::vector<ScriptKey> scriptTextKeys(std::string_view text) {
    std::vector<ScriptKey> keys;
    // Cutting at grapheme boundaries keeps a letter and its combining accent in one key.
    const std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    // Neighbouring boundaries enclose one character, so there is one key fewer than boundaries.
    // Writing index + 1 on the left avoids size() - 1, which would wrap around for an empty list.
    for (std::size_t index = 0; index + 1 < boundaries.size(); ++index) {
        // No key value: a character is typed as text, as an input method commits it.
        keys.push_back({.keyval = 0, .text = std::string(text.substr(boundaries[index], boundaries[index + 1] - boundaries[index]))});
    }
    return keys;
}

}  // namespace velmo
