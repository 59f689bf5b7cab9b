/*
 * Runs one table of strokes through ThreadCommand::action and compares the result with the
 * expected action. The table holds the keys that have an action first, then near misses: Shift
 * added, upper case, other letters, longer or empty text and other special keys.
 */
#include "ui/reading/thread_command.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using Special = InboxKey::Special;

TEST(ThreadCommand, MapsTheReadingKeysExactly) {
    struct Case {
        InboxKey key;
        bool shift;
        // Empty for a stroke that must give no action, so both outcomes share one comparison.
        std::optional<ThreadPaneAction> action;
    };
    const Case cases[] = {
        {InboxKey::character("a"), false, ThreadPaneAction::archive},
        {InboxKey::special(Special::delete_), false, ThreadPaneAction::trash},
        {InboxKey::character("u"), false, ThreadPaneAction::toggleRead},
        {InboxKey::character("s"), false, ThreadPaneAction::snooze},
        {InboxKey::character(" "), false, ThreadPaneAction::addToSpace},
        {InboxKey::character("r"), false, ThreadPaneAction::reply},
        {InboxKey::character("r"), true, ThreadPaneAction::replyAll},
        {InboxKey::character("f"), false, ThreadPaneAction::forward},
        // Shift means something only with "r".
        {InboxKey::special(Special::delete_), true, std::nullopt},
        {InboxKey::character("a"), true, std::nullopt},
        {InboxKey::character("f"), true, std::nullopt},
        // Characters compare exactly: no case folding, no other letters.
        {InboxKey::character("A"), false, std::nullopt},
        {InboxKey::character("R"), true, std::nullopt},
        {InboxKey::character("t"), false, std::nullopt},
        {InboxKey::character("ar"), false, std::nullopt},
        {InboxKey::character(""), false, std::nullopt},
        {InboxKey::special(Special::return_), false, std::nullopt},
        {InboxKey::special(Special::escape), false, std::nullopt},
        {InboxKey::special(Special::up), false, std::nullopt},
        {InboxKey::special(Special::tab), true, std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the stroke in a failure message; without it a failing row could not be told from
        // the others, as they share one EXPECT line.
        SCOPED_TRACE((KeyStroke{c.key, false, c.shift}.hint()));
        EXPECT_EQ(ThreadCommand::action(c.key, c.shift), c.action);
    }
}

}  // namespace
}  // namespace velmo
