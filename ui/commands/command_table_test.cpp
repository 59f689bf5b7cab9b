/*
 * Checks that the command list and the shortcut table agree, and that a call runs only through a
 * performer that is bound and accepts it. The static half follows an action through
 * CommandCall::of to its keys, accelerators and action name, and needs no instance. The binding
 * half makes its own CommandTable in each test, so no binding carries over from one to the next.
 * Its performers append to a local vector, which shows which one ran and that a refused call ran
 * nothing.
 */
#include "ui/commands/command_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/commands/inbox_command.hpp"
#include "ui/commands/shortcuts.hpp"

namespace velmo {
namespace {

// Every stroke of the shortcut table reaches exactly one command, and that command's keys are
// the table's strokes for the same action: the keys are written once.
TEST(CommandTable, EveryShortcutIsTheKeyOfOneCommand) {
    // The lookup by id stops at the first match, so a second entry with the same id could never be
    // reached by it.
    std::set<std::string_view> ids;
    for (const Command& command : CommandTable::all()) {
        EXPECT_TRUE(ids.insert(command.id).second) << command.id;
    }
    for (const auto& shortcut : Shortcuts::all()) {
        for (const auto& binding : shortcut.bindings) {
            SCOPED_TRACE(shortcut.title + ": " + binding.stroke.hint());
            const CommandCall call = CommandCall::of(binding.action);
            const Command* command = CommandTable::find(call.id);
            // An assertion that ends the test, because the next line dereferences the pointer.
            ASSERT_NE(command, nullptr);
            EXPECT_EQ(command->shortcut, binding.action.which());
            const auto keys = CommandTable::keys(call);
            EXPECT_NE(std::find(keys.begin(), keys.end(), binding.stroke), keys.end());
            // The way back: a stroke listed for this call must resolve to the same action, which
            // fails if the stroke lookup answers with a different one.
            for (const auto& key : keys) EXPECT_EQ(Shortcuts::action(key), binding.action);
        }
    }
}

// Accelerators are the call's keys filtered down to F9 and Ctrl with a character other than z. A
// call whose keys are all filtered out, or that has no shortcut, gives an empty list.
TEST(CommandTable, OnlyChordsThatNoFieldTypesBecomeAccelerators) {
    const struct {
        const char* name;
        CommandCall call;
        std::vector<std::string> accelerators;
    } cases[] = {
        {"a bare letter stays routed", CommandCall::of(ShortcutAction::archive), {}},
        {"Delete stays routed", CommandCall::of(ShortcutAction::trash), {}},
        {"the list keys stay routed", CommandCall::of(ShortcutAction::nextThread), {}},
        {"a place key", CommandCall::of(ShortcutAction::showSpace(3)), {"<Control>3"}},
        {"All", CommandCall::of(ShortcutAction::showSpace(0)), {"<Control>0"}},
        {"Today", CommandCall::of(ShortcutAction::showToday), {"<Control>t"}},
        {"the sidebar's function key", CommandCall::of(ShortcutAction::toggleSidebar), {"F9"}},
        {"settings", CommandCall::of(ShortcutAction::settings), {"<Control>comma"}},
        {"Ctrl+F beside the slash", CommandCall::of(ShortcutAction::search), {"<Control>f"}},
        {"undo is a field's own first", CommandCall::of(ShortcutAction::undo), {}},
        {"sending is the composer's", CommandCall::of(ShortcutAction::send), {}},
        {"the quick switch is the monitor's", CommandCall::of(ShortcutAction::quickSwitchAccount(true)), {}},
        {"the list's own keys have none", CommandCall::of(InboxCommand::collapse), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole lists are compared, so an extra accelerator fails as well as a missing one: search
        // must give Ctrl+F and nothing else.
        EXPECT_EQ(CommandTable::accelerators(c.call), c.accelerators);
    }
}

TEST(CommandTable, RunsABoundCommandOnlyWhileItIsAvailable) {
    CommandTable table;
    const CommandCall archive = CommandCall::of(ShortcutAction::archive);
    // Nothing is bound yet, so being in the static list does not make a command available.
    EXPECT_FALSE(table.isAvailable(archive));
    EXPECT_FALSE(table.perform(archive));

    // Captured by reference, so flipping it later changes the answer without binding again:
    // availability is asked on every call.
    bool available = false;
    std::vector<int> performed;
    table.bind("show-space", {.isAvailable = [&](int) { return available; },
                              .perform = [&](int number) { performed.push_back(number); }});
    EXPECT_TRUE(table.isBound("show-space"));
    EXPECT_FALSE(table.perform(CommandCall::of(ShortcutAction::showSpace(4))));
    available = true;
    EXPECT_TRUE(table.perform(CommandCall::of(ShortcutAction::showSpace(4))));
    // One entry proves two things: the refused call before it never reached the performer, and the
    // number 4 was passed through unchanged.
    EXPECT_EQ(performed, std::vector<int>{4});

    table.unbind("show-space");
    // The flag is still true here, so the refusal comes from the missing binding alone.
    EXPECT_FALSE(table.perform(CommandCall::of(ShortcutAction::showSpace(4))));
    // The id is checked before anything is stored, so even an empty performer is refused.
    EXPECT_THROW(table.bind("no-such-command", {}), std::invalid_argument);
}

// A menu's item for a row runs the row's performer its owner bound, apart from the command's own
// performer and its availability; the action names the row, or -1 for the keys' own targets.
TEST(CommandTable, RunsARowCommandThroughTheRowsPerformer) {
    CommandTable table;
    std::vector<std::string> ran;
    table.bind("archive", {.isAvailable = [](int) { return false; }, .perform = [&](int) { ran.push_back("own"); }});
    // The fields are id, number and row. A row that is set sends the call to the row performers,
    // whatever the number is.
    const CommandCall onRow{"archive", 0, 4};
    EXPECT_FALSE(table.isAvailable(onRow));
    table.bindRow("archive", [&](int row) { ran.push_back("row " + std::to_string(row)); });
    EXPECT_TRUE(table.perform(onRow));
    // Without a row the command's own performer decides, and it says no, so "own" is never logged.
    EXPECT_FALSE(table.perform({"archive"}));
    EXPECT_EQ(ran, std::vector<std::string>{"row 4"});
    table.unbindRow("archive");
    EXPECT_FALSE(table.perform(onRow));
    EXPECT_THROW(table.bindRow("show-space", {}), std::invalid_argument);

    EXPECT_EQ(CommandTable::detailedActionName(onRow), "win.archive(4)");
    // With no row given, a row command still carries a parameter, and -1 fills it.
    EXPECT_EQ(CommandTable::detailedActionName(CommandCall::of(ShortcutAction::archive)), "win.archive(-1)");
    EXPECT_EQ(CommandTable::detailedActionName(CommandCall::of(ShortcutAction::showSpace(3))), "win.show-space(3)");
    // Settings takes neither a number nor a row, so its action has no parameter at all.
    EXPECT_EQ(CommandTable::actionParameter({"settings"}), std::nullopt);
}

// A command of text runs with the call's texts, by its own performer's rule; a performer of the
// other kind is refused, so a slip in an owner's binding shows at once.
TEST(CommandTable, RunsACommandOfTextWithTheCallsTexts) {
    CommandTable table;
    std::vector<std::vector<std::string>> ran;
    // The count of texts is checked by this performer; the table passes them on without comparing
    // them to the declared type "(ss)".
    table.bindText("notification-action", {.isAvailable = [](const auto& texts) { return texts.size() == 2; },
                                           .perform = [&](const auto& texts) { ran.push_back(texts); }});
    EXPECT_TRUE(table.isBound("notification-action"));
    EXPECT_FALSE(table.perform({.id = "notification-action", .texts = {"thread/a/t1"}}));
    EXPECT_TRUE(table.perform({.id = "notification-action", .texts = {"thread/a/t1", "velmo.archive"}}));
    EXPECT_EQ(ran, (std::vector<std::vector<std::string>>{{"thread/a/t1", "velmo.archive"}}));
    // One unbind serves both kinds, since it erases the id from the plain and the text performers.
    table.unbind("notification-action");
    EXPECT_FALSE(table.isBound("notification-action"));
    EXPECT_FALSE(table.perform({.id = "notification-action", .texts = {"thread/a/t1", "velmo.archive"}}));

    // Each id exists but is of the other kind: remove-space declares a text type, archive does
    // not.
    EXPECT_THROW(table.bind("remove-space", {}), std::invalid_argument);
    EXPECT_THROW(table.bindText("archive", {}), std::invalid_argument);
    EXPECT_EQ(CommandTable::find("notification-open")->actionName(), "app.notification-open");
    EXPECT_EQ(CommandTable::find("remove-space")->actionName(), "win.remove-space");
}

TEST(CommandTable, NamesEachActionInItsScope) {
    EXPECT_EQ(CommandTable::find("archive")->actionName(), "win.archive");
    EXPECT_EQ(CommandTable::find("settings")->actionName(), "app.settings");
    // An unknown id gives null instead of throwing, unlike the bind functions.
    EXPECT_EQ(CommandTable::find("no-such-command"), nullptr);
}

}  // namespace
}  // namespace velmo
