#include "app/window/main_window.hpp"
#include "app/gtk/widget_bounds_fixture.hpp"
#include "app/settings/settings_view.hpp"
#include "app/window/sidebar_context_menu.hpp"
#include "app/window/sidebar_row.hpp"
#include "app/window/sidebar_view.hpp"

#include <giomm/simpleactiongroup.h>
#include <gtest/gtest.h>
#include <giomm/simpleaction.h>
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <unistd.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/composer/composer_anchor_marks.hpp"
#include "app/composer/composer_bar.hpp"
#include "app/composer/composer_card.hpp"
#include "app/composer/composer_host.hpp"
#include "app/composer/composer_trays.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/reading/after_frame_scheduler.hpp"
#include "app/gtk/x11_window.hpp"
#include "app/threadlist/thread_list_column.hpp"
#include "app/threadlist/thread_table_view.hpp"
#include "app/window/live_announcer.hpp"
#include "app/window/window_columns_view.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "app/trays/inbox_trays.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/palette/palette_recents.hpp"
#include "ui/sources/space_editing.hpp"
#include "ui/window/keyboard_targets.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/process/python_tool.hpp"
#include "ui/settings/defaults_settings_storage.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/window/keyboard_monitor.hpp"
#include "ui/writinghelp/scripted_writing_help_model_fixture.hpp"

namespace velmo {
namespace {

using WindowSidebar = WindowLayout::Sidebar;

bool isOutOfReach(Gtk::Widget& column) {
    return column.get_opacity() == 0 && !column.get_can_target() && !column.get_sensitive();
}

bool isShown(Gtk::Widget& column) {
    return column.get_opacity() == 1 && column.get_can_target() && column.get_sensitive();
}

ThreadSummary openedThread() {
    ThreadSummary thread;
    thread.id = {"a", "t1"};
    thread.subject = "Lunch";
    return thread;
}

// Moves the pointer to a point of the window given in its own coordinates.
bool pointAt(Gtk::Window& window, double x, double y) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.gobj()));
    double frameX = 0;
    double frameY = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(window.gobj()), &frameX, &frameY);
    const unsigned long xid = x11WindowID(surface).value_or(0);
    return xdotool("mousemove --window " + std::to_string(xid) + " " + std::to_string(int(x + frameX)) + " " +
                   std::to_string(int(y + frameY)));
}

// The main window at 1280 by 800 over a scripted inbox, its layout kept in memory unless a test
// gives the settings another storage.
class MainWindowTest : public testing::Test {
protected:
    void present(DeviceSettings device = {}, std::shared_ptr<ComposerModel> composer = nullptr) {
        storage->saveDevice(device);
        settings = SettingsModel::make({.storage = storage, .main = main.executor()});
        model = makeModel(source);
        // The window's and the application's actions, as the application window reaches them:
        // the sidebar's gear names one.
        auto windowActions = Gio::SimpleActionGroup::create();
        for (const auto& action : view->windowActions()) windowActions->add_action(action);
        auto applicationActions = Gio::SimpleActionGroup::create();
        for (const auto& action : view->applicationActions()) applicationActions->add_action(action);
        window.insert_action_group("win", windowActions);
        window.insert_action_group("app", applicationActions);
        view->show({.generation = 0, .model = model, .settings = settings, .whatsNew = nullptr, .composer = composer});
        window.set_decorated(false);
        window.set_default_size(1280, 800);
        window.set_child(*view);
        ASSERT_TRUE(presentForInput(window, *view));
        ASSERT_TRUE(iterateMainLoopUntil([&] { return view->get_width() == 1280 && columns().flags(); }));
    }
    void TearDown() override {
        xdotool("mouseup 1");
        window.unset_child();
        window.destroy();
        // The window's content holds the models: it goes first, so their tasks can end.
        view.reset();
        model.reset();
        main.runUntilNoWork();
    }
    std::shared_ptr<InboxModel> makeModel(const std::shared_ptr<ScriptedInboxSource>& from) {
        return InboxModel::make({
            .source = from,
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
    }
    WindowColumnsView& columns() { return *view->columns(); }
    Gdk::Rectangle bounds(Gtk::Widget& widget) { return placedIn(widget, *view); }
    // Runs the main loop until the layout settles on the model's latest state.
    bool settles(const std::function<bool()>& reached) {
        return iterateMainLoopUntil([&] {
            main.runUntilIdle();
            return reached();
        });
    }

    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<ScriptedInboxSource> source = std::make_shared<ScriptedInboxSource>();
    std::shared_ptr<InboxModel> model;
    std::shared_ptr<SettingsStorage> storage = std::make_shared<InMemorySettingsStorage>();
    std::shared_ptr<SettingsModel> settings;
    Gtk::Window window;
    std::unique_ptr<MainWindow> view = std::make_unique<MainWindow>();
};

TEST_F(MainWindowTest, TheColumnsTakeTheLayoutsWidthsAndTheEdgesStandOnThem) {
    present();
    const WindowLayout layout(std::nullopt, {}, 1280);  // 232, 524, 524
    EXPECT_EQ(bounds(columns().sidebarColumn()), (Gdk::Rectangle{0, 0, 232, 800}));
    EXPECT_EQ(bounds(columns().listColumn()), (Gdk::Rectangle{232, 0, int(layout.listWidth), 800}));
    EXPECT_EQ(bounds(columns().paneColumn()), (Gdk::Rectangle{int(232 + layout.listWidth), 0, int(layout.paneWidth), 800}));
    EXPECT_EQ(bounds(columns().sidebarDivider()), (Gdk::Rectangle{228, 52, 8, 748}));
    EXPECT_EQ(bounds(columns().listDivider()), (Gdk::Rectangle{int(232 + layout.listWidth) - 4, 52, 8, 748}));
    EXPECT_EQ(bounds(columns().trayCanvas()), (Gdk::Rectangle{232, 0, 1048, 800}));
    EXPECT_FALSE(columns().backToList().get_child_visible());
    for (Gtk::Widget* column : {static_cast<Gtk::Widget*>(&columns().sidebarColumn()), static_cast<Gtk::Widget*>(&columns().listColumn()),
                                static_cast<Gtk::Widget*>(&columns().paneColumn())}) {
        EXPECT_TRUE(isShown(*column));
    }

    // The settings screen covers the columns, which keep their layout out of reach.
    view->setSettingsOpen(true);
    ASSERT_TRUE(settles([&] { return !columns().flags()->isListReachable; }));
    EXPECT_TRUE(isOutOfReach(columns()));
    EXPECT_EQ(bounds(columns().sidebarColumn()), (Gdk::Rectangle{0, 0, 232, 800}));
    view->setSettingsOpen(false);
    ASSERT_TRUE(settles([&] { return columns().flags()->isListReachable; }));
    EXPECT_TRUE(isShown(columns()));
}

// The settings screen has not landed: the sidebar shows no gear that would promise Ctrl+, and open nothing.
// The first toolkit button at or below the widget; none without one.
GtkWidget* firstButtonIn(GtkWidget* widget) {
    if (GTK_IS_BUTTON(widget)) return widget;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr; child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = firstButtonIn(child)) return found;
    }
    return nullptr;
}

