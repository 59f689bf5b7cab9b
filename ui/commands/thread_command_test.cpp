#include "ui/commands/thread_command.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "ui/commands/command_table.hpp"
#include "ui/debug/menu_steps.hpp"
#include "ui/reading/thread_toolbar.hpp"
#include "ui/threadlist/thread_context_menu.hpp"

namespace velmo {
namespace {

// The shortcut table with Ctrl added to every stroke: no key written by hand matches it.
std::optional<KeyStroke> withCtrl(const ShortcutAction& action) {
    auto stroke = Shortcuts::stroke(action);
    if (stroke) stroke->command = true;
    return stroke;
}

// Every command's hint, on the toolbar and in the thread list's menu, is the stroke the shortcut
// table binds to its action, and each key the pane answers runs the command whose hint it is.
TEST(ThreadCommand, TheToolbarAndTheMenuShowTheShortcutTablesKeys) {
    using Item = ThreadContextMenu::Item;
    const std::map<ThreadPaneAction, std::vector<Item>> menuItems{
        {ThreadPaneAction::archive, {Item::archive, Item::archiveSection}},
        {ThreadPaneAction::trash, {Item::trash}},
        {ThreadPaneAction::toggleRead, {Item::markRead, Item::markUnread}},
        {ThreadPaneAction::snooze, {Item::snooze}},
        {ThreadPaneAction::addToSpace, {Item::addToSpace}},
        {ThreadPaneAction::reply, {Item::reply}},
        {ThreadPaneAction::replyAll, {Item::replyAll}},
        {ThreadPaneAction::forward, {Item::forward}},
    };
    const auto commands = allCases<ThreadPaneAction>();
    const std::set<ThreadPaneAction> everything(commands.begin(), commands.end());
    for (const Shortcuts::StrokeLookup lookup : {&Shortcuts::stroke, &withCtrl}) {
        const ThreadToolbar toolbar(ThreadSummary{}, everything, true, true, false, false, lookup);
        for (const ThreadPaneAction command : commands) {
            SCOPED_TRACE(std::string(rawValue(command)) + (lookup == &withCtrl ? " with Ctrl" : ""));
            const auto shortcut = ThreadCommand::shortcutAction(command);
            const auto stroke = shortcut ? lookup(*shortcut) : std::nullopt;
            const auto item = toolbar.item(command);
            if (!stroke) {
                // Downloading the attachments and the read receipt have no key, nor a button.
                EXPECT_FALSE(item);
                continue;
            }
            ASSERT_TRUE(item);
            EXPECT_EQ(item->key, stroke->hint());
            EXPECT_EQ(ThreadCommand::keyHint(command, lookup), stroke->hint());
            const auto shown = menuItems.find(command);
            for (const Item menuItem : shown == menuItems.end() ? std::vector<Item>{} : shown->second) {
                const auto key = ThreadContextMenu::keyOf(menuItem, lookup);
                ASSERT_TRUE(key) << rawName(menuItem);
                EXPECT_EQ(key->label, stroke->hint()) << rawName(menuItem);
                EXPECT_EQ(menuKeyLabel(key->accelerator), stroke->hint()) << rawName(menuItem);
            }
            // The key shown is a key of the command the table runs for it.
            if (lookup == &Shortcuts::stroke) {
                const auto keys = CommandTable::keys(CommandCall::of(*shortcut));
                EXPECT_NE(std::find(keys.begin(), keys.end(), *stroke), keys.end());
            }
        }
    }
    // A menu item without a command of the table keeps no key.
    EXPECT_FALSE(ThreadContextMenu::keyOf(Item::copySubject));
}

}  // namespace
}  // namespace velmo
