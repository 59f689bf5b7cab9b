/*
 * Holds the shortcut table to its promises in both directions: a stroke leads to one action, and
 * an action leads back to its first stroke in table order. The helpers build strokes and fetch a
 * line by its title, so the tests compare the real table with literal expectations rather than a
 * copy of it. Further tests cover the two texts made from strokes, the short hint and the spoken
 * form, and the equality, hashing and grouping of lines. The expected totals and positions are
 * literals, so adding or moving a line means updating them here.
 */
#include "ui/commands/shortcuts.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using StrokeKey = InboxKey::Special;

// The character is passed on in the case given, which matters because lookups tell "j" from "J"
// although a hint shows "J" for the plain "j" stroke.
KeyStroke typed(std::string character, bool command = false, bool shift = false) {
    return {InboxKey::character(std::move(character)), command, shift};
}

// For keys without a character of their own; they take the same two modifiers as typed strokes.
KeyStroke pressed(StrokeKey key, bool command = false, bool shift = false) {
    return {InboxKey::special(key), command, shift};
}

// Returns a reference into the table, which stays valid because the table is built once and never
// changes. An unknown title throws, so a renamed line fails the test with that title as the
// message.
const Shortcut& lineTitled(const std::string& title) {
    for (const auto& shortcut : Shortcuts::all()) {
        if (shortcut.title == title) return shortcut;
    }
    throw std::out_of_range(title);
}

// The lookup can give only one action per stroke, so a stroke bound twice would hide one of its
// bindings. The loop catches a clash between different actions; comparing the two totals also
// catches the same stroke listed twice for the same action.
TEST(Shortcuts, BindEveryStrokeOnceSoEachBindingIsReachable) {
    const auto& table = Shortcuts::all();
    ASSERT_EQ(table.size(), 41u);
    std::unordered_set<KeyStroke> strokes;
    std::size_t bindings = 0;
    for (const auto& shortcut : table) {
        EXPECT_EQ(shortcut.id, shortcut.title);
        for (const auto& binding : shortcut.bindings) {
            ++bindings;
            // The set drops repeats while the counter does not, so 54 in both means no stroke
            // occurs twice.
            strokes.insert(binding.stroke);
            EXPECT_EQ(Shortcuts::action(binding.stroke), binding.action) << binding.stroke.hint();
        }
    }
    EXPECT_EQ(bindings, 54u);
    EXPECT_EQ(strokes.size(), 54u);
}

// Pairs that differ in one modifier or in letter case sit side by side: plain "j" moves to the
// next thread, Ctrl+J rewrites, and Shift+J finds nothing. A lookup that ignored a modifier would
// fail here.
TEST(Shortcuts, FindTheActionOfExactlyTheStroke) {
    const struct {
        const char* name;
        KeyStroke stroke;
        std::optional<ShortcutAction> action;
    } cases[] = {
        {"plain j", typed("j"), ShortcutAction::nextThread},
        {"down arrow", pressed(StrokeKey::down), ShortcutAction::nextThread},
        {"Ctrl+J is another line", typed("j", true), ShortcutAction::rewrite},
        {"upper-case J", typed("J"), std::nullopt},
        {"Shift+J", typed("j", false, true), std::nullopt},
        {"Ctrl+A", typed("a", true), std::nullopt},
        {"plain a", typed("a"), ShortcutAction::archive},
        {"space bar", typed(" "), ShortcutAction::addToSpace},
        {"Ctrl+4", typed("4", true), ShortcutAction::showSpace(4)},
        {"plain 4", typed("4"), std::nullopt},
        {"Ctrl+Shift+Tab", pressed(StrokeKey::tab, true, true), ShortcutAction::quickSwitchAccount(false)},
        {"Shift+Up", pressed(StrokeKey::up, false, true), ShortcutAction::moveTodoStep(true)},
        {"Ctrl+Shift+Enter", pressed(StrokeKey::return_, true, true), ShortcutAction::sendLater},
        {"F9", pressed(StrokeKey::f9), ShortcutAction::toggleSidebar},
        {"Ctrl+S has no chord behind it", typed("s", true), std::nullopt},
        {"Ctrl+F9", pressed(StrokeKey::f9, true), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shortcuts::action(c.stroke), c.action);
    }
}