TEST_F(MainWindowTest, TheSidebarsGearOpensTheSettingsOverTheColumnsUntilTheyClose) {
    present();
    ASSERT_NE(view->sidebar(), nullptr);
    ASSERT_TRUE(view->sidebar()->settingsRow().get_visible());
    EXPECT_EQ(view->settingsView(), nullptr);
    GtkWidget* gear = firstButtonIn(GTK_WIDGET(view->sidebar()->settingsRow().gobj()));
    ASSERT_NE(gear, nullptr);
    g_signal_emit_by_name(gear, "clicked");
    EXPECT_TRUE(settings->isOpen().get());
    ASSERT_NE(view->settingsView(), nullptr);
    EXPECT_TRUE(isOutOfReach(columns()));
    EXPECT_TRUE(settles([&] { return view->settingsView()->get_width() == 1280; }));

    settings->close();
    EXPECT_EQ(view->settingsView(), nullptr);
    EXPECT_TRUE(isShown(columns()));
}

TEST_F(MainWindowTest, DraggingTheSidebarEdgeStopsAtItsNarrowestAndStoresOnRelease) {
    present();
    ASSERT_TRUE(pointAt(window, 232, 400));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return columns().sidebarDivider().showsLine(); }));
    ASSERT_TRUE(xdotool("mousedown 1"));
    ASSERT_TRUE(pointAt(window, 200, 400));
    ASSERT_TRUE(pointAt(window, 150, 400));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return columns().sidebarColumn().get_width() == 184; }));
    EXPECT_TRUE(columns().sidebarDivider().isDragging());
    EXPECT_EQ(storage->loadDevice().columns.sidebar, std::nullopt);

    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !columns().sidebarDivider().isDragging(); }));
    EXPECT_EQ(storage->loadDevice().columns.sidebar, 184);
    EXPECT_EQ(bounds(columns().sidebarDivider()).get_x(), 180);
    EXPECT_EQ(columns().sidebarDivider().edge().value, "184 points");
}

TEST_F(MainWindowTest, ADraggedWidthSurvivesALaterChangeOfTheSameSettingsFile) {
    const TemporaryDirectory home;
    const auto file = home.file("defaults.json");
    storage = std::make_shared<DefaultsSettingsStorage>(std::make_shared<DefaultsFile>(file));
    present();
    ASSERT_TRUE(pointAt(window, 232, 400));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return columns().sidebarDivider().showsLine(); }));
    ASSERT_TRUE(xdotool("mousedown 1"));
    ASSERT_TRUE(pointAt(window, 150, 400));
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return storage->loadDevice().columns.sidebar == 184.0; }));
    EXPECT_EQ(settings->device()->columns, (WindowLayout::ColumnWidths{184, std::nullopt}));

    // The settings write the record the window's commit wrote, not an older copy of it.
    settings->allowRemoteImages("Ann@Example.com");
    const auto read = runTool("jq", {"-c", R"(."settings.device" | [.columns.sidebar == 184, .columns.list, .imageSenders])",
                                     file.string()},
                              "");
    EXPECT_EQ(read.exitStatus, 0);
    EXPECT_EQ(read.output, "[true,null,[\"ann@example.com\"]]\n");
}

TEST_F(MainWindowTest, ADoubleClickResetsOnlyItsEdgeAndArrowKeysNudgeIt) {
    DeviceSettings device;
    device.sidebar = WindowSidebar::full;
    device.columns = {300, 600};
    present(device);
    const Gdk::Rectangle listEdge = bounds(columns().listDivider());
    ASSERT_EQ(listEdge.get_x(), 896);
    ASSERT_TRUE(pointAt(window, listEdge.get_x() + 4, 400));
    ASSERT_TRUE(xdotool("click --repeat 2 --delay 60 1"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !view->windowState().columns().list; }));
    EXPECT_EQ(storage->loadDevice().columns, (WindowLayout::ColumnWidths{300, std::nullopt}));
    EXPECT_EQ(storage->loadDevice().sidebar, WindowSidebar::full);

    columns().sidebarDivider().grab_focus();
    ASSERT_TRUE(xdotool("key Right"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return columns().sidebarColumn().get_width() == 316; }));
    EXPECT_EQ(storage->loadDevice().columns.sidebar, 316);
    ASSERT_TRUE(xdotool("key Left Left"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return columns().sidebarColumn().get_width() == 284; }));
    EXPECT_EQ(storage->loadDevice().columns.sidebar, 284);
}

// The keyboard parked as the settings open goes back to its holder as they close: given back
// while the columns were still insensitive, it went nowhere, and GTK put it on the window's first
// control a frame later.
TEST_F(MainWindowTest, ClosingTheSettingsGivesTheKeyboardBackToTheControlThatHadIt) {
    present(DeviceSettings{});
    auto& divider = columns().sidebarDivider();
    ASSERT_TRUE(divider.grab_focus());
    view->setSettingsOpen(true);
    EXPECT_EQ(window.get_focus(), nullptr);
    EXPECT_TRUE(view->setSettingsOpen(false));
    EXPECT_TRUE(divider.has_focus());
}

