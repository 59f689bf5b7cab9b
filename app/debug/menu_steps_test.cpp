/*
 * Drives the menu steps against a real popover menu in a shown window. The menu opens either
 * directly through `openMenu` or by a scripted right click, and a pick then acts on the menu that
 * the process-wide watch noted last. Results are read from the actions' counts, the menu's
 * visibility, the listing file and the log. Mapping, delayed picks and delayed closing all need
 * the main loop, so the tests turn it themselves.
 */
#include "app/debug/menu_steps.hpp"

#include <gtest/gtest.h>
#include <giomm/menu.h>
#include <giomm/menuitem.h>
#include <giomm/simpleactiongroup.h>
#include <gtkmm/box.h>
#include <gtkmm/popovermenu.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "app/gtk/context_menu.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/log_capture.hpp"

namespace velmo {
namespace {

// A window whose one box opens a popover menu on a secondary click, as the application's
// context menus do: two sections of items over actions of the group "test", one of them disabled.
struct MenuStepsTest : ::testing::Test {
    GtkStarted gtk;
    Gtk::Window window;
    Gtk::Box content;
    Gtk::Box host;
    Gtk::PopoverMenu menu;
    Glib::RefPtr<Gio::SimpleActionGroup> actions = Gio::SimpleActionGroup::create();
    // Counts runs by action name. Indexing with [] adds the name even at 0, so the checks for an
    // empty map must come before any such lookup.
    std::map<std::string, int> chosen;
    TemporaryDirectory folder;

    void SetUp() override {
        for (const char* name : {"archive", "replyAll", "copySubject", "cut"}) {
            const auto action = actions->add_action(name, [this, name] { ++chosen[name]; });
            // A disabled action makes its button insensitive, which the listing reads as a
            // disabled item.
            if (std::string(name) == "replyAll") action->set_enabled(false);
        }
        auto model = Gio::Menu::create();
        auto first = Gio::Menu::create();
        auto archive = Gio::MenuItem::create("Archive", "test.archive");
        archive->set_attribute_value("accel", Glib::Variant<Glib::ustring>::create("a"));
        first->append_item(archive);
        auto replyAll = Gio::MenuItem::create("Reply all", "test.replyAll");
        replyAll->set_attribute_value("accel", Glib::Variant<Glib::ustring>::create("<Shift>r"));
        first->append_item(replyAll);
        auto second = Gio::Menu::create();
        second->append("Copy subject", "test.copySubject");
        // The underscore marks the mnemonic and is not part of the shown title, "Cut".
        second->append("Cu_t", "test.cut");
        model->append_section(first);
        model->append_section(second);
        menu.set_menu_model(model);
        // The menu finds its "test." actions through the widget it hangs from, so the group goes
        // on the host.
        host.insert_action_group("test", actions);
        host.set_size_request(200, 120);
        content.append(host);
        attachContextMenu(host, menu, [this] { menu.popup(); });
        window.set_default_size(400, 300);
        window.set_child(content);
        ASSERT_TRUE(presentForInput(window, host));
        // The watch sees only menus that map after it starts, so it must run before a test opens
        // one. It lasts for the process; for later tests this call returns at once.
        watchOpenedMenus();
    }

    void TearDown() override {
        menu.popdown();
        // The menu is a child widget of the host but a member of the fixture, so it is detached
        // before the host is taken apart.
        menu.unparent();
        content.remove(host);
        window.unset_child();
        window.destroy();
    }

    // Opens the menu and lets it settle as the half second before a pick would: GTK shows the
    // separators between its sections on an idle turn after it maps.
    void openMenu() {
        menu.popup();
        // Waits for the watch to note this very menu, since a pick goes by that record and not by
        // the fixture's member.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return lastOpenedMenu() == &menu; }));
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }
};

TEST_F(MenuStepsTest, AnOpenMenuIsListedAsItShows) {
    openMenu();
    EXPECT_EQ(popoverMenuItems(menu), (std::vector<MenuFileItem>{
                                          {.title = "Archive", .key = "A"},
                                          {.title = "Reply all", .key = "Shift+R", .isEnabled = false},
                                          {.isSeparator = true},
                                          {.title = "Copy subject"},
                                          {.title = "Cut"},
                                      }));
    // The folder keeps the listing out of the private diagnostics folder.
    pickFromOpenedMenu("dump", folder.path());
    std::ifstream file(folder.file("velmo-menu.txt"));
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "Archive  [A]\nReply all  [Shift+R]  (disabled)\n---\nCopy subject\nCut\n");
    // Listing leaves the menu open.
    EXPECT_TRUE(menu.get_visible());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(MenuStepsTest, ANamePicksItsItemAsAClickWould) {
    openMenu();
    // The dash stands for the space in "Copy subject".
    pickFromOpenedMenu("Copy-subject");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return chosen["copySubject"] == 1; }));
    EXPECT_FALSE(menu.get_visible());
    EXPECT_EQ(lastOpenedMenu(), nullptr);  // a closed menu is no menu to pick from
    // The wait above added "copySubject", so a size of 1 means that no other action ran.
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(MenuStepsTest, AMissingOrDisabledItemLeavesTheMenuOpenUntilItClosesLater) {
    // "Forward" names no item and "Reply-all" a disabled one: each has its own log line, but both
    // end in the same delayed close.
    for (const char* name : {"Forward", "Reply-all"}) {
        LogCapture log;
        openMenu();
        pickFromOpenedMenu(name);
        // A single turn that doesn't block, far short of the 2 s, shows that the pick itself
        // doesn't close the menu.
        g_main_context_iteration(nullptr, FALSE);
        EXPECT_TRUE(menu.get_visible()) << name;
        const auto messages = log.messages();
        // Looks only for the name and the closing words, which both log lines share.
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [name](const std::string& message) {
            return message.find(name) != std::string::npos && message.find("closes in 2 s") != std::string::npos;
        })) << name;
        ASSERT_TRUE(iterateMainLoopUntil([&] { return !menu.get_visible(); })) << name;
    }
    EXPECT_TRUE(chosen.empty());
}

TEST_F(MenuStepsTest, ARightClickOpensTheMenuAtItsPointAndPicksFromItLater) {
    double x = 0;
    double y = 0;
    // The point is given in the host's coordinates, well within its 200 by 120, and turned into
    // those of the window's content. With the host at the corner the argument reads
    // "100,60>Archive".
    ASSERT_TRUE(host.translate_coordinates(content, 100, 60, x, y));
    rightClickScriptPoint(window, std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) + ">Archive");
    // The click travels through the X server, so the menu opens only once the loop handles the
    // event.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return menu.get_visible(); }));
    EXPECT_TRUE(chosen.empty());  // the pick waits half a second
    ASSERT_TRUE(iterateMainLoopUntil([&] { return chosen["archive"] == 1; }));
    EXPECT_FALSE(menu.get_visible());
}

TEST_F(MenuStepsTest, ARightClickWithoutAPointLeavesThePendingPickAlone) {
    // An argument that can't be read ends the step before it stores a pick or presses a button.
    rightClickScriptPoint(window, ">Archive");
    // Nothing was left for the menu: opened by other means, it stays open and nothing is chosen.
    openMenu();
    // Five rounds of 150 ms make 750 ms, past the half second after which a leftover pick would
    // have run "Archive". The sleep blocks the loop, so each round then handles whatever has come
    // due.
    for (int turn = 0; turn < 5; ++turn) {
        g_usleep(150 * 1000);
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }
    EXPECT_TRUE(menu.get_visible());
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
}  // namespace velmo
