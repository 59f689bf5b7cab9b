/*
 * Checks the visible and spoken forms of key strokes. One test feeds spokenKey both with labels
 * made by hint and with literal text, which covers inputs hint would not produce, such as an empty
 * one. The other follows whole strokes through hint and spoken.
 */
#include "ui/commands/key_stroke.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace velmo {
namespace {

TEST(KeyStroke, SpeaksEveryHintInWords) {
    using Special = InboxKey::Special;
    const struct {
        const char* name;
        // Owns its text because several rows fill it from the temporary string hint returns; a
        // string_view would dangle once the table is built.
        std::string hint;
        std::string_view spoken;
    } cases[] = {
        {"both modifiers", KeyStroke{InboxKey::character("z"), true, true}.hint(), "Control Shift Z"},
        {"shift alone", "Shift+R", "Shift R"},
        {"escape", KeyStroke{InboxKey::special(Special::escape)}.hint(), "Escape"},
        {"control and space", KeyStroke{InboxKey::character(" "), true}.hint(), "Control Space bar"},
        {"enter", "Shift+Enter", "Shift Return"},
        {"down arrow", KeyStroke{InboxKey::special(Special::down)}.hint(), "Down arrow"},
        {"up arrow", "\u2191", "Up arrow"},
        {"left arrow", "\u2190", "Left arrow"},
        {"right arrow", "Ctrl+\u2192", "Control Right arrow"},
        {"delete and tab stay", "Delete", "Delete"},
        {"the plus key", "Ctrl++", "Control +"},
        {"a modifier's name as the key", "Shift", "Shift"},
        {"a longer word keeps its letters", "Spaces", "Spaces"},
        {"a letter", "A", "A"},
        {"no key", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spokenKey(c.hint), c.spoken);
    }
}

TEST(KeyStroke, SpeaksItsOwnLabel) {
    using Special = InboxKey::Special;
    const struct {
        const char* name;
        // The braces fill key, command and shift in that order, so a single true means Ctrl
        // without Shift.
        KeyStroke stroke;
        std::string_view shown;
        std::string_view spoken;
    } cases[] = {
        {"control shift letter", {InboxKey::character("m"), true, true}, "Ctrl+Shift+M", "Control Shift M"},
        {"control shift enter", {InboxKey::special(Special::return_), true, true}, "Ctrl+Shift+Enter",
         "Control Shift Return"},
        {"control letter", {InboxKey::character("j"), true}, "Ctrl+J", "Control J"},
        {"escape alone", {InboxKey::special(Special::escape)}, "Esc", "Escape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The label is checked first since spoken is derived from it: if both checks fail, the
        // label is the place to look.
        EXPECT_EQ(c.stroke.hint(), c.shown);
        EXPECT_EQ(c.stroke.spoken(), c.spoken);
    }
}

}  // namespace
}  // namespace velmo