TEST_F(MainWindowTest, AThreadTakesTheListsPlaceWhenTheListMayNotStayBesideIt) {
    DeviceSettings device;
    device.showsListBesideThread = false;
    present(device);
    model->openThread.set(openedThread());
    ASSERT_TRUE(settles([&] { return columns().backToList().get_child_visible(); }));

    EXPECT_TRUE(isOutOfReach(columns().listColumn()));
    EXPECT_TRUE(isShown(columns().paneColumn()));
    EXPECT_EQ(bounds(columns().paneColumn()), (Gdk::Rectangle{232, 44, 1048, 756}));
    EXPECT_EQ(bounds(columns().backToList()).get_x(), 232 + 32);
    EXPECT_EQ(bounds(columns().backToList()).get_y(), 0);
    EXPECT_EQ(bounds(columns().backToList()).get_height(), 52);
    EXPECT_TRUE(columns().listDivider().get_child_visible() == false);

    ASSERT_TRUE(clickCentre(columns().backToList().button()));
    ASSERT_TRUE(settles([&] { return !model->openThread.get(); }));
    ASSERT_TRUE(settles([&] { return isShown(columns().listColumn()); }));
    EXPECT_FALSE(columns().backToList().get_child_visible());
}

TEST_F(MainWindowTest, TheListTakesNoKeysWhileTheSettingsCoverItOrAThreadTookItsPlace) {
    DeviceSettings device;
    device.showsListBesideThread = false;
    present(device);
    ThreadSummary shown = openedThread();
    model->sections.set({{ThreadSection::ID::stack(StackKind::mustSee), "Must see", ThreadSlice({shown})}});
    model->phase.set(ListPhase::ready(false));
    model->rebuildLayout();
    ASSERT_NE(view->listColumn(), nullptr);
    auto& list = view->listColumn()->table().list();
    ASSERT_TRUE(settles([&] { return list.get_focusable(); }));

    view->setSettingsOpen(true);
    EXPECT_TRUE(settles([&] { return !list.get_focusable(); }));
    view->setSettingsOpen(false);
    EXPECT_TRUE(settles([&] { return list.get_focusable(); }));

    model->openThread.set(shown);
    ASSERT_TRUE(settles([&] { return columns().backToList().get_child_visible(); }));
    EXPECT_FALSE(list.get_focusable());
}

TEST_F(MainWindowTest, ExpandedReadingCoversTheWindowAndBackCollapsesIt) {
    present();
    model->openThread.set(openedThread());
    model->isReadingExpanded.set(true);
    ASSERT_TRUE(settles([&] { return columns().backToList().get_child_visible(); }));

    EXPECT_EQ(bounds(columns().paneColumn()), (Gdk::Rectangle{0, 44, 1280, 756}));
    EXPECT_TRUE(isOutOfReach(columns().sidebarColumn()));
    EXPECT_TRUE(isOutOfReach(columns().listColumn()));
    EXPECT_FALSE(columns().sidebarDivider().get_child_visible());
    EXPECT_FALSE(columns().listDivider().get_child_visible());
    EXPECT_EQ(bounds(columns().trayCanvas()).get_x(), 0);
    EXPECT_EQ(bounds(columns().backToList()).get_x(), 96);

    ASSERT_TRUE(clickCentre(columns().backToList().button()));
    ASSERT_TRUE(settles([&] { return !model->isReadingExpanded.get(); }));
    EXPECT_TRUE(model->openThread.get());
    ASSERT_TRUE(settles([&] { return isShown(columns().sidebarColumn()); }));
}

TEST_F(MainWindowTest, TheSidebarToggleCommitsAndACompactSidebarClosesOnlyTheIconTray) {
    present();
    model->trays.openTray(InboxTray{InboxTray::SpaceIcon{"s1"}});
    view->toggleSidebar();
    EXPECT_EQ(storage->loadDevice().sidebar, WindowSidebar::compact);
    ASSERT_TRUE(settles([&] { return columns().sidebarColumn().get_width() == 64; }));
    ASSERT_TRUE(settles([&] { return !model->trays.tray.get(); }));
    EXPECT_EQ(columns().sidebarDivider().edge().value, "Collapsed");

    // Back to the automatic full sidebar; a tray other than the icon tray stays when it collapses again.
    view->toggleSidebar();
    EXPECT_EQ(storage->loadDevice().sidebar, std::nullopt);
    ASSERT_TRUE(settles([&] { return columns().sidebarColumn().get_width() == 232; }));
    model->trays.openTray(InboxTray{InboxTray::Accounts{}});
    view->toggleSidebar();
    ASSERT_TRUE(settles([&] { return columns().sidebarColumn().get_width() == 64; }));
    iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); });
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Accounts{}});
}

// The action behind the foot's collapse button: the sidebar for the window's width, committed,
// and always there to press, an open tray and the settings included (F9 waits for them: the keys'
// test below).
TEST_F(MainWindowTest, TheSidebarActionTogglesForTheWindowsWidthUnderATrayAndTheSettingsToo) {
    present();
    const auto& action = view->sidebarToggleAction();
    ASSERT_TRUE(settles([&] { return action->get_enabled(); }));
    action->activate();
    EXPECT_EQ(view->windowState().sidebarPreference(), WindowLayout::Sidebar::compact);
    EXPECT_EQ(storage->loadDevice().sidebar, WindowSidebar::compact);
    model->trays.openTray(InboxTray{InboxTray::Accounts{}});
    main.runUntilIdle();
    EXPECT_TRUE(action->get_enabled());
    action->activate();
    EXPECT_EQ(view->windowState().sidebarPreference(), std::nullopt);
    EXPECT_EQ(storage->loadDevice().sidebar, std::nullopt);
    model->trays.closeTray();
    view->setSettingsOpen(true);
    main.runUntilIdle();
    EXPECT_TRUE(action->get_enabled());
    view->setSettingsOpen(false);
}

