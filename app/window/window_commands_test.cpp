#include "app/window/window_commands.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <giomm/menumodel.h>
#include <giomm/simpleactiongroup.h>
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>

#include <algorithm>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/composer/composer_bar.hpp"
#include "app/composer/composer_card.hpp"
#include "app/composer/dictate_button.hpp"
#include "app/composer/send_button.hpp"
#include "app/design/key_hint.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/design/styled_button.hpp"
#include "app/reading/thread_toolbar_view.hpp"
#include "app/threadlist/thread_context_menu_view.hpp"
#include "app/todos/todo_pane.hpp"
#include "app/todos/todo_pane_steps.hpp"
#include "app/trays/keyed_bar_button.hpp"
#include "app/trays/selection_bar.hpp"
#include "app/trays/triage_bar_fixture.hpp"
#include "app/window/sidebar_context_menu.hpp"
#include "app/window/sidebar_row.hpp"
#include "app/window/sidebar_view.hpp"
#include "app/window/window_actions_fixture.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/palette/palette_command.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/todos/todo_keys.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/todos/todo_place.hpp"
#include "ui/trays/triage_bar_look.hpp"
#include "ui/writinghelp/scripted_dictation_model_fixture.hpp"
#include "ui/writinghelp/scripted_writing_help_model_fixture.hpp"

namespace velmo {
namespace {

class WindowCommandsTest : public TriageBarFixture {
protected:
    WindowCommands commands;
};

// The call the key a control shows stands for: the stroke of the shortcut table written so.
std::optional<CommandCall> callOfKey(const std::string& label) {
    for (const auto& shortcut : Shortcuts::all()) {
        for (const auto& binding : shortcut.bindings) {
            if (binding.stroke.hint() == label) return CommandCall::of(binding.action);
        }
    }
    return std::nullopt;
}

// What a menu model's item names: its action and, where it has one, its target.
struct NamedAction {
    std::string name;
    Glib::VariantBase target;
};

std::vector<NamedAction> menuActions(const Glib::RefPtr<Gio::MenuModel>& menu) {
    std::vector<NamedAction> named;
    for (int section = 0; section < menu->get_n_items(); ++section) {
        const auto items = menu->get_item_link(section, Gio::MenuModel::Link::SECTION);
        for (int index = 0; items && index < items->get_n_items(); ++index) {
            gchar* action = nullptr;
            g_menu_model_get_item_attribute(items->gobj(), index, G_MENU_ATTRIBUTE_ACTION, "s", &action);
            GVariant* target = g_menu_model_get_item_attribute_value(items->gobj(), index, G_MENU_ATTRIBUTE_TARGET, nullptr);
            named.push_back({action ? action : "", Glib::VariantBase(target)});
            g_free(action);
        }
    }
    return named;
}

// Every control that runs a command of the table (the reading toolbar's buttons, the sidebar's
// foot, the thread list's and the sidebar's menus, the palette's entries) names that command's
// action, and what it runs is what the key it shows runs: a menu's item only adds its row.
class CommandAgreementTest : public WindowCommandsTest {
protected:
    void SetUp() override {
        WindowCommandsTest::SetUp();
        // Every command records its calls in the shown inbox's table, rows and texts all.
        for (const Command& command : CommandTable::all()) {
            if (command.takesText()) {
                model->commands.bindText(command.id, {.isAvailable = [](const auto&) { return true; },
                                                      .perform = [this, id = command.id](const auto& texts) {
                                                          ran.push_back({.id = id, .texts = texts});
                                                      }});
                continue;
            }
            model->commands.bind(command.id, {.isAvailable = [](int) { return true; },
                                              .perform = [this, id = command.id](int number) { ran.push_back({id, number}); }});
        }
        bindRecordingRows();
        actions.emplace(window, model->commands);
    }
    // A menu binds the rows it offers as it opens; the test's record them instead.
    void bindRecordingRows() {
        for (const Command& command : CommandTable::all()) {
            if (!command.takesRow()) continue;
            model->commands.bindRow(command.id, [this, id = command.id](int row) { ran.push_back({id, 0, row}); });
        }
    }
    // The one call `act` ran, after it was cleared.
    std::optional<CommandCall> runs(const std::function<void()>& act) {
        ran.clear();
        act();
        if (ran.size() != 1) return std::nullopt;
        return ran.front();
    }
    void click(Gtk::Button& button) { g_signal_emit_by_name(button.gobj(), "clicked"); }
    // A click on the button runs the call of the key it shows; a button bound to an action names
    // that key's command. The to-do pane's chips run it on click unbound (`bound` false): bound, they
    // would go insensitive under the keyboard while the tray they open stands over the pane.
    void expectRunsTheCommandOfItsKey(Gtk::Button& button, const std::optional<std::string>& shown, bool bound = true) {
        ASSERT_TRUE(shown);
        SCOPED_TRACE(*shown);
        const auto key = callOfKey(*shown);
        ASSERT_TRUE(key);
        EXPECT_EQ(button.get_action_name().raw(), bound ? CommandTable::find(key->id)->actionName() : std::string());
        EXPECT_EQ(runs([&] { click(button); }), key);
    }

