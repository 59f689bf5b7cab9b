/*
 * Builds the label a key stroke is shown with and the hashes that let keys and strokes serve in
 * unordered containers. Both work on a key that holds either typed text or a special key, and ask
 * for the text first.
 */
#include "ui/values/key_stroke.hpp"

#include <string_view>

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
    // Reached only for a value outside the enumerators; the label then ends after its modifiers.
    return {};
}

}  // namespace

std::string KeyStroke::hint() const {
    std::string label;
    if (command) label += "Ctrl+";
    if (shift) label += "Shift+";
    if (const auto* character = std::get_if<std::string>(&key.value)) {
        // A blank would be invisible in the label, so it is named; command, shift and "k" give
        // "Ctrl+Shift+K".
        label += *character == " " ? std::string("Space") : uppercased(*character);
    } else {
        label += specialKeyName(std::get<InboxKey::Special>(key.value));
    }
    return label;
}

}  // namespace velmo

std::size_t std::hash<velmo::InboxKey>::operator()(const velmo::InboxKey& key) const noexcept {
    if (const auto* character = std::get_if<std::string>(&key.value)) {
        // The index of the held alternative goes in too, to keep text and special keys apart even
        // where their contents hash alike.
        return velmo::hashFields(key.value.index(), *character);
    }
    return velmo::hashFields(key.value.index(), std::get<velmo::InboxKey::Special>(key.value));
}

std::size_t std::hash<velmo::KeyStroke>::operator()(const velmo::KeyStroke& stroke) const noexcept {
    return velmo::hashFields(stroke.key, stroke.command, stroke.shift);
}