// Each step changes one value the line is read from, so a value the list does not follow leaves
// its line stale at that step.
TEST_F(MainWindowTest, BesideACompactSidebarTheListsStatusLineFollowsEachValueItIsReadFrom) {
    DeviceSettings device;
    device.sidebar = WindowSidebar::compact;
    present(device);
    Gtk::Label& line = view->listColumn()->statusLabel();
    AccountSummary limited{.id = "a", .email = "a@example.com"};
    limited.syncIssue = AccountSyncIssue::dailyLimit;
    const struct {
        const char* name;
        std::function<void()> change;
        const char* line;
    } steps[] = {
        {"an account appears", [&] { model->sidebar.set(SidebarSnapshot{.accounts = {{.id = "a", .email = "a@example.com"}}}); },
         "Up to date"},
        {"the list's first sync", [&] { model->phase.set(ListPhase::firstSync()); }, "Getting your mail."},
        {"the list is ready", [&] { model->phase.set(ListPhase::ready(false)); }, "Up to date"},
        {"a body loads", [&] { model->threadPane->showsBodyLoading.set(true); }, "Syncing"},
        {"the body is in", [&] { model->threadPane->showsBodyLoading.set(false); }, "Up to date"},
        {"two accounts sync", [&] { model->status.liveSyncCount.set(2); }, "Syncing 2 accounts"},
        {"their syncs end", [&] { model->status.liveSyncCount.set(0); }, "Up to date"},
        {"the account meets a limit", [&] { model->sidebar.set(SidebarSnapshot{.accounts = {limited}}); },
         "a@example.com: Google\u2019s daily limit is reached. Trying again later"},
        {"the account is given a name", [&] { model->accountNames.set({{"a", "Work"}}); },
         "Work: Google\u2019s daily limit is reached. Trying again later"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(std::string(line.get_text()), step.line);
        EXPECT_TRUE(line.get_visible());
    }
}

TEST_F(MainWindowTest, TheComposersTraysStandOverTheInboxsAndTakeTheirKeys) {
    auto composer = ComposerModel::make(
        {.calendar = *Calendar::gregorian("UTC"), .locale = *Locale::named("en_US"), .mainExecutor = main.executor()});
    present({}, composer);
    TrayHost* inboxTrays = nullptr;
    TrayHost* composerTrays = nullptr;
    for (Gtk::Widget* child = view->hosts()->get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        auto* host = dynamic_cast<TrayHost*>(child);
        if (host != nullptr && dynamic_cast<InboxTrayPolicy*>(&host->policy())) inboxTrays = host;
        if (host != nullptr && dynamic_cast<ComposerTrayPolicy*>(&host->policy())) {
            EXPECT_NE(inboxTrays, nullptr) << "the composer's trays come after the inbox's";
            composerTrays = host;
        }
    }
    ASSERT_NE(composerTrays, nullptr);

    composerAnchor(columns().paneColumn(), ComposerAnchor::send());
    composer->tray.set(ComposerTray::friction(SendFriction{SendFriction::EmptySubject{}}));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return composerTrays->isShowingTray(); }));
    // The send check swallows a letter on the keyboard monitor's composer route; Ctrl leaves it be.
    EXPECT_TRUE(view->keyboardMonitor().handle(KeyEvent{.key = KeyEvent::Key::other, .characters = "x", .text = "x"}));
    EXPECT_FALSE(view->keyboardMonitor().handle(
        KeyEvent{.key = KeyEvent::Key::other, .characters = "x", .text = "x", .modifiers = {.control = true}}));
    EXPECT_TRUE(view->keyboardMonitor().handle(KeyEvent{.key = KeyEvent::Key::escape}));
    EXPECT_FALSE(composer->tray.get());
}

// The window over a composer whose new mail floats its card, with writing help to offer.
class MainWindowComposerTest : public MainWindowTest {
protected:
    void SetUp() override {
        composer.model->writingHelp.set(std::make_shared<ScriptedWritingHelpModel>());
        composer.model->offersWritingHelp = [] { return true; };
        ASSERT_NO_FATAL_FAILURE(present({}, composer.model));
        composer.openSession(composerDraftOfKind("d1", DraftKind::new_));
        for (Gtk::Widget* child = view->hosts()->get_first_child(); child; child = child->get_next_sibling()) {
            if (auto* found = dynamic_cast<ComposerHost*>(child)) host = found;
        }
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(settles([&] {
            composer.main.runUntilIdle();
            return host->card() && host->card()->get_mapped();
        }));
    }
    ComposerFixture composer;
    ComposerHost* host = nullptr;
    // Whether each tray that opened did so with animations disabled, as its opening found them.
    std::vector<bool> openedQuietly;
    Subscription watched = composer.model->tray.subscribe([this] {
        if (composer.model->tray.get()) openedQuietly.push_back(isAnimationDisabled());
    });
};

// Remind me and Rewrite, clicked, open their trays with the trays' motion; only Save and Discard
// act without animation. Their keys, as every key of the window, open the trays at once.
TEST_F(MainWindowComposerTest, TheBarsTrayButtonsOpenTheirTraysWithMotionAndTheirKeysWithout) {
    ComposerBar& bar = host->card()->bar();
    const auto click = [&](StyledButton& control) {
        g_signal_emit_by_name(control.button().gobj(), "clicked");
        composer.main.runUntilIdle();
    };
    click(bar.remindMeButton());
    EXPECT_EQ(composer.model->tray.get(), ComposerTray::remindMe());
    composer.model->closeTray();
    click(*bar.tools().rows()[bar.tools().shownLayout()].rewrite);
    ASSERT_TRUE(composer.model->tray.get());
    EXPECT_TRUE(composer.model->tray.get()->isRewrite());
    composer.model->closeTray();
    EXPECT_EQ(openedQuietly, (std::vector<bool>{false, false}));

    openedQuietly.clear();
    ASSERT_TRUE(xdotool("key ctrl+shift+m"));
    ASSERT_TRUE(settles([&] {
        composer.main.runUntilIdle();
        return composer.model->tray.get().has_value();
    }));
    EXPECT_EQ(composer.model->tray.get(), ComposerTray::remindMe());
    EXPECT_EQ(openedQuietly, std::vector<bool>{true});
}

