#include "app/shell/update_menu_item.hpp"

#include <gtest/gtest.h>
#include <gtkmm/application.h>

#include <memory>
#include <string>

#include "app/gtk/main_loop_fixture.hpp"
#include "ui/update/app_updater.hpp"
#include "ui/update/scripted_update_framework.hpp"

namespace velmo {
namespace {

std::string menuLabel(const Glib::RefPtr<Gio::Menu>& section, int index) {
    const Glib::VariantBase label =
        section->get_item_attribute(index, Gio::MenuModel::Attribute::LABEL, Glib::VariantType("s"));
    return Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(label).get();
}

TEST(UpdateMenuItem, ChecksWhileTheUpdaterCanAndRestartsIntoAReadyUpdate) {
    GtkStarted started;
    auto application = Gtk::Application::create("org.velmo.UpdateMenuItemTest", Gio::Application::Flags::NON_UNIQUE);
    auto section = Gio::Menu::create();
    section->append("About Velmo", "app.about");
    UpdateMenuItem item(*application, section, 1);
    EXPECT_EQ(menuLabel(section, 1), "Check for updates\u2026");
    EXPECT_FALSE(item.isEnabled());  // no updater yet

    auto made = std::make_shared<ScriptedUpdateFramework*>(nullptr);
    int quits = 0;
    AppUpdater::Environment environment;
    environment.makeFramework = ScriptedUpdateFramework::factory(made);
    environment.terminate = [&quits] { ++quits; };
    const auto updater = AppUpdater::make({.publicKey = "9KlMCAk+z1gxIHV6WYmiyhP+kcVPUQ8gwWks9U9w6/w=", .builtInFeed = "https://updates.example.com/feed.json",
                                           .program = "/home/u/build/velmo"},
                                          std::move(environment));
    ASSERT_EQ(updater->state(), AppUpdater::State::on);
    item.follow(updater);
    EXPECT_FALSE(item.isEnabled());  // the engine cannot check yet
    (*made)->setCanCheck(true);
    EXPECT_TRUE(item.isEnabled());
    application->lookup_action("check-for-updates")->activate();
    EXPECT_EQ((*made)->record().checks, 1);

    int installs = 0;
    updater->handle({UpdateEvent::Ready{"1.5", [&installs] { ++installs; }}});
    EXPECT_EQ(item.label(), "Restart to update");
    EXPECT_EQ(menuLabel(section, 1), "Restart to update");
    EXPECT_EQ(section->get_n_items(), 2);
    (*made)->setCanCheck(false);
    EXPECT_TRUE(item.isEnabled());
    application->lookup_action("check-for-updates")->activate();
    EXPECT_EQ(installs, 1);
    EXPECT_EQ((*made)->record().checks, 1);
}

TEST(UpdateMenuItem, IsInsensitiveWhileUpdatesAreOff) {
    GtkStarted started;
    auto application = Gtk::Application::create("org.velmo.UpdateMenuItemOff", Gio::Application::Flags::NON_UNIQUE);
    auto section = Gio::Menu::create();
    UpdateMenuItem item(*application, section, 0);
    item.follow(AppUpdater::make({}, {}));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.label(), "Check for updates\u2026");
}

}  // namespace
}  // namespace velmo