// Several strokes may share one action, and the hint beside a command can show just one, so table
// order decides: "j" is listed before the down arrow and wins. The payload is part of the match,
// which is why showSpace(4) finds Ctrl+4 while showSpace(10) finds nothing.
TEST(Shortcuts, GiveTheFirstStrokeOfAnActionWithItsPayload) {
    const struct {
        const char* name;
        ShortcutAction action;
        std::optional<std::string> hint;
    } cases[] = {
        {"j before the down arrow", ShortcutAction::nextThread, "J"},
        {"k before the up arrow", ShortcutAction::previousThread, "K"},
        {"slash before Ctrl+F", ShortcutAction::search, "/"},
        {"a space by number", ShortcutAction::showSpace(4), "Ctrl+4"},
        {"All", ShortcutAction::showSpace(0), "Ctrl+0"},
        {"no tenth space", ShortcutAction::showSpace(10), std::nullopt},
        {"a stack", ShortcutAction::showStack(StackKind::low), "3"},
        {"backwards switch", ShortcutAction::quickSwitchAccount(false), "Ctrl+Shift+Tab"},
        {"step down", ShortcutAction::moveTodoStep(false), "Shift+\u2193"},
        {"sidebar", ShortcutAction::toggleSidebar, "F9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stroke = Shortcuts::stroke(c.action);
        // Both sides become an optional text, so an action without a stroke compares as empty
        // instead of being dereferenced.
        EXPECT_EQ(stroke ? std::optional(stroke->hint()) : std::nullopt, c.hint);
    }
    // Compares the stroke itself, because the hint "J" does not reveal that the bound character is
    // lower-case.
    EXPECT_EQ(Shortcuts::stroke(ShortcutAction::nextThread), typed("j"));
}

TEST(KeyStroke, HintsReadCtrlThenShiftThenTheKey) {
    const struct {
        KeyStroke stroke;
        const char* hint;
    } cases[] = {
        {typed("k", true), "Ctrl+K"},
        {typed("z", true, true), "Ctrl+Shift+Z"},
        {typed("r", false, true), "Shift+R"},
        {pressed(StrokeKey::return_, true), "Ctrl+Enter"},
        {pressed(StrokeKey::escape), "Esc"},
        {pressed(StrokeKey::tab, true, true), "Ctrl+Shift+Tab"},
        {pressed(StrokeKey::delete_), "Delete"},
        {pressed(StrokeKey::left), "\u2190"},
        {pressed(StrokeKey::right, false, true), "Shift+\u2192"},
        {typed(" "), "Space"},
        {typed(",", true), "Ctrl+,"},
        {typed("/"), "/"},
        {typed("\u00e4"), "\u00c4"},  // any letter is shown upper-case, not only A to Z
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(c.stroke.hint(), c.hint);
    }
}

// A range is cut to its ends, while an ordinary line with two strokes lists both of them.
TEST(Shortcut, HintsShowARangeByItsEnds) {
    EXPECT_EQ(lineTitled("Go to a space").hints(), (std::vector<std::string>{"Ctrl+1", "Ctrl+9"}));
    EXPECT_EQ(lineTitled("Next thread").hints(), (std::vector<std::string>{"J", "\u2193"}));
    EXPECT_EQ(lineTitled("Quick switch between accounts").hints(),
              (std::vector<std::string>{"Ctrl+Tab", "Ctrl+Shift+Tab"}));

    // With two strokes the ends are the whole range, so nothing is dropped and neither end is
    // repeated.
    const Shortcut shortRange("Two", Shortcut::Group::general,
                              {{typed("1", true), ShortcutAction::showSpace(1)},
                               {typed("2", true), ShortcutAction::showSpace(2)}},
                              true);
    EXPECT_EQ(shortRange.hints(), (std::vector<std::string>{"Ctrl+1", "Ctrl+2"}));
}

// Speech uses its own words: the stroke hinted as "Ctrl+Shift+Enter" is spoken "Control Shift
// Return", and an arrow sign becomes "Down arrow". Changing one form must leave the other as it
// is.
TEST(Shortcut, SpokenKeysNameARangeByItsEndsAndJoinTheRestWithOr) {
    const std::pair<const char*, const char*> cases[] = {
        {"Go to a space", "Control 1 to Control 9"},
        {"Next thread", "J or Down arrow"},
        {"Add to space", "Space bar"},
        {"Settings", "Control ,"},
        {"Collapse or expand the sidebar", "F9"},
        {"Move a step up or down", "Shift Up arrow or Shift Down arrow"},
        {"Send later", "Control Shift Return"},
        {"Search", "/ or Control F"},
    };
    for (const auto& [title, spoken] : cases) EXPECT_EQ(lineTitled(title).spokenKeys(), spoken) << title;

    // The hints of this line would look the same without the range flag, but here the flag shows:
    // it gives "to" where a plain pair gives "or".
    const Shortcut shortRange("Two", Shortcut::Group::general,
                              {{typed("1", true), ShortcutAction::showSpace(1)},
                               {typed("2", true), ShortcutAction::showSpace(2)}},
                              true);
    EXPECT_EQ(shortRange.spokenKeys(), "Control 1 to Control 2");
}

TEST(Shortcut, OneActionLineEqualsItsBindingsSpelledOut) {
    // The vector of strokes selects the constructor that pairs each stroke with the one action;
    // the line below writes out the same pairs and passes the range flag itself.
    const Shortcut shared("Search", Shortcut::Group::general, std::vector{typed("/"), typed("f", true)},
                          ShortcutAction::search);
    const Shortcut spelled("Search", Shortcut::Group::general,
                           {{typed("/"), ShortcutAction::search}, {typed("f", true), ShortcutAction::search}}, false);
    EXPECT_EQ(shared, spelled);
    // Equal lines must hash alike, or a hashed container could hold both.
    EXPECT_EQ(std::hash<Shortcut>{}(shared), std::hash<Shortcut>{}(spelled));
    EXPECT_EQ(shared, lineTitled("Search"));
    EXPECT_EQ(shared.id, "Search");

    // Only the flag differs in this copy, so the inequality shows that it takes part in the
    // comparison.
    auto ranged = spelled;
    ranged.isRange = true;
    EXPECT_NE(ranged, spelled);
}

TEST(Shortcuts, ListEachGroupInTableOrder) {
    const auto todos = Shortcuts::shortcuts(Shortcut::Group::todos);
    // Positions 22 to 27, six lines, since the end position 28 is excluded. A line added ahead of
    // the to-dos shifts both numbers.
    EXPECT_EQ(todos, std::vector<Shortcut>(Shortcuts::all().begin() + 22, Shortcuts::all().begin() + 28));
    EXPECT_EQ(todos.front().title, "Add a to-do");
    EXPECT_EQ(todos.back().title, "Move a step up or down");

    // Joining the groups must give back the table, so a line that is lost, repeated or filed out
    // of its run breaks the equality.
    std::vector<Shortcut> together;
    for (const auto group : allCases<Shortcut::Group>()) {
        const auto lines = Shortcuts::shortcuts(group);
        together.insert(together.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(together, Shortcuts::all());  // the groups come in table order, each in one run
}

TEST(ShortcutGroup, ReadsOnlyItsExactTitles) {
    EXPECT_EQ(fromRaw<Shortcut::Group>("To-dos"), Shortcut::Group::todos);
    EXPECT_EQ(rawValue(Shortcut::Group::navigation), "Navigation");
    for (const char* text : {"todos", "to-dos", "Todos", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(fromRaw<Shortcut::Group>(text), std::nullopt);
    }
}

// The case counts as well as the payload: quickSwitchAccount(true) and moveTodoStep(true) carry
// the same value and still differ. Asking an action without a stack for its stack gives nothing.
TEST(ShortcutAction, ComparesCaseAndPayload) {
    EXPECT_EQ(ShortcutAction::showSpace(4), ShortcutAction::showSpace(4));
    EXPECT_NE(ShortcutAction::showSpace(4), ShortcutAction::showSpace(5));
    EXPECT_NE(ShortcutAction::showSpace(0), ShortcutAction::showStack(StackKind::mustSee));
    EXPECT_NE(ShortcutAction::quickSwitchAccount(true), ShortcutAction::moveTodoStep(true));
    EXPECT_EQ(ShortcutAction::showStack(StackKind::fyi).stack(), StackKind::fyi);
    EXPECT_EQ(ShortcutAction::moveTodoStep(false).movesUp(), false);
    EXPECT_EQ(ShortcutAction::archive.stack(), std::nullopt);
}

}  // namespace
}  // namespace velmo
