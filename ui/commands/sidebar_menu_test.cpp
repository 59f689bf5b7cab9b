/*
 * Checks the context menu from its fixed layouts to the filtered entries, then the texts that tie
 * items and targets to the command table. Predicates written in the tests stand in for the model
 * that decides which commands can run, so the filtering is seen without a mailbox. The last test
 * joins this menu to the command table and fails if an item names a command that the table lacks.
 */
#include "ui/commands/sidebar_menu.hpp"

#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "ui/commands/command_table.hpp"

namespace velmo {
namespace {

using SidebarMenu::Entry;
using SidebarMenu::Item;
using SidebarMenu::Target;

// Makes entries without a separator, so comparing a layout with this list also shows that it has
// none.
std::vector<Entry> itemsOf(std::initializer_list<Item> items) {
    std::vector<Entry> entries;
    for (const auto item : items) entries.push_back(Entry::of(item));
    return entries;
}

// The three kinds of destination and All must share one short menu, while the empty area and a
// space have their own.
TEST(SidebarMenu, LaysOutEachTarget) {
    EXPECT_EQ(SidebarMenu::layout(Target::emptySpace()),
              itemsOf({Item::newSpace, Item::newSpaceFromMyTeam, Item::newSpaceFromVIPs, Item::newSpaceFromTools,
                       Item::showAllMail}));
    for (const auto& target : {Target::all(), Target::destination(Destination::inbox()),
                               Target::destination(Destination::stack(StackKind::low)),
                               Target::destination(Destination::later())}) {
        EXPECT_EQ(SidebarMenu::layout(target), itemsOf({Item::open, Item::markAllRead}));
    }
    const auto space = SidebarMenu::layout(Target::space("s1"));
    // Stops the test here on a wrong size, because the next lines index the list and read its last
    // entry.
    ASSERT_EQ(space.size(), 10u);
    EXPECT_TRUE(space[8].isSeparator());
    EXPECT_EQ(space.back(), Entry::of(Item::removeSpace));
}

// The space layout is used because it is the one with a separator. The cases take away one side of
// it, then the other, then both, and one leaves gaps before it: with only rename and removeSpace
// available, the separator still appears exactly once.
TEST(SidebarMenu, KeepsASeparatorOnlyBetweenKeptItems) {
    const auto space = Target::space("s1");
    const struct {
        const char* name;
        std::set<Item> available;
        std::vector<Entry> entries;
    } cases[] = {
        {"only remove space stands alone", {Item::removeSpace}, itemsOf({Item::removeSpace})},
        {"no remove space, no trailing separator",
         {Item::open, Item::rename, Item::changeIcon, Item::editRules, Item::writingNotes, Item::markAllRead,
          Item::moveUp, Item::moveDown},
         itemsOf({Item::open, Item::rename, Item::changeIcon, Item::editRules, Item::writingNotes, Item::markAllRead,
                  Item::moveUp, Item::moveDown})},
        {"skipped items before the separator",
         {Item::rename, Item::removeSpace},
         {Entry::of(Item::rename), Entry::separator(), Entry::of(Item::removeSpace)}},
        {"nothing available", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The predicate looks the item up in the case's set, so the set plays the part of the
        // commands that can run.
        EXPECT_EQ(SidebarMenu::entries(space, [&](Item item) { return c.available.count(item) > 0; }), c.entries);
    }
}

// The predicate records each question. Accepting everything must return the layout unchanged, ten
// entries with the separator, while only nine questions are recorded because a separator is never
// asked about.
TEST(SidebarMenu, AsksOncePerItemInOrder) {
    std::vector<Item> asked;
    const auto all = SidebarMenu::entries(Target::space("s1"), [&](Item item) {
        asked.push_back(item);
        return true;
    });
    EXPECT_EQ(all, SidebarMenu::layout(Target::space("s1")));
    EXPECT_EQ(asked, (std::vector<Item>{Item::open, Item::rename, Item::changeIcon, Item::editRules,
                                        Item::writingNotes, Item::markAllRead, Item::moveUp, Item::moveDown,
                                        Item::removeSpace}));
}

// Raw names and titles are separate texts: "newSpaceFromTools" reads back as an item, but the
// title "New space" does not.
TEST(SidebarMenu, ItemsReadTheirCaseNamesAndTitles) {
    EXPECT_EQ(fromRaw<Item>("newSpaceFromTools"), Item::newSpaceFromTools);
    EXPECT_EQ(fromRaw<Item>("New space"), std::nullopt);
    const auto items = allCases<Item>();
    ASSERT_EQ(items.size(), 14u);
    EXPECT_EQ(items.front(), Item::newSpace);
    EXPECT_EQ(items.back(), Item::removeSpace);
    EXPECT_EQ(SidebarMenu::title(Item::newSpaceFromTools), "New space from From tools");
    EXPECT_EQ(SidebarMenu::title(Item::markAllRead), "Mark all as read");
    // Runs over every case, so an item added without a title fails here under its own raw name.
    for (const auto item : items) {
        SCOPED_TRACE(rawValue(item));
        EXPECT_EQ(SidebarMenu::isDestructive(item), item == Item::removeSpace);
        EXPECT_FALSE(SidebarMenu::title(item).empty());
    }
}

// A lower-case character is shown upper-case, so "n" and "N" give the same hint.
TEST(SidebarMenu, KeyHintsReadLikeTheShortcutTable) {
    EXPECT_EQ((SidebarMenu::Key{.character = "R", .command = true}).hint(), "Ctrl+R");
    EXPECT_EQ((SidebarMenu::Key{.character = "R", .command = false}).hint(), "R");
    EXPECT_EQ((SidebarMenu::Key{.character = "n", .command = true}).hint(), "Ctrl+N");
}

// Hashes are compared only for equal targets, since unequal ones are allowed to collide; telling
// those apart is left to equality.
TEST(SidebarMenu, TargetsDifferByCaseAndPayload) {
    const std::hash<Target> hash;
    EXPECT_EQ(Target::space("s1"), Target::space("s1"));
    EXPECT_EQ(hash(Target::space("s1")), hash(Target::space("s1")));
    EXPECT_NE(Target::space("s1"), Target::space("s2"));
    EXPECT_NE(Target::destination(Destination::inbox()), Target::destination(Destination::later()));
    EXPECT_NE(Target::all(), Target::emptySpace());
}

// Each item but "Open" and "Writing notes" is one command of text in the table, and the target it
// takes reads back as written; a text no target writes names none.
TEST(SidebarMenu, ItemsAreCommandsOfTheTableOnTheTargetsTheyWrite) {
    // Walks the name table rather than a list of its own, so a new item is checked without
    // touching this test: it needs a command id, or a place among the exceptions below.
    for (const auto& [item, name] : RawNames<Item>::table) {
        SCOPED_TRACE(std::string(name));
        const auto id = SidebarMenu::commandID(item);
        EXPECT_EQ(id.has_value(), item != Item::open && item != Item::writingNotes);
        if (!id) continue;
        const Command* command = CommandTable::find(*id);
        // Must stop here on a missing command, because the next line reads through the pointer.
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->textType, "s");
        // Closes the circle from item to id and back, which would fail if two items shared one id.
        EXPECT_EQ(SidebarMenu::itemOfCommand(*id), item);
    }
    // The id "a:b c" has a colon and a blank in it, showing that only the first prefix is cut off
    // and the rest is kept untouched.
    for (const Target& target : {Target::emptySpace(), Target::all(), Target::space("w"), Target::space("a:b c"),
                                 Target::destination(Destination::inbox()), Target::destination(Destination::later()),
                                 Target::destination(Destination::stack(StackKind::fyi))}) {
        SCOPED_TRACE(SidebarMenu::encoded(target));
        EXPECT_EQ(SidebarMenu::decoded(SidebarMenu::encoded(target)), target);
    }
    // Near misses: a prefix with nothing after it, a stack name that does not exist, a prefix with
    // a capital letter, and an unknown word.
    for (const char* text : {"", "space:", "stack:", "stack:none", "Space:w", "everything"}) {
        EXPECT_EQ(SidebarMenu::decoded(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace velmo