// Once the window shows an inbox with its composer, palette, quick switch and settings, every
// command of the table has its owner's performer, so no toolkit action stays off for want of one;
// a generation without the inbox takes the rooms' commands away with the content that held them.
TEST_F(MainWindowTest, EveryCommandOfTheTableIsBoundWhileTheWindowShowsAnInbox) {
    auto composer = ComposerModel::make(
        {.calendar = *Calendar::gregorian("UTC"), .locale = *Locale::named("en_US"), .mainExecutor = main.executor()});
    present({}, composer);
    auto quickSwitch = AccountQuickSwitch::make({
        .inbox = model,
        .recents = std::make_shared<PaletteRecents>(nullptr, "recents", 16),
        .mainExecutor = main.executor(),
    });
    auto palette = std::make_shared<CommandPaletteModel>(CommandPaletteModel::Options{
        .inbox = model,
        .registry = std::make_shared<CommandRegistry>(),
        .recents = std::make_shared<PaletteRecents>(nullptr, "recents", 16),
    });
    MainWindow::Models models{.generation = 1, .model = model, .settings = settings, .whatsNew = nullptr};
    models.quickSwitch = quickSwitch;
    models.composer = composer;
    models.palette = palette;
    view->show(std::move(models));
    for (const Command& command : CommandTable::all()) {
        // The application's own commands are bound in its table, and the window makes no action
        // that would stand over the application's.
        if (command.lifetime == Command::Lifetime::application) {
            EXPECT_FALSE(model->commands.isBound(command.id)) << command.id;
            EXPECT_FALSE(view->commandAction(command.id)) << command.id;
            continue;
        }
        // The thread menu's own commands run only on its rows, which the menu binds as it opens.
        if (command.takesRow() && !command.shortcut) continue;
        EXPECT_TRUE(model->commands.isBound(command.id)) << command.id;
    }
    // The palette's settings entries open the section at their place in the list.
    EXPECT_TRUE(model->commands.perform({"settings-section", 3}));
    EXPECT_TRUE(settings->isOpen().get());
    EXPECT_EQ(settings->section().get(), SettingsModel::kSections[3]);
    EXPECT_FALSE(model->commands.perform({"settings-section", static_cast<int>(SettingsModel::kSections.size())}));
    settings->close();

    view->show({.generation = 2, .model = nullptr, .settings = nullptr, .whatsNew = nullptr});
    for (const std::string_view id : {"send", "rewrite", "search", "command-palette", "undo", "settings", "settings-section"}) {
        EXPECT_FALSE(model->commands.isBound(id)) << id;
    }
    // The inbox's own commands stay, with the window's conditions taken off again.
    EXPECT_TRUE(model->commands.isAvailable({"show-space", 0}));
    EXPECT_TRUE(model->commands.isBound("archive"));
    main.runUntilIdle();
}

TEST_F(MainWindowTest, ANewGenerationRebuildsTheContentAndKeepsTheLayoutInUse) {
    DeviceSettings device;
    device.columns = {300, std::nullopt};
    present(device);
    // A mark on the first generation's columns: a rebuilt tree does not carry it.
    columns().set_name("first generation");
    view->windowState().setColumns({250, std::nullopt});
    settings->setWindowLayout(std::nullopt, {});

    // The session's generation and its current inbox model, as the window observes them.
    Observable<int> generation{0};
    std::shared_ptr<InboxModel> current = model;
    view->follow(generation, [&] { return MainWindow::Models{generation.get(), current, settings, nullptr}; });
    EXPECT_EQ(columns().get_name(), "first generation");  // the generation shown already: nothing made again

    auto nextSource = std::make_shared<ScriptedInboxSource>();
    current = makeModel(nextSource);
    generation.set(1);
    main.runUntilIdle();
    EXPECT_NE(columns().get_name(), "first generation");
    EXPECT_EQ(view->generation(), 1);
    EXPECT_EQ(view->windowState().columns(), (WindowLayout::ColumnWidths{250, std::nullopt}));
    EXPECT_TRUE(current->hasStarted.get());
    EXPECT_EQ(nextSource->lists.size(), 1u);
    EXPECT_EQ(source->lists.size(), 1u);  // the first model was started once, at generation 0
    ASSERT_TRUE(iterateMainLoopUntil([&] { return columns().sidebarColumn().get_width() == 250; }));

    // The new model's thread drives the new columns; the announcer outlives the generations.
    current->isReadingExpanded.set(true);
    current->openThread.set(openedThread());
    ASSERT_TRUE(settles([&] { return columns().backToList().get_child_visible(); }));
    current->announce("Archived");
    EXPECT_EQ(view->announcer()->lastText(), "Archived");
    view->show({1, model, settings, nullptr});  // the same generation again changes nothing
    EXPECT_EQ(view->columns()->flags()->layout.sidebarWidth, 250);
}

bool hasProperty(GtkAccessible* node, GtkAccessibleProperty property, const char* value) {
    char* wrong = gtk_test_accessible_check_property(node, property, value);
    const bool held = wrong == nullptr;
    g_free(wrong);
    return held;
}

TEST(MainWindowAccessibility, EdgesAreNamedWithTheirWidthsAndAnnouncementsReachTheStatusLabel) {
    expectInAccessibleProcess([] {
        MainWindow view;
        view.windowState().setColumns({184, std::nullopt});
        view.show({0, nullptr, nullptr, nullptr});
        Gtk::Window window;
        window.set_decorated(false);
        window.set_default_size(1280, 800);
        window.set_child(view);
        window.present();
        if (!iterateMainLoopUntil([&] { return view.columns()->flags().has_value(); })) return false;
        auto* sidebarEdge = GTK_ACCESSIBLE(view.columns()->sidebarDivider().gobj());
        bool held = gtk_test_accessible_has_role(sidebarEdge, GTK_ACCESSIBLE_ROLE_SEPARATOR);
        held = held && hasProperty(sidebarEdge, GTK_ACCESSIBLE_PROPERTY_LABEL, "Sidebar width");
        held = held && hasProperty(sidebarEdge, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "184 points");
        held = held && !gtk_test_accessible_has_state(GTK_ACCESSIBLE(view.columns()->listColumn().gobj()),
                                                       GTK_ACCESSIBLE_STATE_HIDDEN);
        held = held && gtk_test_accessible_has_state(GTK_ACCESSIBLE(view.columns()->backToList().gobj()),
                                                      GTK_ACCESSIBLE_STATE_HIDDEN);

        view.announcer()->announce("Archived");
        GtkWidget* label = view.announcer()->statusLabel();
        held = held && label != nullptr && gtk_test_accessible_has_role(GTK_ACCESSIBLE(label), GTK_ACCESSIBLE_ROLE_STATUS);
        held = held && label != nullptr && hasProperty(GTK_ACCESSIBLE(label), GTK_ACCESSIBLE_PROPERTY_LABEL, "Archived");
        held = held && label != nullptr && std::string(gtk_label_get_text(GTK_LABEL(label))) == "Archived";
        window.unset_child();
        window.destroy();
        return held;
    });
}

