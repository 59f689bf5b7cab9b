/*
 * Turns a key stroke into the three texts the application needs and hashes strokes for use as map
 * keys. hint builds the visible label, spoken passes that label through spokenKey, and accelerator
 * builds the toolkit's name straight from the fields. Because the spoken form is parsed back out
 * of the label, the modifier prefixes and key names written by hint must match what spokenKey
 * looks for.
 */
#include "ui/commands/key_stroke.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/hash/hash_fields.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

std::string_view specialKeyName(InboxKey::Special key) noexcept {
    switch (key) {
        case InboxKey::Special::up: return "\u2191";
        case InboxKey::Special::down: return "\u2193";
        case InboxKey::Special::left: return "\u2190";
        case InboxKey::Special::right: return "\u2192";
        case InboxKey::Special::return_: return "Enter";
        case InboxKey::Special::escape: return "Esc";
        case InboxKey::Special::tab: return "Tab";
        case InboxKey::Special::delete_: return "Delete";
        case InboxKey::Special::f9: return "F9";
    }
    // Reached only by a value that is none of the enumerators; such a key gets an empty name.
    return {};
}

// The keys `hint` writes as a glyph or a short form, and their spoken names.
constexpr std::pair<std::string_view, std::string_view> kSpokenKeyNames[] = {
    {"Esc", "Escape"},
    {"Enter", "Return"},
    {"Space", "Space bar"},
    {"\u2190", "Left arrow"},
    {"\u2192", "Right arrow"},
    {"\u2191", "Up arrow"},
    {"\u2193", "Down arrow"},
};

}  // namespace

std::string spokenKey(std::string_view hint) {
    std::string spoken;
    // The modifiers lead the hint, each joined to what follows by "+"; a key of its own ("Ctrl++")
    // keeps its "+".
    for (const auto& [modifier, word] : {std::pair<std::string_view, std::string_view>{"Ctrl+", "Control "},
                                         std::pair<std::string_view, std::string_view>{"Shift+", "Shift "}}) {
        // The size must exceed the prefix so that some key is left over: "Ctrl++" loses "Ctrl+"
        // and keeps "+", while a bare "Ctrl+" is left whole. Ctrl is tried before Shift, the order
        // hint writes them in; "Shift+Ctrl+X" would lose just its "Shift+".
        if (hint.size() > modifier.size() && hint.starts_with(modifier)) {
            spoken += word;
            hint.remove_prefix(modifier.size());
        }
    }
    // Only the key as a whole is renamed: "Spaces" or "Escape" stay as they are.
    const auto named = std::find_if(std::begin(kSpokenKeyNames), std::end(kSpokenKeyNames),
                                    [hint](const auto& entry) { return entry.first == hint; });
    // By now hint holds the key alone. For "Ctrl+A" that is "A", which has no entry and is added
    // unchanged, giving "Control A"; an empty hint gives an empty result.
    spoken += named == std::end(kSpokenKeyNames) ? hint : named->second;
    return spoken;
}

std::string KeyStroke::hint() const {
    std::string label;
    if (command) label += "Ctrl+";
    if (shift) label += "Shift+";
    if (const auto* character = std::get_if<std::string>(&key.value)) {
        // A blank would be invisible in a label, so the space key is spelled out. Other characters
        // are stored in lower case and shown in upper case, "r" with shift as "Shift+R".
        label += *character == " " ? std::string("Space") : uppercased(*character);
    } else {
        label += specialKeyName(std::get<InboxKey::Special>(key.value));
    }
    return label;
}

std::string KeyStroke::spoken() const { return spokenKey(hint()); }

std::string KeyStroke::accelerator() const {
    std::string named = std::string(command ? "<Control>" : "") + (shift ? "<Shift>" : "");
    if (const auto* special = std::get_if<InboxKey::Special>(&key.value)) {
        using Special = InboxKey::Special;
        switch (*special) {
            case Special::up: return named + "Up";
            case Special::down: return named + "Down";
            case Special::left: return named + "Left";
            case Special::right: return named + "Right";
            case Special::return_: return named + "Return";
            case Special::escape: return named + "Escape";
            case Special::tab: return named + "Tab";
            case Special::delete_: return named + "Delete";
            case Special::f9: return named + "F9";
        }
        return named;
    }
    const auto& character = std::get<std::string>(key.value);
    // These keys go by name instead of by the character they type, so Ctrl with "," becomes
    // "<Control>comma".
    static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
        {" ", "space"}, {",", "comma"}, {".", "period"}, {"/", "slash"}};
    for (const auto& [typed, name] : kNamed) {
        if (character == typed) return named + std::string(name);
    }
    // Any other character is its own name and stays in lower case: shift and "r" give "<Shift>r",
    // where hint shows "Shift+R".
    return named + character;
}

}  // namespace velmo

std::size_t std::hash<velmo::InboxKey>::operator()(const velmo::InboxKey& key) const noexcept {
    if (const auto* character = std::get_if<std::string>(&key.value)) {
        // The variant's index goes in as well, so that a typed character and a special key are
        // told apart by their kind and not just by their content.
        return velmo::hashFields(key.value.index(), *character);
    }
    return velmo::hashFields(key.value.index(), std::get<velmo::InboxKey::Special>(key.value));
}

std::size_t std::hash<velmo::KeyStroke>::operator()(const velmo::KeyStroke& stroke) const noexcept {
    // Takes in the same three fields that equality compares. A field added to KeyStroke has to
    // take part in equality, and equal strokes must go on hashing alike, or map lookups miss.
    return velmo::hashFields(stroke.key, stroke.command, stroke.shift);
}
