#include "app/window/main_window.hpp"
#include "app/window/sidebar_row.hpp"
#include "app/window/sidebar_view.hpp"

#include <gtest/gtest.h>
#include <giomm/simpleaction.h>
#include <gtkmm/window.h>

#include <unistd.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/gtk/real_input_fixture.hpp"
#include "app/gtk/x11_window.hpp"
#include "app/threadlist/thread_list_column.hpp"
#include "app/threadlist/thread_table_view.hpp"
#include "app/window/live_announcer.hpp"
#include "app/window/window_columns_view.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

using WindowSidebar = WindowLayout::Sidebar;

// A widget's place in the window, rounded to whole points.
Gdk::Rectangle boundsIn(Gtk::Widget& widget, Gtk::Widget& target) {
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(widget.gobj(), target.gobj(), &bounds)) return {};
    return {static_cast<int>(std::lround(bounds.origin.x)), static_cast<int>(std::lround(bounds.origin.y)),
            static_cast<int>(std::lround(bounds.size.width)), static_cast<int>(std::lround(bounds.size.height))};
}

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

// The main window at 1280 by 800 over a scripted inbox, its layout kept in memory.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override { settings = std::make_shared<InMemorySettingsStorage>(); }
    void present(DeviceSettings device = {}) {
        settings->saveDevice(device);
        model = makeModel(source);
        view->show({0, model, settings, nullptr});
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
    Gdk::Rectangle bounds(Gtk::Widget& widget) { return boundsIn(widget, *view); }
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
    std::shared_ptr<InMemorySettingsStorage> settings;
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
TEST_F(MainWindowTest, TheSidebarShowsNoSettingsGearWhileThereIsNoSettingsScreen) {
    present();
    ASSERT_NE(view->sidebar(), nullptr);
    EXPECT_FALSE(view->sidebar()->settingsRow().get_visible());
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
    EXPECT_EQ(settings->loadDevice().columns.sidebar, std::nullopt);

    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !columns().sidebarDivider().isDragging(); }));
    EXPECT_EQ(settings->loadDevice().columns.sidebar, 184);
    EXPECT_EQ(bounds(columns().sidebarDivider()).get_x(), 180);
    EXPECT_EQ(columns().sidebarDivider().edge().value, "184 points");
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
    EXPECT_EQ(settings->loadDevice().columns, (WindowLayout::ColumnWidths{300, std::nullopt}));
    EXPECT_EQ(settings->loadDevice().sidebar, WindowSidebar::full);

    columns().sidebarDivider().grab_focus();
    ASSERT_TRUE(xdotool("key Right"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return columns().sidebarColumn().get_width() == 316; }));
    EXPECT_EQ(settings->loadDevice().columns.sidebar, 316);
    ASSERT_TRUE(xdotool("key Left Left"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return columns().sidebarColumn().get_width() == 284; }));
    EXPECT_EQ(settings->loadDevice().columns.sidebar, 284);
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
    model->openTray(InboxTray{InboxTray::SpaceIcon{"s1"}});
    view->toggleSidebar();
    EXPECT_EQ(settings->loadDevice().sidebar, WindowSidebar::compact);
    ASSERT_TRUE(settles([&] { return columns().sidebarColumn().get_width() == 64; }));
    ASSERT_TRUE(settles([&] { return !model->tray.get(); }));
    EXPECT_EQ(columns().sidebarDivider().edge().value, "Collapsed");

    // Back to the automatic full sidebar; a tray other than the icon tray stays when it collapses again.
    view->toggleSidebar();
    EXPECT_EQ(settings->loadDevice().sidebar, std::nullopt);
    ASSERT_TRUE(settles([&] { return columns().sidebarColumn().get_width() == 232; }));
    model->openTray(InboxTray{InboxTray::Accounts{}});
    view->toggleSidebar();
    ASSERT_TRUE(settles([&] { return columns().sidebarColumn().get_width() == 64; }));
    iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); });
    EXPECT_EQ(model->tray.get(), InboxTray{InboxTray::Accounts{}});
}

// The window's action behind F9: the sidebar for the window's width, committed, but not under an
// open tray, and not while the settings cover the window.
TEST_F(MainWindowTest, TheSidebarActionTogglesForTheWindowsWidthButNotUnderATrayOrTheSettings) {
    present();
    const auto& action = view->sidebarToggleAction();
    ASSERT_TRUE(settles([&] { return action->get_enabled(); }));
    action->activate();
    EXPECT_EQ(view->windowState().sidebarPreference(), WindowLayout::Sidebar::compact);
    EXPECT_EQ(settings->loadDevice().sidebar, WindowSidebar::compact);
    model->openTray(InboxTray{InboxTray::Accounts{}});
    action->activate();
    EXPECT_EQ(view->windowState().sidebarPreference(), WindowLayout::Sidebar::compact);
    model->closeTray();
    action->activate();
    EXPECT_EQ(view->windowState().sidebarPreference(), std::nullopt);
    EXPECT_EQ(settings->loadDevice().sidebar, std::nullopt);
    view->setSettingsOpen(true);
    ASSERT_TRUE(settles([&] { return !action->get_enabled(); }));
    view->setSettingsOpen(false);
    EXPECT_TRUE(settles([&] { return action->get_enabled(); }));
}

TEST_F(MainWindowTest, ANewGenerationRebuildsTheContentAndKeepsTheLayoutInUse) {
    DeviceSettings device;
    device.columns = {300, std::nullopt};
    present(device);
    // A mark on the first generation's columns: a rebuilt tree does not carry it.
    columns().set_name("first generation");
    view->windowState().setColumns({250, std::nullopt});
    settings->saveDevice(DeviceSettings{});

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
// name, description), read by an AT-SPI client while this main loop answers it.
std::vector<std::string> accessibleTreeOfThisProcess() {
    const std::string script = sourceTreePath("tools/atspi/accessible_tree.py");
    const std::string pid = std::to_string(getpid());
    const char* argv[] = {"/usr/bin/python3", script.c_str(), pid.c_str(), nullptr};
    GPid child = 0;
    int out = -1;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                  nullptr, &child, nullptr, &out, nullptr, nullptr)) {
        return {};
    }
    bool ended = false;
    g_child_watch_add(child, [](GPid, gint, gpointer done) { *static_cast<bool*>(done) = true; }, &ended);
    std::string text;
    GIOChannel* channel = g_io_channel_unix_new(out);
    g_io_channel_set_flags(channel, G_IO_FLAG_NONBLOCK, nullptr);
    const auto drain = [&] {
        char buffer[4096];
        gsize read = 0;
        while (g_io_channel_read_chars(channel, buffer, sizeof buffer, &read, nullptr) == G_IO_STATUS_NORMAL && read > 0) {
            text.append(buffer, read);
        }
    };
    iterateMainLoopUntil([&] {
        drain();
        return ended;
    });
    drain();
    g_io_channel_unref(channel);
    close(out);
    g_spawn_close_pid(child);
    std::vector<std::string> lines;
    std::istringstream stream(text);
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

}  // namespace
}  // namespace velmo