// What the desktop's accessibility bus shows of this process: one line per node (depth, role,
// name, description, extents).
std::vector<std::string> accessibleTreeOfThisProcess() {
    std::vector<std::string> lines;
    std::istringstream stream(readOwnAccessibility("tree"));
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

bool holdsNode(const std::vector<std::string>& tree, const std::string& roleNameDescription) {
    for (const std::string& line : tree) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos && line.compare(tab + 1, roleNameDescription.size() + 1, roleNameDescription + "\t") == 0) return true;
    }
    return false;
}

TEST(MainWindowAtspi, TheDesktopReadsTheEdgesAndHearsTheAnnouncer) {
    expectInAccessibleProcess(
        [] {
            MainWindow view;
            view.windowState().setColumns({184, std::nullopt});
            view.show({0, nullptr, nullptr, nullptr});
            Gtk::Window window;
            window.set_title("Velmo");
            window.set_decorated(false);
            window.set_default_size(1280, 800);
            window.set_child(view);
            window.present();
            if (!iterateMainLoopUntil([&] { return view.columns()->flags().has_value(); })) return false;
            // An announcement also rides on the description of the widget holding the keyboard
            // until the keyboard leaves it; with none holding it, each edge reads its own.
            window.unset_focus();
            view.announcer()->announce("Archived");
            const std::vector<std::string> tree = accessibleTreeOfThisProcess();
            for (const std::string& line : tree) std::cerr << line << '\n';
            const bool held = holdsNode(tree, "separator\tSidebar width\t184 points") &&
                              holdsNode(tree, "separator\tList width\t" + pointsText(view.columns()->flags()->layout.listWidth)) &&
                              holdsNode(tree, "status bar\tArchived\t") && !holdsNode(tree, "button\tBack to the list\t");
            window.unset_child();
            window.destroy();
            return held;
        },
        "atspi");
}

// A space store that offers templates and records the ones asked for, answering none.
class TemplateRecordingEditing final : public SpaceEditing {
public:
    bool offersTemplates() const override { return true; }
    asio::awaitable<std::optional<std::vector<SpaceRuleSummary>>> rules(std::string) override {
        co_return std::vector<SpaceRuleSummary>{};
    }
    asio::awaitable<bool> saveSpace(SpaceEdit) override { co_return true; }
    asio::awaitable<void> addRule(SpaceRuleSummary, std::string) override { co_return; }
    asio::awaitable<std::optional<SpaceTemplateProposal>> templateProposal(SpaceTemplate asked) override {
        asked_.push_back(asked);
        co_return std::nullopt;
    }
    [[nodiscard]] const std::vector<SpaceTemplate>& asked() const noexcept { return asked_; }

private:
    std::vector<SpaceTemplate> asked_;
};

// A settings screen that is open until closed.
class OpenSettings final : public SettingsKeyTarget {
public:
    bool isOpen() const override { return opened; }
    void open() override { opened = true; }
    void close() override { opened = false; }
    void setShowsFocusRing(bool) override {}
    bool hasTray() const override { return false; }
    void confirmTray() override {}
    void closeTray() override {}
    void moveSection(bool) override {}

    bool opened = true;
};