    std::vector<CommandCall> ran;
    std::optional<WindowActionsFixture> actions;
};

TEST_F(CommandAgreementTest, TheToolbarsButtonsRunTheCommandsOfTheirKeys) {
    select({"t1"});
    model->selectRow(rowOf("t1"), true);
    model->todos.set(storedTodoList(main.executor()));
    model->threadPane->hostActions.set({ThreadPaneAction::archive, ThreadPaneAction::trash, ThreadPaneAction::toggleRead,
                                        ThreadPaneAction::snooze, ThreadPaneAction::addToSpace, ThreadPaneAction::todo,
                                        ThreadPaneAction::reply, ThreadPaneAction::replyAll, ThreadPaneAction::forward});
    ThreadToolbarView toolbar(model, model->threadPane);
    present(toolbar, 900);
    ASSERT_EQ(toolbar.buttons().size(), 12u);
    for (ToolbarButton* button : toolbar.buttons()) {
        SCOPED_TRACE(button->item().label);
        expectRunsTheCommandOfItsKey(button->button().button(), button->item().key);
    }
}

TEST_F(CommandAgreementTest, TheSidebarsFootAndMenuRunTheCommandsOfTheirKeys) {
    SidebarView sidebar(model);
    sidebar.setForm({.hasSettings = true, .hasToggle = true});
    present(sidebar, 232, 700);
    for (SidebarLabel* button : {&sidebar.settingsButton(), &sidebar.toggleButton()}) {
        SCOPED_TRACE(button->accessibleLabel());
        expectRunsTheCommandOfItsKey(button->button(), sidebar.hoverHintOf(*button).first.key);
    }

    // "Open" on all mail is its place key's command; "Open" on a stack (which also hands the keyboard
    // to the sidebar) and on a space (whose key names a position another space may take before the
    // click) are the menu's own; every other item names its own command's action with the menu's
    // target, and runs it on that target.
    model->triageModel.spaceEditing = std::make_shared<InstantSpaceEditing>();
    SidebarSnapshot snapshot;
    snapshot.spaces = {{"w", "Work", Icon::mailAlt, SpaceTint::rose, 4}, {"h", "Home", Icon::label, SpaceTint::none, 0}};
    snapshot.allUnreadCount = 7;
    model->sidebar.set(std::move(snapshot));
    SidebarContextMenu& menu = sidebar.contextMenu();
    std::set<SidebarMenu::Item> reached;
    const auto stack = SidebarMenu::Target::destination(Destination::stack(StackKind::fyi));
    for (const auto& target : {stack, SidebarMenu::Target::all(), SidebarMenu::Target::space("w"),
                               SidebarMenu::Target::space("h"), SidebarMenu::Target::emptySpace()}) {
        ASSERT_TRUE(menu.open(target, sidebar));
        const auto named = menuActions(menu.popover().get_menu_model());
        ASSERT_EQ(named.size(), menu.lines().size() - std::count_if(menu.lines().begin(), menu.lines().end(),
                                                                     [](const auto& line) { return line.isSeparator(); }));
        std::size_t index = 0;
        for (const SidebarMenuLine& line : menu.lines()) {
            if (line.isSeparator()) continue;
            const NamedAction& action = named[index++];
            SCOPED_TRACE(line.title);
            const auto activate = [&] {
                gtk_widget_activate_action_variant(GTK_WIDGET(menu.popover().gobj()), action.name.c_str(),
                                                   const_cast<GVariant*>(action.target.gobj()));
            };
            reached.insert(*line.item);
            if (line.item != SidebarMenu::Item::open) {
                const auto id = SidebarMenu::commandID(*line.item);
                ASSERT_TRUE(id);
                EXPECT_EQ(action.name, CommandTable::find(*id)->actionName());
                const CommandCall expected{.id = *id, .texts = {SidebarMenu::encoded(target)}};
                EXPECT_EQ(runs(activate), expected);
                continue;
            }
            if (target != SidebarMenu::Target::all()) {
                EXPECT_EQ(action.name, "sidebar-menu.choose");
                continue;
            }
            ASSERT_TRUE(line.keyLabel);
            const auto key = callOfKey(*line.keyLabel);
            ASSERT_TRUE(key) << *line.keyLabel;
            EXPECT_EQ(action.name, CommandTable::find(key->id)->actionName());
            EXPECT_EQ(runs(activate), key);
        }
        menu.close();
    }
    // Every item the menu offers anywhere was met ("Writing notes" it never offers).
    EXPECT_EQ(reached.size(), std::size(RawNames<SidebarMenu::Item>::table) - 1);
}

TEST_F(CommandAgreementTest, TheThreadMenusItemsRunTheCommandsOfTheirKeysOnTheirRow) {
    select({"t0"});
    Gtk::Box host;
    present(host, 600);
    ThreadContextMenuView menu(host, model, {});
    const Row clicked = rowOf("t3");
    ASSERT_TRUE(menu.open(clicked, Rect{{10, 10}, {1, 1}}, Rect{}));
    bindRecordingRows();
    const auto named = menuActions(menu.menuModel());
    const auto items = menu.menu()->items();
    ASSERT_EQ(named.size(), items.size());
    std::set<std::string_view> reached;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const ThreadContextMenu::Line& line = *menu.menu()->line(items[index]);
        SCOPED_TRACE(line.title);
        // An item with a key runs that key's command; the others are the menu's own commands.
        CommandCall expected{ThreadContextMenuView::commandOf(items[index])};
        if (line.key) {
            const auto key = callOfKey(line.key->label);
            ASSERT_TRUE(key) << line.key->label;
            expected = *key;
        }
        expected.row = clicked;
        EXPECT_EQ(named[index].name, CommandTable::find(expected.id)->actionName());
        EXPECT_EQ(runs([&] {
                      gtk_widget_activate_action_variant(GTK_WIDGET(menu.popover().gobj()), named[index].name.c_str(),
                                                         const_cast<GVariant*>(named[index].target.gobj()));
                  }),
                  expected);
        reached.insert(expected.id);
    }
    EXPECT_EQ(reached,
              (std::set<std::string_view>{"open-thread", "archive", "trash", "toggle-read", "snooze", "copy-subject"}));
}

// The composer card's bar: Remind me, Send later and Send, Rewrite and Dictate in each of the
// layouts it picks from by width, and the rewrite's Undo, each named by the key it shows inline or
// in its hint.
TEST_F(CommandAgreementTest, TheComposersButtonsRunTheCommandsOfTheirKeys) {
    ComposerFixture composer;
    composer.openSession(composerDraftOfKind("d1", DraftKind::new_));
    composer.model->writingHelp.set(std::make_shared<ScriptedWritingHelpModel>());
    composer.model->offersWritingHelp = [] { return true; };
    composer.model->dictation.set(std::make_shared<ScriptedDictationModel>());
    ComposerCard card(composer.model, *composer.model->session.get(),
                      {.makeDictateButton = DictateButton::maker(composer.model)});
    present(card, 900, 600);
    ComposerBar& bar = card.bar();
    const ComposerBarLook& look = bar.look();
    std::vector<std::pair<StyledButton*, std::optional<std::string>>> controls = {
        {&bar.remindMeButton(), look.remindMe.hint.label.key},
        {&bar.sendLaterButton(), look.sendLater.hint.label.key},
        {&bar.sendButton().button(), bar.sendButton().sendHint().key()},
        {&card.undoRewriteButton(), look.undoRewriteKey}};
    for (std::size_t index = 0; index < ComposerBarLook::layouts.size(); ++index) {
        auto& row = bar.tools().rows()[index];
        const ComposerBarLayout& layout = ComposerBarLook::layouts[index];
        const auto rewriteKey = row.rewriteKey ? std::optional(row.rewriteKey->key())
                                : layout.rewrite == ComposerBarLayout::Rewrite::icon ? look.rewriteIcon.hint.label.key
                                                                                     : look.rewriteHint(layout).label.key;
        controls.emplace_back(row.rewrite.get(), rewriteKey);
        auto* dictate = dynamic_cast<DictateButton*>(row.dictate.get());
        ASSERT_NE(dictate, nullptr);
        controls.emplace_back(&dictate->button(), dictate->key());
    }
    for (const auto& [control, shown] : controls) expectRunsTheCommandOfItsKey(control->button(), shown);
}

// The to-do pane's Done and When chips and its "Add a step", whose hints and caps show the to-do
// keys; they act on the pane's to-do, the selected one, which is the one the keys act on.
TEST_F(CommandAgreementTest, TheTodoPanesButtonsRunTheCommandsOfTheirKeys) {
    auto list = storedTodoList(main.executor());
    showLocalTodos(*list, {listedTodo("t1")});
    model->todos.set(list);
    model->showTodoPlace(TodoPlace::todos);
    model->selectTodoRow("t1", true);
    ASSERT_TRUE(list->paneEntry());
    TodoPane pane(model);
    present(pane, 640, 700);
    ASSERT_NE(pane.content(), nullptr);
    TodoPaneContent& content = *pane.content();
    ASSERT_NE(content.steps().addStepRow(), nullptr);
    const TodoKeys& keys = TodoKeys::shared();
    expectRunsTheCommandOfItsKey(content.doneChip().button(), keys.toggleDone, false);
    expectRunsTheCommandOfItsKey(content.whenChip().button(), keys.when, false);
    expectRunsTheCommandOfItsKey(content.steps().addStepRow()->button().button(), keys.addStep);
}

// The thread menu's items reach its own rows through the table's actions: Archive on a row outside
// the selection archives that row alone, and Snooze opens its tray beside the row.
TEST_F(WindowCommandsTest, AThreadMenusItemActsOnItsRowThroughTheTablesAction) {
    select({"t0", "t1"});
    WindowActionsFixture windowActions(window, model->commands);
    Gtk::Box host;
    present(host, 600);
    const auto clipboard = std::make_shared<InMemoryClipboard>();
    ThreadContextMenuView menu(host, model, {.clipboard = clipboard});
    const auto activate = [&](const char* title) -> bool {
        const auto items = menu.menu()->items();
        const auto named = menuActions(menu.menuModel());
        for (std::size_t index = 0; index < items.size(); ++index) {
            if (menu.menu()->line(items[index])->title != title) continue;
            return gtk_widget_activate_action_variant(GTK_WIDGET(menu.popover().gobj()), named[index].name.c_str(),
                                                      const_cast<GVariant*>(named[index].target.gobj()));
        }
        return false;
    };
    const Rect anchor{{40, 120}, {500, 60}};
    ASSERT_TRUE(menu.open(rowOf("t3"), Rect{{10, 10}, {1, 1}}, anchor));
    ASSERT_TRUE(activate("Archive"));
    main.runUntilIdle();
    ASSERT_EQ(actions->calls.size(), 1u);
    EXPECT_EQ(actions->calls[0].action, ThreadAction::archive());
    EXPECT_EQ(actions->calls[0].threads, (std::vector<ThreadID>{{"a", "t3"}}));

    ASSERT_TRUE(menu.open(rowOf("t4"), Rect{{10, 10}, {1, 1}}, anchor));
    ASSERT_TRUE(activate("Snooze"));
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Snooze{}});
    EXPECT_EQ(model->trays.trayOrigin.get(), anchor);
    EXPECT_EQ(model->selectedRow.get(), rowOf("t4"));
    model->trays.closeTray();

    // The menu's own commands act on its row too.
    ASSERT_TRUE(menu.open(rowOf("t2"), Rect{{10, 10}, {1, 1}}, anchor));
    ASSERT_TRUE(activate("Copy subject"));
    EXPECT_EQ(clipboard->text(), std::optional<std::string>("About t2"));
}

