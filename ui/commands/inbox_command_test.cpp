/*
 * Pins down which inbox command a key press yields, checked through InboxCommand::from. The first
 * test passes a key together with the state of shift and walks a table of expected commands,
 * including strokes that must yield none. The second calls from with the key alone and expects a
 * smaller set, without archive, trash and add-to-space. The last one checks equality and the
 * payload accessors, on which the comparisons in the other two tests rest.
 */
#include "ui/commands/inbox_command.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using CommandKey = InboxKey::Special;

// Takes text rather than a char because InboxKey holds a typed character as a string. The case is
// kept as given, which lets the table try "J" as well as "j".
InboxKey letter(std::string character) { return InboxKey::character(std::move(character)); }
InboxKey key(CommandKey special) { return InboxKey::special(special); }

TEST(InboxCommand, FollowsTheShortcutTableForKeysWithAndWithoutShift) {
    // Two rows differ from the application's shortcut table on purpose: there Shift+Up and
    // Shift+Down move a to-do step, while here they must extend the selection, backwards for up
    // (false) and forwards for down (true). Likewise "r" is bound to reply there but must give no
    // inbox command here.
    const struct {
        const char* name;
        InboxKey key;
        // Shift travels beside the key and does not change its text: Shift+J is the letter "j"
        // with true. An upper-case "J" is therefore expected to match nothing, with or without the
        // flag.
        bool shift;
        // An empty optional means the inbox leaves the stroke alone, which is a result to be
        // checked like the others.
        std::optional<InboxCommand> command;
    } cases[] = {
        {"j", letter("j"), false, InboxCommand::selectNext},
        {"down", key(CommandKey::down), false, InboxCommand::selectNext},
        {"k", letter("k"), false, InboxCommand::selectPrevious},
        {"up", key(CommandKey::up), false, InboxCommand::selectPrevious},
        {"return", key(CommandKey::return_), false, InboxCommand::open},
        {"escape", key(CommandKey::escape), false, InboxCommand::close},
        {"1", letter("1"), false, InboxCommand::showStack(StackKind::mustSee)},
        {"2", letter("2"), false, InboxCommand::showStack(StackKind::fyi)},
        {"3", letter("3"), false, InboxCommand::showStack(StackKind::low)},
        {"g", letter("g"), false, InboxCommand::chooseAccount},
        {"comma", letter(","), false, InboxCommand::previousAccount},
        {"period", letter("."), false, InboxCommand::nextAccount},
        {"a", letter("a"), false, InboxCommand::archive},
        {"delete", key(CommandKey::delete_), false, InboxCommand::trash},
        {"s", letter("s"), false, InboxCommand::snooze},
        {"space", letter(" "), false, InboxCommand::addToSpace},
        {"u", letter("u"), false, InboxCommand::toggleRead},
        {"left", key(CommandKey::left), false, InboxCommand::collapse},
        {"right", key(CommandKey::right), false, InboxCommand::expand},
        {"shift+return", key(CommandKey::return_), true, InboxCommand::toggleExpandedReading},
        {"shift+down", key(CommandKey::down), true, InboxCommand::extendSelection(true)},
        {"shift+j", letter("j"), true, InboxCommand::extendSelection(true)},
        {"shift+up over the to-do step line", key(CommandKey::up), true, InboxCommand::extendSelection(false)},
        {"shift+k", letter("k"), true, InboxCommand::extendSelection(false)},
        // Keys the table gives to other actions, or to nothing.
        {"4", letter("4"), false, std::nullopt},
        {"r", letter("r"), false, std::nullopt},
        {"slash", letter("/"), false, std::nullopt},
        {"tab", key(CommandKey::tab), false, std::nullopt},
        {"f9", key(CommandKey::f9), false, std::nullopt},
        {"upper-case J", letter("J"), false, std::nullopt},
        {"shift+r", letter("r"), true, std::nullopt},
        {"shift+t", letter("t"), true, std::nullopt},
        {"shift+upper-case J", letter("J"), true, std::nullopt},
        {"shift+left", key(CommandKey::left), true, std::nullopt},
        {"shift+right", key(CommandKey::right), true, std::nullopt},
        {"shift+escape", key(CommandKey::escape), true, std::nullopt},
        {"shift+tab", key(CommandKey::tab), true, std::nullopt},
        {"shift+delete", key(CommandKey::delete_), true, std::nullopt},
        {"shift+a", letter("a"), true, std::nullopt},
        {"shift+1", letter("1"), true, std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message. EXPECT_EQ does not stop the loop, so one run reports
        // all the rows that differ.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InboxCommand::from(c.key, c.shift), c.command);
    }
}

// The same keys give archive, trash and add-to-space in the table above, where shift is passed as
// false. Leaving the argument out is thus not the same as passing false, and a caller chooses
// between the two sets by the form of the call.
TEST(InboxCommand, PlainKeysAloneLeaveTheTriageKeysOut) {
    EXPECT_EQ(InboxCommand::from(letter("a")), std::nullopt);
    EXPECT_EQ(InboxCommand::from(key(CommandKey::delete_)), std::nullopt);
    EXPECT_EQ(InboxCommand::from(letter(" ")), std::nullopt);
    // Moving, collapsing and choosing a stack must still work in the smaller set.
    EXPECT_EQ(InboxCommand::from(letter("j")), InboxCommand::selectNext);
    EXPECT_EQ(InboxCommand::from(key(CommandKey::left)), InboxCommand::collapse);
    EXPECT_EQ(InboxCommand::from(letter("2")), InboxCommand::showStack(StackKind::fyi));
}

TEST(InboxCommand, ComparesCaseAndPayload) {
    EXPECT_NE(InboxCommand::extendSelection(true), InboxCommand::extendSelection(false));
    // Commands of different cases must differ whatever their payloads hold, so the case has to
    // take part in the comparison.
    EXPECT_NE(InboxCommand::showStack(StackKind::mustSee), InboxCommand::extendSelection(false));
    EXPECT_EQ(InboxCommand::extendSelection(false).extendsForward(), false);
    EXPECT_EQ(InboxCommand::showStack(StackKind::low).stack(), StackKind::low);
    // A command without a stack answers with an empty optional, not with some default stack.
    EXPECT_EQ(InboxCommand::open.stack(), std::nullopt);
}

}  // namespace
}  // namespace velmo