// The main window in an application window, with the window's actions, over an inbox of three
// spaces and two accounts; the second space is shown. Unregistered: the window runs the keys'
// chords itself, and another test's application may still hold the bus name.
class MainWindowKeysTest : public testing::Test {
protected:
    void SetUp() override {
        application = Gtk::Application::create("", Gio::Application::Flags::NON_UNIQUE);
        window = std::make_unique<Gtk::ApplicationWindow>(application);
        for (const auto& action : view->windowActions()) window->add_action(action);
        model = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .spaceEditing = editing,
            .mainExecutor = main.executor(),
        });
        SidebarSnapshot snapshot;
        snapshot.accounts = {listedAccount("a", "a@example.com"), listedAccount("b", "b@example.com")};
        snapshot.spaces = {{"s1", "Home"}, {"s2", "Work"}, {"s3", "Travel"}};
        model->sidebar.set(std::move(snapshot));
        quickSwitch = AccountQuickSwitch::make({
            .inbox = model,
            .recents = std::make_shared<PaletteRecents>(nullptr, "recents", 16),
            .mainExecutor = main.executor(),
        });
        MainWindow::Models models{
            0, model, SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()}),
            nullptr};
        models.quickSwitch = quickSwitch;
        view->show(std::move(models));
        window->set_decorated(false);
        window->set_default_size(1280, 800);
        window->set_child(*view);
        ASSERT_TRUE(presentForInput(*window, *view));
        ASSERT_TRUE(iterateMainLoopUntil([&] { return view->sidebarToggleAction()->get_enabled(); }));
        // Counts the marker key at the window before anything else sees it, so a test knows the keys
        // sent before it were all handled.
        markers->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
        markers->signal_key_pressed().connect(
            [this](guint keyval, guint, Gdk::ModifierType) {
                if (keyval == GDK_KEY_F12) ++markersSeen;
                return false;
            },
            false);
        window->add_controller(markers);
    }
    void TearDown() override {
        // Work queued for the window's next frame runs before the window goes: the process's
        // after-frame queue would wait for that frame for ever.
        EXPECT_TRUE(iterateMainLoopUntil([] { return AfterFrameScheduler::shared().pendingCount() == 0; }));
        window->remove_controller(markers);
        // The content outlives the window's hold on its actions.
        for (const auto& action : view->windowActions()) window->remove_action(action->get_name());
        window->unset_child();
        window->destroy();
        view.reset();
        quickSwitch.reset();
        model.reset();
        main.runUntilNoWork();
        window.reset();
        application.reset();
    }
    // Sends the keys, then the marker, and waits until the window has handled them all.
    bool press(const std::string& keys) {
        const int before = markersSeen;
        if (!xdotool("key " + keys + " F12")) return false;
        const bool handled = iterateMainLoopUntil([&] { return markersSeen > before; });
        main.runUntilIdle();
        return handled;
    }
    // Back to the second space with nothing open and the full sidebar.
    void reset() {
        if (field) {
            view->hosts()->remove_overlay(*field);
            field.reset();
        }
        if (settings) {
            view->setSettingsOpen(false);
            view->keyboardMonitor().settings.reset();
            settings.reset();
        }
        quickSwitch->cancelIfActive();
        view->keyboardMonitor().interceptor = nullptr;
        model->search.closeSearch();
        model->trays.closeTray();
        model->todos.set(nullptr);
        model->showSpace(2);
        view->windowState().setSidebarPreference(std::nullopt);
        view->windowState().commit();
        main.runUntilIdle();
    }
    // A text field over the window that has the keyboard.
    GtkWidget* focusField() {
        field = std::make_unique<Gtk::Entry>();
        view->hosts()->add_overlay(*field);
        field->set_valign(Gtk::Align::START);
        field->set_halign(Gtk::Align::START);
        if (!iterateMainLoopUntil([&] { return field->get_mapped(); })) return nullptr;
        field->grab_focus();
        return gtk_root_get_focus(GTK_ROOT(window->gobj()));
    }
    // As a first-run card does for its text field: every key press passes, finally, to the focus.
    void letKeysPass() {
        view->keyboardMonitor().interceptor = [](const KeyEvent& event) -> std::optional<bool> {
            return event.type == KeyEvent::Type::keyDown ? std::optional(false) : std::nullopt;
        };
    }
    void coverWithSettings() {
        settings = std::make_shared<OpenSettings>();
        view->keyboardMonitor().settings = settings;
        view->setSettingsOpen(true);
    }
    std::shared_ptr<TodoListModel> addTodoList() {
        auto list = storedTodoList(main.executor());
        model->todos.set(list);
        return list;
    }
    [[nodiscard]] bool shows(const Place& place) const { return model->currentPlace() == place; }
    // The first item of the open menu ("Open"), activated from the menu as a click on it is.
    bool chooseFirstItem(SidebarContextMenu& menu) {
        const auto shown = menu.popover().get_menu_model();
        const auto items = shown->get_item_link(0, Gio::MenuModel::Link::SECTION);
        gchar* action = nullptr;
        g_menu_model_get_item_attribute(items->gobj(), 0, G_MENU_ATTRIBUTE_ACTION, "s", &action);
        GVariant* parameter = g_menu_model_get_item_attribute_value(items->gobj(), 0, G_MENU_ATTRIBUTE_TARGET, nullptr);
        const bool ran = action && gtk_widget_activate_action_variant(GTK_WIDGET(menu.popover().gobj()), action, parameter);
        g_free(action);
        if (parameter) g_variant_unref(parameter);
        menu.close();
        main.runUntilIdle();
        return ran;
    }
    [[nodiscard]] bool isSearching() const { return model->search.session.get().has_value(); }

    GtkStarted started;
    ManualMainExecutor main;
    Glib::RefPtr<Gtk::Application> application;
    std::unique_ptr<Gtk::ApplicationWindow> window;
    std::unique_ptr<MainWindow> view = std::make_unique<MainWindow>();
    std::shared_ptr<TemplateRecordingEditing> editing = std::make_shared<TemplateRecordingEditing>();
    std::shared_ptr<InboxModel> model;
    std::shared_ptr<AccountQuickSwitch> quickSwitch;
    std::unique_ptr<Gtk::Entry> field;
    std::shared_ptr<OpenSettings> settings;
    Glib::RefPtr<Gtk::EventControllerKey> markers = Gtk::EventControllerKey::create();
    int markersSeen = 0;
};

