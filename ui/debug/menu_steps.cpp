/*
 * Turns menus and script arguments into plain values and text. Menu labels lose their mnemonic
 * marks in shownMenuTitle, accelerators become key labels in menuKeyLabel by way of inboxKeyNamed,
 * and menuFileText lists finished items. On the script's side, rightClickArgument splits off a
 * point and an item name, PendingMenuPick holds a name until a top-level menu opens, and
 * menuItemNamed finds its index. Only PendingMenuPick keeps state.
 */
#include "ui/debug/menu_steps.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/debug/script_target.hpp"

namespace velmo {
namespace {

using MenuKeySpecial = InboxKey::Special;

// The key names of the toolkit's accelerators that the shortcut table labels as keys of its own.
constexpr std::array<std::pair<std::string_view, MenuKeySpecial>, 13> kSpecialKeyNames{{
    {"Return", MenuKeySpecial::return_},
    {"ISO_Enter", MenuKeySpecial::return_},
    {"KP_Enter", MenuKeySpecial::return_},
    {"Escape", MenuKeySpecial::escape},
    {"Tab", MenuKeySpecial::tab},
    {"ISO_Left_Tab", MenuKeySpecial::tab},
    {"Delete", MenuKeySpecial::delete_},
    {"KP_Delete", MenuKeySpecial::delete_},
    {"Up", MenuKeySpecial::up},
    {"Down", MenuKeySpecial::down},
    {"Left", MenuKeySpecial::left},
    {"Right", MenuKeySpecial::right},
    {"F9", MenuKeySpecial::f9},
}};

// Key names of printable keys that are no character themselves.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kCharacterKeyNames{{
    {"space", " "},
    {"comma", ","},
    {"period", "."},
    {"slash", "/"},
    {"minus", "-"},
    {"plus", "+"},
    {"equal", "="},
    {"semicolon", ";"},
    {"apostrophe", "'"},
    {"backslash", "\\"},
}};

// Tries the special names, then the names of printable keys, then a single character. Names are
// matched in exact case, and an unknown one gives none so that the caller can write it unchanged.
std::optional<InboxKey> inboxKeyNamed(std::string_view name) {
    for (const auto& [keyName, special] : kSpecialKeyNames) {
        if (keyName == name) return InboxKey::special(special);
    }
    for (const auto& [keyName, text] : kCharacterKeyNames) {
        if (keyName == name) return InboxKey::character(std::string(text));
    }
    // A key named by the one character it types ("a", "1", "é").
    if (!name.empty() && graphemeCount(name) == 1 && name.find_first_of(" \t") == std::string_view::npos) {
        // Lower case makes "R" and "r" the same key; Shift is carried separately by the caller.
        return InboxKey::character(lowercased(name));
    }
    return std::nullopt;
}

}  // namespace

std::string menuFileLine(const MenuFileItem& item) {
    if (item.isSeparator) return "---";
    std::string line = item.title;
    if (!item.key.empty()) line += "  [" + item.key + "]";
    if (!item.isEnabled) line += "  (disabled)";
    return line;
}

std::string menuFileText(const std::vector<MenuFileItem>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The line feed goes between items, so the text has no trailing one and an empty menu
        // gives an empty text.
        if (i > 0) text += '\n';
        text += menuFileLine(items[i]);
    }
    return text;
}

std::optional<std::size_t> menuItemNamed(const std::vector<MenuFileItem>& items, std::string_view name) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A separator's title is normally empty and would otherwise match an empty name.
        if (items[i].isSeparator) continue;
        std::string named = items[i].title;
        // Only the title is rewritten, so a name written with spaces matches nothing.
        std::replace(named.begin(), named.end(), ' ', '-');
        if (named == name) return i;
    }
    return std::nullopt;
}

std::string shownMenuTitle(std::string_view label) {
    std::string shown;
    shown.reserve(label.size());
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] != '_') {
            shown += label[i];
            continue;
        }
        // The length is tested first, so a final lone underscore reads nothing past the end and is
        // just dropped. In "a__b" the first underscore writes one and skips the second.
        if (i + 1 < label.size() && label[i + 1] == '_') {
            shown += '_';
            ++i;
        }
    }
    return shown;
}

std::string menuKeyLabel(std::string_view accelerator) {
    bool control = false;
    bool shift = false;
    bool alt = false;
    while (accelerator.starts_with('<')) {
        const std::size_t close = accelerator.find('>');
        // An unclosed "<" stays in the key name. Without this break, close + 1 would wrap to 0,
        // nothing would be removed and the loop would never end.
        if (close == std::string_view::npos) break;
        // The toolkit reads modifier names in any case.
        const std::string modifier = asciiLowercased(accelerator.substr(0, close + 1));
        if (modifier == "<control>" || modifier == "<ctrl>" || modifier == "<primary>") {
            control = true;
        } else if (modifier == "<shift>") {
            shift = true;
        } else if (modifier == "<alt>" || modifier == "<mod1>") {
            alt = true;
        }
        // Removed even when the modifier is not one of those above, which then leaves no trace in
        // the label.
        accelerator.remove_prefix(close + 1);
    }
    const std::string prefix = alt ? "Alt+" : "";
    if (const auto key = inboxKeyNamed(accelerator)) {
        // With control set, the code below relies on the hint opening with the five characters
        // "Ctrl+": it cuts them off and writes them again ahead of "Alt+".
        const std::string hint = KeyStroke{.key = *key, .command = control, .shift = shift}.hint();
        // Alt goes after Ctrl, as the desktop writes its chords.
        if (control) return "Ctrl+" + prefix + hint.substr(5);
        return prefix + hint;
    }
    // No hint exists for this key, so the modifiers are written here in the same order: Ctrl, Alt,
    // Shift.
    return std::string(control ? "Ctrl+" : "") + prefix + (shift ? "Shift+" : "") + std::string(accelerator);
}

std::optional<RightClickArgument> rightClickArgument(std::string_view argument) {
    std::vector<std::string_view> pieces;
    // Without a ">" this is npos, so the first piece is the whole argument and the second is
    // empty.
    const std::size_t cut = argument.find('>');
    for (const std::string_view piece :
         {argument.substr(0, cut), cut == std::string_view::npos ? std::string_view{} : argument.substr(cut + 1)}) {
        // Dropping empty pieces shifts the rest forward: in ">Archive" the name becomes the first
        // piece and is read as a point.
        if (!piece.empty()) pieces.push_back(piece);
    }
    if (pieces.empty()) return std::nullopt;
    const auto point = scriptTargetPoint(pieces[0]);
    if (!point) return std::nullopt;
    RightClickArgument read{.point = *point};
    if (pieces.size() > 1) read.item = std::string(pieces[1]);
    return read;
}

std::optional<std::string> PendingMenuPick::menuOpened(bool isSubmenu) {
    if (isSubmenu || !pending_) return std::nullopt;
    auto taken = std::move(pending_);
    // A moved-from optional still holds a value, so without the reset the next menu would take an
    // emptied name.
    pending_.reset();
    return taken;
}

}  // namespace velmo
