#pragma once
#include <optional>
#include <string>

#include "ui/commands/key_stroke.hpp"
#include "ui/design/geometry.hpp"

namespace velmo {

// One event of the main window as its keyboard monitor sees it, before any view does: a key
// pressed, a change of the held modifiers, or a press of the primary mouse button. The toolkit
// adapter fills it; the monitor reads nothing else of the toolkit.
struct KeyEvent {
    enum class Type { keyDown, modifiersChanged, leftMouseDown };

    // The keys the monitor tells apart by the key itself rather than by what it types.
    enum class Key { other, return_, keypadEnter, tab, space, backSpace, delete_, escape, left, right, down, up, f9, f10, menu };

    struct Modifiers {
        bool control = false;
        bool alt = false;
        bool shift = false;
        bool super = false;

        [[nodiscard]] bool none() const noexcept { return !control && !alt && !shift && !super; }
        [[nodiscard]] bool controlOnly() const noexcept { return control && !alt && !shift && !super; }
        // Nothing held, or shift alone.
        [[nodiscard]] bool atMostShift() const noexcept { return !control && !alt && !super; }
        bool operator==(const Modifiers&) const = default;
    };

    Type type = Type::keyDown;
    Key key = Key::other;
    // What the key types in the first layout group, without modifiers: "j" for the J key on a
    // Cyrillic layout too, so letter shortcuts work on any layout. Empty for keys that type nothing.
    std::string characters{};
    // What the key types with the modifiers and the active layout applied ("J" with shift, "о" on a
    // Cyrillic layout, an emoji); empty when it types nothing.
    std::string text{};
    // The modifiers held: for a modifier change, those held after it.
    Modifiers modifiers{};
    // A text field's input method is composing (its preedit is not empty).
    bool isComposing = false;
    // A text field has the keyboard focus.
    bool hasTextFocus = false;
    // The keyboard focus is on any control inside a part of the window where the user writes or
    // sets something (a mail being written, the search bar, the palette, a settings section, a
    // to-do's note, a tray): that part's keys are its own, as a text field's are, and none of them
    // reaches the list. A Tab onto one of its buttons leaves the user there.
    bool focusInForm = false;
    // The keyboard focus lies inside the open tray (its own field or rows); a field elsewhere under
    // a tray, such as a reply, keeps its keys.
    bool focusInTray = false;
    // The focused text field has typing of its own to undo.
    bool textCanUndo = false;
    // The focused control moves by the arrow keys itself (a column edge), so they are its own.
    bool focusTakesArrows = false;
    // The keyboard focus is on a control of the window other than a list's row (a button, a chip,
    // a place of the sidebar), which the space bar presses.
    bool focusOnControl = false;
    // The keyboard focus is on what a screen reader meets as a button, check box, radio button or
    // switch: Space and Return press it, in a tray as anywhere.
    bool focusOnButton = false;
    // A click's place in the window's content, from its top left; none outside the content.
    std::optional<Point> location{};

    // The focused text field or form takes the plain keys: no list command runs from them.
    [[nodiscard]] bool focusKeepsKeys() const noexcept { return hasTextFocus || focusInForm; }
    // Space or Return on a button, check box or switch of the open tray: the control presses itself,
    // and neither the tray's typing nor its Return (its default choice) may take the key first.
    [[nodiscard]] bool pressesTrayButton() const noexcept {
        const bool pressKey = key == Key::space || key == Key::return_ || key == Key::keypadEnter;
        return pressKey && focusOnButton && focusInTray && !hasTextFocus;
    }
};

// The first character of what the key types in the first group, lower-cased; empty for none.
[[nodiscard]] std::string firstKeyCharacter(const KeyEvent& event);

// The Menu key alone or Shift+F10: a context menu for what has the focus.
[[nodiscard]] bool opensContextMenu(const KeyEvent& event);

// The list's key for a key press: Return and keypad Enter, the space bar, BackSpace and Delete,
// Escape and the arrows by the key; any other key by its first-group character, lower-cased, when
// that is one letter, number or punctuation mark. None for Tab, function keys and the rest.
[[nodiscard]] std::optional<InboxKey> inboxKey(const KeyEvent& event);
// The same key as text typed into a tray: a character key by what it types with the modifiers and
// the active layout ("W" with shift, "о" on a Cyrillic layout), when that is one letter, number or
// punctuation mark; any other key as `inboxKey` reads it.
[[nodiscard]] std::optional<InboxKey> typedInboxKey(const KeyEvent& event);

}  // namespace velmo
