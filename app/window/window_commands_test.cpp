#include "app/window/window_commands.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <giomm/simpleactiongroup.h>
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/trays/keyed_bar_button.hpp"
#include "app/trays/selection_bar.hpp"
#include "app/trays/triage_bar_fixture.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/trays/triage_bar_look.hpp"

namespace velmo {
namespace {

// The toolkit's own spelling of an accelerator, which orders the modifiers its way.
std::string canonical(const std::string& accelerator) {
    guint key = 0;
    GdkModifierType modifiers{};
    if (!gtk_accelerator_parse(accelerator.c_str(), &key, &modifiers)) return "unparsable " + accelerator;
    gchar* name = gtk_accelerator_name(key, modifiers);
    std::string named = name;
    g_free(name);
    return named;
}

class WindowCommandsTest : public TriageBarFixture {
protected:
    WindowCommands commands;
};

// Each command of the table is one action, in its scope, and each chord of the shortcut table is
// the accelerator of exactly the action of its command: key and action agree for every command.
TEST_F(WindowCommandsTest, EveryCommandIsOneActionWithTheTablesAccelerators) {
    // Unregistered: the accelerators and actions need no bus, and another test's registered
    // application may still hold the bus name.
    auto application = Gtk::Application::create("", Gio::Application::Flags::NON_UNIQUE);
    WindowCommands::addAccelerators(*application);
    auto window = std::make_unique<Gtk::ApplicationWindow>(application);
    for (const auto& action : commands.windowActions()) window->add_action(action);
    for (const auto& action : commands.applicationActions()) application->add_action(action);

    for (const Command& command : CommandTable::all()) {
        SCOPED_TRACE(std::string(command.id));
        const auto held = command.scope == Command::Scope::application ? application->lookup_action(std::string(command.id))
                                                                       : window->lookup_action(std::string(command.id));
        ASSERT_TRUE(held);
        EXPECT_EQ(held, commands.action(command.id));
    }
    for (const auto& shortcut : Shortcuts::all()) {
        for (const auto& binding : shortcut.bindings) {
            const CommandCall call = CommandCall::of(binding.action);
            const std::string name = CommandTable::detailedActionName(call);
            SCOPED_TRACE(name + " " + binding.stroke.hint());
            std::vector<std::string> accelerators;
            for (const auto& accelerator : CommandTable::accelerators(call)) accelerators.push_back(canonical(accelerator));
            std::vector<std::string> set;
            for (const auto& accelerator : application->get_accels_for_action(name)) set.push_back(canonical(accelerator));
            EXPECT_EQ(set, accelerators);
            for (const auto& accelerator : accelerators) {
                std::vector<std::string> named;
                for (const auto& action : application->get_actions_for_accel(accelerator)) named.push_back(action);
                EXPECT_EQ(named, std::vector<std::string>{name});
            }
        }
    }
    for (const auto& action : commands.windowActions()) window->remove_action(action->get_name());
    for (const auto& action : commands.applicationActions()) application->remove_action(action->get_name());
    window->destroy();
}

// An action is on while its command can run in the table it follows, runs it there with its
// number, and is off with no table.
TEST_F(WindowCommandsTest, AnActionRunsAndEnablesFromTheTable) {
    CommandTable table;
    bool available = false;
    std::vector<int> shown;
    table.bind("show-space", {.isAvailable = [&](int) { return available; },
                              .perform = [&](int number) { shown.push_back(number); }});
    commands.follow(&table);
    const auto action = commands.action("show-space");
    EXPECT_FALSE(action->get_enabled());
    available = true;
    table.availabilityMayHaveChanged();
    EXPECT_TRUE(action->get_enabled());
    action->activate(Glib::Variant<int>::create(3));
    EXPECT_EQ(shown, std::vector<int>{3});
    EXPECT_FALSE(commands.action("archive")->get_enabled());  // bound by no one here
    commands.follow(nullptr);
    EXPECT_FALSE(action->get_enabled());
}

// Every command's action, activated, runs that command's performer with the action's number, and
// only that one: the action and the keys, which run the same performer, do the same thing.
TEST_F(WindowCommandsTest, EveryActionRunsItsOwnCommand) {
    CommandTable table;
    std::vector<CommandCall> heard;
    for (const Command& command : CommandTable::all()) {
        table.bind(command.id, {.isAvailable = [](int) { return true; },
                                .perform = [&heard, id = command.id](int number) { heard.push_back({id, number}); }});
    }
    commands.follow(&table);
    for (const Command& command : CommandTable::all()) {
        SCOPED_TRACE(std::string(command.id));
        heard.clear();
        const auto action = commands.action(command.id);
        ASSERT_TRUE(action);
        EXPECT_TRUE(action->get_enabled());
        if (command.takesNumber) {
            action->activate(Glib::Variant<int>::create(2));
            EXPECT_EQ(heard, (std::vector<CommandCall>{{command.id, 2}}));
        } else {
            action->activate();
            EXPECT_EQ(heard, (std::vector<CommandCall>{{command.id, 0}}));
        }
    }
    commands.follow(nullptr);
}

// The selection bar's command buttons name the actions of their commands, whose first key is the
// key cap they show, and pressing one runs the command as its key does.
TEST_F(WindowCommandsTest, TheSelectionBarsButtonsNameTheirCommandsActions) {
    select({"t0", "t1"});
    model->todos.set(storedTodoList(main.executor()));
    TriageBarValues values(*model);
    SelectionBar bar(values.selectionBar());
    commands.follow(&model->commands);
    auto group = Gio::SimpleActionGroup::create();
    for (const auto& action : commands.windowActions()) group->add_action(action);
    // As in the application window, which holds the actions before any bar is made.
    window.insert_action_group("win", group);
    window.set_child(bar);

    std::vector<std::string> named;
    for (std::size_t index = 0; index < bar.buttonCount(); ++index) {
        KeyedBarButton& button = bar.button(index);
        const std::string name = button.button().button().get_action_name();
        SCOPED_TRACE(name);
        named.push_back(name);
        const Command* command = CommandTable::find(name.substr(std::string("win.").size()));
        ASSERT_NE(command, nullptr);
        const auto keys = CommandTable::keys({command->id});
        ASSERT_FALSE(keys.empty());
        // The bar writes the space bar's cap in lower case.
        EXPECT_EQ(lowercased(button.keyHint().key()), lowercased(keys.front().hint()));
    }
    EXPECT_EQ(named, (std::vector<std::string>{"win.archive", "win.snooze", "win.add-todo", "win.add-to-space",
                                               "win.toggle-read"}));
    g_signal_emit_by_name(bar.button(1).button().button().gobj(), "clicked");
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Snooze{}});
    model->trays.closeTray();
    g_signal_emit_by_name(bar.button(2).button().button().gobj(), "clicked");
    ASSERT_TRUE(model->trays.tray.get());
    EXPECT_TRUE(std::holds_alternative<InboxTray::Todo>(model->trays.tray.get()->value));
}

}  // namespace
}  // namespace velmo
