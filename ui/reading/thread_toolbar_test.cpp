/*
 * Checks which toolbar buttons exist, which are enabled, and what they show and speak, by building
 * toolbars from small thread summaries. Most tests vary the set of available actions, the
 * navigation flags or the thread's state and look buttons up by action. Key hints are checked both
 * against fixed texts and against the shortcut table, so a hint cannot drift from the key that
 * runs the command.
 */
#include "ui/reading/thread_toolbar.hpp"

#include <gtest/gtest.h>

#include "ui/commands/thread_command.hpp"

namespace velmo {
namespace {

using Action = ThreadPaneAction;

// The actions whose buttons depend on the available set. Previous, next and expand are absent
// because the constructor does not look for them there.
const std::set<Action> kEverything{Action::archive, Action::trash,    Action::toggleRead, Action::snooze,
                                   Action::todo,    Action::addToSpace, Action::reply,    Action::replyAll,
                                   Action::forward};

// Keeps the order, so comparing the result checks sequence and missing buttons at once.
std::vector<Action> actionsOf(const std::vector<ThreadToolbarItem>& items) {
    std::vector<Action> actions;
    for (const auto& item : items) actions.push_back(item.action);
    return actions;
}

// Stands for a shortcut table without bindings. It is a plain function because StrokeLookup is a
// function pointer.
std::optional<KeyStroke> noStroke(const ShortcutAction&) { return std::nullopt; }

TEST(ThreadToolbar, EnablesOnlyWhatCanBeDoneNow) {
    // Nothing is available, yet previous may be used: the two moves must follow their flags and
    // not the empty set.
    const ThreadToolbar none(ThreadSummary{}, {}, /*canGoPrevious=*/true, /*canGoNext=*/false, false, false);
    // Five buttons and not six: the to-do button is missing altogether, while the others stay and
    // are disabled.
    EXPECT_EQ(actionsOf(none.triage),
              (std::vector{Action::archive, Action::trash, Action::toggleRead, Action::snooze, Action::addToSpace}));
    for (const auto* group : {&none.triage, &none.respond}) {
        for (const auto& item : *group) EXPECT_FALSE(item.isEnabled) << rawValue(item.action);
    }
    EXPECT_TRUE(none.item(Action::previous)->isEnabled);
    EXPECT_FALSE(none.item(Action::next)->isEnabled);
    EXPECT_TRUE(none.item(Action::expand)->isEnabled);
    // Tests that there is no such button, not that it is disabled.
    EXPECT_FALSE(none.item(Action::todo));

    const ThreadToolbar all(ThreadSummary{}, kEverything, false, true, false, false);
    // Fixes the order across the groups as well: triage, respond, then navigation.
    EXPECT_EQ(actionsOf(all.items()),
              (std::vector{Action::archive, Action::trash, Action::toggleRead, Action::snooze, Action::todo,
                           Action::addToSpace, Action::reply, Action::replyAll, Action::forward, Action::previous,
                           Action::next, Action::expand}));
    for (const auto& item : all.items()) {
        // The only button switched off here, by the first of the two navigation flags.
        if (item.action == Action::previous) continue;
        EXPECT_TRUE(item.isEnabled) << rawValue(item.action);
    }
    // Only the one action named is enabled.
    const ThreadToolbar replyOnly(ThreadSummary{}, {Action::reply}, false, false, false, false);
    EXPECT_TRUE(replyOnly.item(Action::reply)->isEnabled);
    EXPECT_FALSE(replyOnly.item(Action::replyAll)->isEnabled);
    EXPECT_FALSE(replyOnly.item(Action::archive)->isEnabled);
}

TEST(ThreadToolbar, ShowsTheThreadsStates) {
    // A default summary is read, not snoozed and in no space, the base state for the checks on
    // `plain`.
    ThreadSummary thread;
    const ThreadToolbar plain(thread, kEverything, true, true, false, false);
    EXPECT_EQ(plain.item(Action::toggleRead)->label, "Mark unread");
    EXPECT_EQ(plain.item(Action::toggleRead)->symbol, Symbol{Icon::mail});
    EXPECT_EQ(plain.item(Action::snooze)->label, "Snooze");
    EXPECT_EQ(plain.item(Action::expand)->label, "Expand");
    EXPECT_EQ(plain.item(Action::expand)->symbol, Symbol{Icon::expand});
    for (const auto& item : plain.items()) EXPECT_FALSE(item.isActive) << rawValue(item.action);

    thread.isUnread = true;
    // An hour after the clock's epoch, so long past: the button goes by whether a date is set, not
    // by whether it is still to come.
    thread.snoozedUntil = std::chrono::system_clock::time_point{} + std::chrono::hours(1);
    thread.spaceIDs = {"s1"};
    const ThreadToolbar marked(thread, kEverything, true, true, /*isExpanded=*/true, /*hasTodo=*/true);
    EXPECT_EQ(marked.item(Action::toggleRead)->label, "Mark read");
    EXPECT_EQ(marked.item(Action::toggleRead)->symbol, Symbol{Icon::mailRead});
    // The label and symbol changed, but this button does not light up for an unread thread.
    EXPECT_FALSE(marked.item(Action::toggleRead)->isActive);
    EXPECT_EQ(marked.item(Action::snooze)->label, "Snoozed");
    EXPECT_TRUE(marked.item(Action::snooze)->isActive);
    // Here the state shows only in the active flag; the wording does not change.
    EXPECT_EQ(marked.item(Action::addToSpace)->label, "Add to space");
    EXPECT_TRUE(marked.item(Action::addToSpace)->isActive);
    EXPECT_TRUE(marked.item(Action::todo)->isActive);
    EXPECT_EQ(marked.item(Action::expand)->label, "Collapse");
    EXPECT_EQ(marked.item(Action::expand)->symbol, Symbol{Icon::collapse});
}

TEST(ThreadToolbar, LabelsAndSymbolsFollowTheTable) {
    const ThreadToolbar toolbar(ThreadSummary{}, kEverything, true, true, false, false);
    struct Row {
        Action action;
        const char* label;
        const char* key;
        Symbol symbol;
    };
    // The read button has no row, since its label and symbol depend on the thread; the test of the
    // thread's states covers them.
    const Row rows[] = {
        {Action::archive, "Archive", "A", Symbol{Icon::archive}},
        {Action::trash, "Trash", "Delete", Symbol{Icon::trash}},
        {Action::snooze, "Snooze", "S", Symbol{Icon::snooze}},
        {Action::todo, "To-do", "T", Symbol{Icon::todo}},
        {Action::addToSpace, "Add to space", "Space", Symbol{Icon::label}},
        {Action::reply, "Reply", "R", Symbol{Icon::reply}},
        {Action::replyAll, "Reply all", "Shift+R", Symbol{Glyph::replyAll}},
        {Action::forward, "Forward", "F", Symbol{Icon::forward}},
        {Action::previous, "Previous", "K", Symbol{Glyph::up}},
        {Action::next, "Next", "J", Symbol{Glyph::down}},
        {Action::expand, "Expand", "Shift+Enter", Symbol{Icon::expand}},
    };
    for (const auto& row : rows) {
        const auto item = toolbar.item(row.action);
        // Ends the test when a button is missing, because the lines below dereference it.
        ASSERT_TRUE(item) << rawValue(row.action);
        EXPECT_EQ(item->label, row.label);
        EXPECT_EQ(item->key, row.key);
        EXPECT_EQ(item->symbol, row.symbol) << rawValue(row.action);
    }
    // No button is made for these two actions, so the lookup comes back empty.
    EXPECT_FALSE(toolbar.item(Action::downloadAttachments));
    EXPECT_FALSE(toolbar.item(Action::sendReadReceipt));

    // Without a bound stroke, the to-do button still names its letter and expand names none.
    const ThreadToolbar unbound(ThreadSummary{}, kEverything, true, true, false, false, &noStroke);
    EXPECT_EQ(unbound.item(Action::todo)->key, "T");
    EXPECT_EQ(unbound.item(Action::expand)->key, "");
}

TEST(ThreadToolbar, HintsNameTheKeysTheCommandsAnswerTo) {
    const ThreadToolbar toolbar(ThreadSummary{}, kEverything, true, true, false, false);
    using Special = InboxKey::Special;
    // Pairs each stroke with the button that should announce it. The last flag of a stroke is
    // Shift: with it, "r" means reply all and its hint reads "Shift+R".
    const struct {
        KeyStroke stroke;
        Action action;
    } keys[] = {
        {{InboxKey::character("a")}, Action::archive},     {{InboxKey::special(Special::delete_)}, Action::trash},
        {{InboxKey::character("u")}, Action::toggleRead},  {{InboxKey::character("s")}, Action::snooze},
        {{InboxKey::character(" ")}, Action::addToSpace},  {{InboxKey::character("r")}, Action::reply},
        {{InboxKey::character("r"), false, true}, Action::replyAll}, {{InboxKey::character("f")}, Action::forward},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.stroke.hint());
        // The key runs the shortcut table's action of the button whose hint it is.
        EXPECT_EQ(Shortcuts::action(key.stroke), ThreadCommand::shortcutAction(key.action));
        // Together with the check above this closes the circle: the stroke runs the command, and
        // the button names that very stroke. A changed binding must reach both.
        EXPECT_EQ(toolbar.item(key.action)->key, key.stroke.hint());
    }
}

TEST(ThreadToolbarItem, SpeaksItsKeyAndItsUnavailability) {
    const ThreadToolbar toolbar(ThreadSummary{}, {}, false, false, false, false);
    // Copied out by value: `item` returns a temporary optional, and a reference into it would
    // dangle after this line.
    const auto trash = *toolbar.item(Action::trash);
    EXPECT_EQ(trash.note(), "Not available yet");
    // A disabled button keeps its key hint; only the note and the spoken label tell that it cannot
    // run.
    EXPECT_EQ(spokenKey(trash.key), "Delete");
    EXPECT_EQ(trash.accessibilityLabel(), "Trash, not available yet");

    const auto expand = *toolbar.item(Action::expand);
    EXPECT_EQ(expand.note(), std::nullopt);
    EXPECT_EQ(expand.accessibilityLabel(), "Expand");
    // The moves name what they move to, told apart from other windows' "Next".
    EXPECT_EQ(toolbar.item(Action::next)->accessibilityLabel(), "Next thread, not available yet");
    // With the move allowed, the noun is still added but the note is not.
    EXPECT_EQ(ThreadToolbar(ThreadSummary{}, {}, true, true, false, false).item(Action::previous)->accessibilityLabel(),
              "Previous thread");
}

}  // namespace
}  // namespace velmo