// The palette's entries that are commands run the call of the key they show, as the keys do.
TEST_F(CommandAgreementTest, ThePalettesEntriesRunTheCommandsOfTheirKeys) {
    select({"t1"});
    std::size_t listed = 0;
    for (const PaletteCommand& command : model->paletteCommands()) {
        if (!command.command) continue;
        SCOPED_TRACE(command.id);
        ++listed;
        if (!command.key) {
            // A family no key reaches (the filters, the folds, the settings' sections) runs its
            // command by id, through the same action.
            EXPECT_NE(actions->commands.action(command.command->id), nullptr);
            EXPECT_EQ(runs(command.run), *command.command);
            continue;
        }
        const auto key = callOfKey(*command.key);
        ASSERT_TRUE(key) << *command.key;
        EXPECT_EQ(*command.command, *key);
        EXPECT_NE(actions->commands.action(key->id), nullptr);
        EXPECT_EQ(runs(command.run), key);
    }
    EXPECT_GT(listed, 0u);
}

// Each command of the table is one action, in its scope, and each chord of the shortcut table is
// no toolkit accelerator (the window runs it after its key routing) but runs the action of its
// command: key and action agree for every command.
TEST_F(WindowCommandsTest, EveryCommandIsOneActionAndEachChordRunsIt) {
    // Unregistered: the actions need no bus, and another test's registered application may still
    // hold the bus name.
    auto application = Gtk::Application::create("", Gio::Application::Flags::NON_UNIQUE);
    auto window = std::make_unique<Gtk::ApplicationWindow>(application);
    for (const auto& action : commands.windowActions()) window->add_action(action);
    for (const auto& action : commands.applicationActions()) application->add_action(action);
    // The application's own commands, as the application holds them from its start.
    WindowCommands lasting(Command::Lifetime::application);
    EXPECT_TRUE(lasting.windowActions().empty());
    for (const auto& action : lasting.applicationActions()) application->add_action(action);

    CommandTable table;
    std::vector<CommandCall> heard;
    for (const Command& command : CommandTable::all()) {
        SCOPED_TRACE(std::string(command.id));
        const auto held = command.scope == Command::Scope::application ? application->lookup_action(std::string(command.id))
                                                                       : window->lookup_action(std::string(command.id));
        ASSERT_TRUE(held);
        EXPECT_EQ(held, (command.lifetime == Command::Lifetime::application ? lasting : commands).action(command.id));
        if (command.takesText()) continue;
        table.bind(command.id, {.isAvailable = [](int) { return true; },
                                .perform = [&heard, id = command.id](int number) { heard.push_back({id, number}); }});
    }
    commands.follow(&table);
    std::size_t chords = 0;
    for (const auto& shortcut : Shortcuts::all()) {
        for (const auto& binding : shortcut.bindings) {
            const CommandCall call = CommandCall::of(binding.action);
            SCOPED_TRACE(CommandTable::detailedActionName(call) + " " + binding.stroke.hint());
            EXPECT_TRUE(application->get_accels_for_action(CommandTable::detailedActionName(call)).empty());
            const auto accelerators = CommandTable::accelerators(call);
            const bool isChord = std::find(accelerators.begin(), accelerators.end(), binding.stroke.accelerator()) !=
                                 accelerators.end();
            EXPECT_EQ(CommandTable::chord(binding.stroke), isChord ? std::optional(call) : std::nullopt);
            if (!isChord) continue;
            ++chords;
            heard.clear();
            EXPECT_TRUE(commands.activate(*CommandTable::chord(binding.stroke)));
            EXPECT_EQ(heard, (std::vector<CommandCall>{{call.id, call.number}}));
        }
    }
    EXPECT_GT(chords, 0u);
    commands.follow(nullptr);
    EXPECT_FALSE(commands.activate({"search"}));
    for (const auto& action : commands.windowActions()) window->remove_action(action->get_name());
    for (const auto& action : commands.applicationActions()) application->remove_action(action->get_name());
    for (const auto& action : lasting.applicationActions()) application->remove_action(action->get_name());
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

// A control's steps through the list and its expanding of the pane land without animation (the
// reading toolbar's); the other commands keep theirs, as the selection bar's archive does.
TEST_F(WindowCommandsTest, TheStepsAndTheExpandingLandWithoutAnimation) {
    CommandTable table;
    std::vector<std::pair<std::string_view, bool>> quiet;
    for (const std::string_view id : {"next-thread", "previous-thread", "expand-thread", "archive"}) {
        table.bind(id, {.isAvailable = [](int) { return true; },
                        .perform = [&quiet, id](int) { quiet.emplace_back(id, isAnimationDisabled()); }});
    }
    commands.follow(&table);
    for (const std::string_view id : {"next-thread", "previous-thread", "expand-thread"}) commands.action(id)->activate();
    commands.action("archive")->activate(Glib::Variant<int>::create(-1));
    EXPECT_EQ(quiet, (std::vector<std::pair<std::string_view, bool>>{
                         {"next-thread", true}, {"previous-thread", true}, {"expand-thread", true}, {"archive", false}}));
    commands.follow(nullptr);
}

// Every command's action, activated, runs that command's performer with the action's number or
// texts, and only that one: the action and the keys, which run the same performer, do the same
// thing. Each command is an action of the inbox's or of the application's, never of both.
TEST_F(WindowCommandsTest, EveryActionRunsItsOwnCommand) {
    CommandTable table;
    std::vector<CommandCall> heard;
    for (const Command& command : CommandTable::all()) {
        if (command.takesText()) {
            table.bindText(command.id, {.isAvailable = [](const auto&) { return true; },
                                        .perform = [&heard, id = command.id](const auto& texts) {
                                            heard.push_back({.id = id, .texts = texts});
                                        }});
            continue;
        }
        table.bind(command.id, {.isAvailable = [](int) { return true; },
                                .perform = [&heard, id = command.id](int number) { heard.push_back({id, number}); }});
    }
    WindowCommands application(Command::Lifetime::application);
    commands.follow(&table);
    application.follow(&table);
    for (const Command& command : CommandTable::all()) {
        SCOPED_TRACE(std::string(command.id));
        heard.clear();
        const bool ofTheApplication = command.lifetime == Command::Lifetime::application;
        const auto action = (ofTheApplication ? application : commands).action(command.id);
        ASSERT_TRUE(action);
        EXPECT_FALSE((ofTheApplication ? commands : application).action(command.id));
        EXPECT_TRUE(action->get_enabled());
        if (command.textType == "(ss)") {
            action->activate_variant(Glib::VariantContainerBase::create_tuple(
                {Glib::Variant<Glib::ustring>::create("thread/a/t1"), Glib::Variant<Glib::ustring>::create("velmo.archive")}));
            EXPECT_EQ(heard, (std::vector<CommandCall>{{.id = command.id, .texts = {"thread/a/t1", "velmo.archive"}}}));
        } else if (command.takesText()) {
            action->activate(Glib::Variant<Glib::ustring>::create("space:w"));
            EXPECT_EQ(heard, (std::vector<CommandCall>{{.id = command.id, .texts = {"space:w"}}}));
        } else if (command.takesNumber) {
            action->activate(Glib::Variant<int>::create(2));
            EXPECT_EQ(heard, (std::vector<CommandCall>{{command.id, 2}}));
        } else if (command.takesRow()) {
            // A row command's -1 is the keys' own targets, which its one performer acts on.
            action->activate(Glib::Variant<int>::create(-1));
            EXPECT_EQ(heard, (std::vector<CommandCall>{{command.id, 0}}));
        } else {
            action->activate();
            EXPECT_EQ(heard, (std::vector<CommandCall>{{command.id, 0}}));
        }
    }
    commands.follow(nullptr);
    application.follow(nullptr);
}

// A desktop notification's click and buttons are the application's commands: they answer through
// the application's table whether a window shows an inbox or not, and the inbox's table, which a
// window follows only while it shows one, holds none of them.
TEST_F(WindowCommandsTest, ANotificationsResponseReachesTheApplicationsEntryWithAndWithoutAnInbox) {
    CommandTable applicationTable;
    WindowCommands application(Command::Lifetime::application);
    application.follow(&applicationTable);
    const auto open = application.action("notification-open");
    const auto button = application.action("notification-action");
    ASSERT_TRUE(open && button);
    EXPECT_FALSE(open->get_enabled()) << "no presenter has bound it yet";
    std::vector<std::vector<std::string>> answered;
    for (const std::string_view id : {"notification-open", "notification-action"}) {
        applicationTable.bindText(id, {.isAvailable = [](const auto&) { return true; },
                                       .perform = [&answered](const auto& texts) { answered.push_back(texts); }});
    }
    EXPECT_TRUE(open->get_enabled());
    EXPECT_EQ(open->get_parameter_type().get_string(), "s");
    EXPECT_EQ(button->get_parameter_type().get_string(), "(ss)");
    const auto respond = [&] {
        open->activate(Glib::Variant<Glib::ustring>::create("thread/a/t1"));
        button->activate_variant(Glib::VariantContainerBase::create_tuple(
            {Glib::Variant<Glib::ustring>::create("thread/a/t1"), Glib::Variant<Glib::ustring>::create("velmo.archive")}));
    };
    const std::vector<std::vector<std::string>> both = {{"thread/a/t1"}, {"thread/a/t1", "velmo.archive"}};

    respond();  // no window follows an inbox
    EXPECT_EQ(answered, both);
    answered.clear();
    commands.follow(&model->commands);
    EXPECT_FALSE(model->commands.isBound("notification-open"));
    respond();
    EXPECT_EQ(answered, both);
    answered.clear();
    commands.follow(nullptr);  // the inbox goes, as between the session's generations
    respond();
    EXPECT_EQ(answered, both);
    application.follow(nullptr);
}

// The selection bar's command buttons name the actions of their commands, whose first key is the
// key cap they show, and pressing one runs the command as its key does.
TEST_F(WindowCommandsTest, TheSelectionBarsButtonsNameTheirCommandsActions) {
    select({"t0", "t1"});
    model->todos.set(storedTodoList(main.executor()));
    TriageBarValues values(*model);
    SelectionBar bar(values.selectionBar());
    // As in the application window, which holds the actions before any bar is made.
    WindowActionsFixture windowActions(window, model->commands);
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
