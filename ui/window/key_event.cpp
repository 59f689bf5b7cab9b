/*
 * Reduces a raw key event to the forms that key handling compares: a lower-cased first character,
 * a yes or no for the context-menu keys, or an InboxKey. typedInboxKey builds on inboxKey and only
 * swaps in the typed text, so a key that inboxKey rejects is not rescued by its text. Length is
 * counted in grapheme clusters, so a two-byte Cyrillic letter is one character.
 */
#include "ui/window/key_event.hpp"

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

std::string firstKeyCharacter(const KeyEvent& event) {
    if (event.characters.empty()) return {};
    std::string lower = lowercased(event.characters);
    // Measured after lower-casing, which can change the byte length: "Ab" becomes "ab" and is cut
    // to "a".
    lower.resize(graphemePrefixLength(lower, 1));
    return lower;
}

bool opensContextMenu(const KeyEvent& event) {
    if (event.type != KeyEvent::Type::keyDown) return false;
    if (event.key == KeyEvent::Key::menu) return event.modifiers.none();
    const KeyEvent::Modifiers shiftOnly{.shift = true};
    // The modifiers must match exactly, so Ctrl+Shift+F10 opens nothing.
    return event.key == KeyEvent::Key::f10 && event.modifiers == shiftOnly;
}

std::optional<InboxKey> inboxKey(const KeyEvent& event) {
    using Key = KeyEvent::Key;
    using Special = InboxKey::Special;
    switch (event.key) {
        case Key::return_:
        case Key::keypadEnter: return InboxKey::special(Special::return_);
        case Key::space: return InboxKey::character(" ");
        case Key::backSpace:
        case Key::delete_: return InboxKey::special(Special::delete_);
        case Key::escape: return InboxKey::special(Special::escape);
        case Key::left: return InboxKey::special(Special::left);
        case Key::right: return InboxKey::special(Special::right);
        case Key::down: return InboxKey::special(Special::down);
        case Key::up: return InboxKey::special(Special::up);
        case Key::tab:
        case Key::f9:
        case Key::f10:
        case Key::menu: return std::nullopt;
        case Key::other: break;
    }
    if (event.characters.empty()) return std::nullopt;
    std::string character = lowercased(event.characters);
    if (graphemeCount(character) != 1) return std::nullopt;
    if (!isLetterOrNumberCharacter(character) && !isPunctuationCharacter(character)) return std::nullopt;
    return InboxKey::character(std::move(character));
}

std::optional<InboxKey> typedInboxKey(const KeyEvent& event) {
    auto key = inboxKey(event);
    // Keys known by themselves keep their meaning whatever text they carry.
    if (!key || event.key != KeyEvent::Key::other) return key;
    const std::string& typed = event.text;
    if (graphemeCount(typed) == 1 && (isLetterOrNumberCharacter(typed) || isPunctuationCharacter(typed))) {
        return InboxKey::character(typed);
    }
    // Text that is empty or not one accepted character falls back to the first-group key:
    // characters "w" with empty text gives "w".
    return key;
}

}  // namespace velmo