// Each window-wide command key, pressed for real in each state that gates it, does what its
// shortcut says only where nothing open takes the key first.
TEST_F(MainWindowKeysTest, EachCommandKeyRunsOnlyWhereNothingOpenTakesItFirst) {
    std::shared_ptr<TodoListModel> list;
    const auto isCompact = [&] { return view->windowState().sidebarPreference() == WindowLayout::Sidebar::compact; };
    const struct {
        const char* name;
        std::function<void()> state;
        const char* keys;
        std::function<bool()> holds;
    } cases[] = {
        {"nothing open: Ctrl+1 goes to the first space", [] {}, "ctrl+1", [&] { return shows(Place::space("s1")); }},
        {"nothing open: Ctrl+3 goes to the third space", [] {}, "ctrl+3", [&] { return shows(Place::space("s3")); }},
        {"nothing open: Ctrl+0 goes to all", [] {}, "ctrl+0", [&] { return shows(Place::all()); }},
        {"a number with no space stays", [] {}, "ctrl+5", [&] { return shows(Place::space("s2")); }},
        {"a tray open keeps the place and the tray",
         [&] { model->trays.openTray(InboxTray{InboxTray::Snooze{}}); }, "ctrl+1",
         [&] { return shows(Place::space("s2")) && model->trays.tray.get(); }},
        {"the space editor's form takes Ctrl+1 for its first template",
         [&] { model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name); }, "ctrl+1",
         [&] {
             return shows(Place::space("s2")) && model->trays.tray.get() &&
                    editing->asked() == std::vector<SpaceTemplate>{SpaceTemplate::myTeam};
         }},
        {"the space editor's form has no fourth template and keeps the place",
         [&] { model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name); }, "ctrl+4",
         [&] { return shows(Place::space("s2")) && model->trays.tray.get() && editing->asked().size() == 1; }},
        {"a text field with the keyboard still goes to a space", [&] { focusField(); }, "ctrl+1",
         [&] { return shows(Place::space("s1")) && field->get_text().empty(); }},
        {"an input method composing in a field keeps the key",
         [&] {
             GtkWidget* text = focusField();
             g_signal_emit_by_name(text, "preedit-changed", "ж");
         },
         "ctrl+1", [&] { return shows(Place::space("s2")); }},
        {"the settings covering the window keep the place", [&] { coverWithSettings(); }, "ctrl+1",
         [&] { return shows(Place::space("s2")); }},
        {"a quick switch under way takes the key",
         [&] { quickSwitch->advance(true); }, "ctrl+1", [&] { return !shows(Place::space("s1")); }},
        {"without a to-do list Ctrl+T keeps the place", [] {}, "ctrl+t", [&] { return shows(Place::space("s2")); }},
        {"with a to-do list Ctrl+T goes to today", [&] { list = addTodoList(); }, "ctrl+t",
         [&] { return list->place.get() == TodoPlace::today; }},
        {"a tray open keeps today away",
         [&] {
             list = addTodoList();
             model->trays.openTray(InboxTray{InboxTray::Snooze{}});
         },
         "ctrl+t", [&] { return !list->place.get() && model->trays.tray.get(); }},
        {"a text field with the keyboard still goes to today",
         [&] {
             list = addTodoList();
             focusField();
         },
         "ctrl+t", [&] { return list->place.get() == TodoPlace::today && field->get_text().empty(); }},
        {"the settings covering the window keep today away",
         [&] {
             list = addTodoList();
             coverWithSettings();
         },
         "ctrl+t", [&] { return !list->place.get(); }},
        {"nothing open: F9 collapses the sidebar", [] {}, "F9", isCompact},
        {"a tray open keeps the sidebar", [&] { model->trays.openTray(InboxTray{InboxTray::Snooze{}}); }, "F9",
         [&] { return !isCompact() && model->trays.tray.get(); }},
        {"the settings covering the window keep the sidebar", [&] { coverWithSettings(); }, "F9",
         [&] { return !isCompact(); }},
        {"nothing open: Ctrl+F opens the search", [] {}, "ctrl+f", [&] { return isSearching(); }},
        {"a tray open keeps the search closed", [&] { model->trays.openTray(InboxTray{InboxTray::Snooze{}}); }, "ctrl+f",
         [&] { return !isSearching() && model->trays.tray.get(); }},
        {"a text field with the keyboard still opens the search", [&] { focusField(); }, "ctrl+f",
         [&] { return isSearching() && field->get_text().empty(); }},
        {"the settings covering the window keep the search closed", [&] { coverWithSettings(); }, "ctrl+f",
         [&] { return !isSearching(); }},
        {"a first-run card passing the key to its field keeps the search closed", [&] { letKeysPass(); }, "ctrl+f",
         [&] { return !isSearching(); }},
        {"a first-run card passing the key to its field keeps the place", [&] { letKeysPass(); }, "ctrl+1",
         [&] { return shows(Place::space("s2")); }},
        {"an input method composing keeps Ctrl+F",
         [&] {
             GtkWidget* text = focusField();
             g_signal_emit_by_name(text, "preedit-changed", "ж");
         },
         "ctrl+f", [&] { return !isSearching(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.state();
        main.runUntilIdle();
        ASSERT_TRUE(press(c.keys));
        EXPECT_TRUE(c.holds());
    }
    reset();
}

// A tray keeps the keys from the window behind it, not the controls: the sidebar foot's collapse
// button, the sidebar menu's "Open" on a space and the place keys' actions run under it, while
// F9 and Ctrl+1 wait. "Open" on a stack hands the keyboard to the sidebar, as its key does not.
TEST_F(MainWindowKeysTest, UnderATrayTheControlsRunWhileTheirKeysWait) {
    reset();
    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    main.runUntilIdle();
    ASSERT_TRUE(press("ctrl+1 F9"));
    EXPECT_TRUE(shows(Place::space("s2")));
    EXPECT_EQ(view->windowState().sidebarPreference(), std::nullopt);

    SidebarView& sidebar = *view->sidebar();
    Gtk::Button& toggle = sidebar.toggleButton().button();
    EXPECT_TRUE(toggle.is_sensitive());
    g_signal_emit_by_name(toggle.gobj(), "clicked");
    EXPECT_EQ(view->windowState().sidebarPreference(), WindowLayout::Sidebar::compact);

    SidebarContextMenu& menu = sidebar.contextMenu();
    const auto chooseOpen = [&](const SidebarMenu::Target& target) {
        return menu.open(target, sidebar) && chooseFirstItem(menu);
    };
    ASSERT_TRUE(menu.open(SidebarMenu::Target::space("s1"), sidebar));
    ASSERT_FALSE(menu.lines().empty());
    EXPECT_EQ(menu.lines().front().item, SidebarMenu::Item::open);
    menu.close();
    EXPECT_TRUE(view->commandAction("show-space")->get_enabled());
    ASSERT_TRUE(chooseOpen(SidebarMenu::Target::space("s1")));
    EXPECT_TRUE(shows(Place::space("s1")));

    model->trays.closeTray();
    model->keyboardRegion.set(InboxModel::KeyboardRegion::list);
    ASSERT_TRUE(chooseOpen(SidebarMenu::Target::destination(Destination::stack(StackKind::fyi))));
    EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::sidebar);
    EXPECT_EQ(model->query->destination, Destination::stack(StackKind::fyi));
    reset();
}

// "Open" acts on the space its menu was opened on, though the spaces move before the click: the
// place key it shows names a position, which then belongs to another space.
TEST_F(MainWindowKeysTest, SidebarMenuOpenShowsItsOwnSpaceAfterTheSpacesMove) {
    const std::vector<SpaceSummary> listed = model->sidebar->spaces;
    const struct {
        const char* name;
        std::vector<SpaceSummary> spaces;
    } cases[] = {
        {"a space synced in before it", {{"s0", "Clients"}, listed[0], listed[1], listed[2]}},
        {"a reorder", {listed[2], listed[0], listed[1]}},
    };
    SidebarView& sidebar = *view->sidebar();
    SidebarContextMenu& menu = sidebar.contextMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        SidebarSnapshot snapshot = model->sidebar.get();
        snapshot.spaces = listed;
        model->sidebar.set(snapshot);
        ASSERT_TRUE(menu.open(SidebarMenu::Target::space("s3"), sidebar));
        snapshot.spaces = c.spaces;
        model->sidebar.set(std::move(snapshot));
        main.runUntilIdle();
        ASSERT_TRUE(chooseFirstItem(menu));
        EXPECT_TRUE(shows(Place::space("s3")));
    }
    reset();
}

}  // namespace
}  // namespace velmo
