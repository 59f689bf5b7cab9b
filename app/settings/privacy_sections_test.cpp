// The privacy, appearance, view and shortcuts pages of the settings window, over a real settings
// model.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/control_button.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/switch_control.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/settings/app_icon_images.hpp"
#include "app/settings/appearance_section.hpp"
#include "app/settings/privacy_section.hpp"
#include "app/settings/settings_blocks.hpp"
#include "app/settings/shortcuts_section.hpp"
#include "app/settings/view_section.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/feedback/feedback.hpp"

namespace velmo {
namespace {

// Emitting the signal on the GtkButton runs its handlers before this call returns, so a test can
// read the result on the next line without a main loop turn.
void clickPrivacyButton(Gtk::Button& button) { g_signal_emit_by_name(button.gobj(), "clicked"); }
void flipSwitchRow(SwitchRow& row) { gtk_widget_activate(GTK_WIDGET(row.control().gobj())); }

// Members are built top down and destroyed bottom up. `main` and `storage` stand before `settings`
// because the model is made from both, and `started` stands first so that it is there before the
// window is made and after the window has gone. The storage stays a member so that a test can make
// saves fail underneath the model.
struct PrivacySectionsTest : ::testing::Test {
    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<InMemorySettingsStorage> storage = std::make_shared<InMemorySettingsStorage>();
    std::shared_ptr<SettingsModel> settings = SettingsModel::make({.storage = storage, .main = main.executor()});
    Gtk::Window window;

    // The sections are locals of the test bodies and have ended by now. The executor is drained
    // last, while the model and the storage, which queued work may still use, are alive as
    // members.
    ~PrivacySectionsTest() override {
        window.unset_child();
        window.destroy();
        main.runUntilNoWork();
    }
    // Widths and positions mean nothing before layout, so the main loop runs until the view has a
    // width. The assertion returns from this helper alone, so the test body carries on after a
    // failed wait.
    void present(Gtk::Widget& view, int width) {
        window.set_default_size(width, 700);
        window.set_child(view);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return view.get_width() > 0; }));
    }
};

TEST_F(PrivacySectionsTest, PrivacyListsTheSendersOrSaysThereAreNone) {
    PrivacySection empty(settings, {});
    ASSERT_NE(empty.emptySenders(), nullptr);
    EXPECT_EQ(empty.emptySenders()->get_text(),
              "No senders yet. Choosing Load images for a sender in a mail adds them here.");
    EXPECT_TRUE(empty.senderRows().empty());

    // Both senders are added after the page was built, and no main loop turn comes before the
    // checks, so the page has to hear of each change during the call itself.
    settings->allowRemoteImages("ann@example.com");
    settings->allowRemoteImages("bo@example.org");
    ASSERT_EQ(empty.senderRows().size(), 2u) << "the section follows the model";
    EXPECT_EQ(empty.emptySenders(), nullptr);
    EXPECT_EQ(empty.senderRows()[1]->address().get_text(), "bo@example.org");

    // The click drops ann and leaves bo. The list is fetched again afterwards, because rows come
    // and go with the model and a row pointer kept from before may no longer be valid.
    clickPrivacyButton(empty.senderRows()[0]->removeButton().button().button());
    EXPECT_EQ(settings->device()->imageSenders, std::vector<std::string>{"bo@example.org"});
    EXPECT_EQ(empty.senderRows().size(), 1u);
}

TEST_F(PrivacySectionsTest, ALongSenderIsCutInTheMiddleAndRemoveKeepsItsPlace) {
    const std::string longAddress = "a.very.long.name.that.goes.on.and.on.and.on@subdomain.example-company.com";
    settings->allowRemoteImages(longAddress);
    PrivacySection section(settings, {});
    present(section, 360);
    auto& row = *section.senderRows().front();
    EXPECT_EQ(row.address().get_ellipsize(), Pango::EllipsizeMode::MIDDLE);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return row.removeButton().get_width() > 0; }));
    // The button stays inside the row, at its trailing edge.
    graphene_point_t origin{0, 0};
    graphene_point_t inRow{};
    // Maps the button's top left corner into the row's coordinates; the call fails if the two
    // share no ancestor, so the point is read only after the assertion. In a row 300 wide, a
    // button 24 wide passes with x from 275 to 277, one pixel either way.
    ASSERT_TRUE(gtk_widget_compute_point(GTK_WIDGET(row.removeButton().gobj()), GTK_WIDGET(row.gobj()), &origin, &inRow));
    EXPECT_NEAR(inRow.x + static_cast<float>(row.removeButton().get_width()), static_cast<float>(row.get_width()), 1.0);
    EXPECT_LT(row.address().get_width(), row.get_width());
}

TEST_F(PrivacySectionsTest, TheUpdateLineShowsOnlyAfterAFailureAndItsButtonOnlyWithARetry) {
    PrivacySection section(settings, {});
    EXPECT_EQ(section.updateFailedLine(), nullptr);
    settings->lastUpdateCheckFailed().set(true);
    ASSERT_NE(section.updateFailedLine(), nullptr);
    EXPECT_EQ(section.updateFailedLine()->text().get_text(), "The last update could not be checked.");
    EXPECT_EQ(section.updateFailedLine()->retryButton(), nullptr);

    int retries = 0;
    settings->setRetryUpdateCheck([&] { ++retries; });
    // The flag goes down and up again after the retry is registered, so the line checked next
    // comes from a failure raised with a retry at hand. Setting true alone would leave the value
    // as it was.
    settings->lastUpdateCheckFailed().set(false);
    settings->lastUpdateCheckFailed().set(true);
    ASSERT_NE(section.updateFailedLine()->retryButton(), nullptr);
    clickPrivacyButton(section.updateFailedLine()->retryButton()->button().button());
    EXPECT_EQ(retries, 1);
}

TEST_F(PrivacySectionsTest, PrivacyOffersNoScreenSharingSwitchAndFlipsThroughTheModel) {
    PrivacySection section(settings, {.updateHost = "updates.example.com"});
    std::vector<std::string> titles;
    // Walks all the siblings of the remote images row from the first on. Widgets that are not a
    // SwitchRow fail the cast and are passed over, so comparing the whole list also catches a
    // switch that was added, dropped or moved.
    for (Gtk::Widget* row = section.remoteImagesRow().get_parent()->get_first_child(); row != nullptr;
         row = row->get_next_sibling()) {
        if (auto* switchRow = dynamic_cast<SwitchRow*>(row)) titles.push_back(switchRow->text().titleLabel().get_text());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Load remote images", "Check for updates automatically"}));
    EXPECT_EQ(section.updatesRow().text().detailLabel()->get_text(),
              "Once a day Velmo asks updates.example.com for a new version. Nothing from your mail is sent.");

    flipSwitchRow(section.remoteImagesRow());
    EXPECT_TRUE(settings->loadsRemoteImages());
    EXPECT_TRUE(section.remoteImagesRow().control().isOn());
    // From here saves fail. The second flip asks for off, which cannot be stored, so the switch
    // has to stay on and the model has to report the failure.
    storage->setFailsToSave(true);
    flipSwitchRow(section.remoteImagesRow());
    EXPECT_TRUE(section.remoteImagesRow().control().isOn()) << "a failed save leaves the switch as it was";
    EXPECT_EQ(settings->failure().get(), SettingsModel::Failure::save);
}

TEST_F(PrivacySectionsTest, WithoutAnUpdateFeedTheUpdateSwitchIsOffAndCannotBeTurnedOn) {
    ASSERT_TRUE(settings->checksForUpdates()) << "the stored setting is on, as on a fresh home";
    PrivacySection section(settings, {});
    EXPECT_EQ(section.updatesRow().text().detailLabel()->get_text(),
              "Updates are off in this build of Velmo: it never asks for a new version.");
    SwitchControl& control = section.updatesRow().control();
    EXPECT_FALSE(control.isOn());
    EXPECT_FALSE(control.get_sensitive());
    // The page shows off without writing off: the flip is tried on the insensitive switch too, and
    // the stored choice must still be on for the page with a feed below.
    flipSwitchRow(section.updatesRow());
    EXPECT_FALSE(control.isOn());
    EXPECT_TRUE(settings->checksForUpdates()) << "nothing is written for a feed this build lacks";

    PrivacySection withFeed(settings, {.updateHost = "updates.example.com"});
    EXPECT_TRUE(withFeed.updatesRow().control().isOn());
    EXPECT_TRUE(withFeed.updatesRow().control().get_sensitive());
    flipSwitchRow(withFeed.updatesRow());
    EXPECT_FALSE(settings->checksForUpdates());
    EXPECT_FALSE(section.updatesRow().control().isOn());
}

TEST_F(PrivacySectionsTest, TheSyncFolderInUseIsShownWithWhatItHoldsAndCanBeStoppedOrChanged) {
    const auto defaults = std::make_shared<InMemoryUserDefaults>();
    // Each folder taken, and each stop, moves the sync at once.
    int followed = 0;
    // Counts its calls and returns null, so the pages here get no engine from it and are checked
    // on their own state. The counter is captured by reference and must outlive both pages.
    const auto follow = [&followed]() -> std::shared_ptr<SettingsSync> {
        ++followed;
        return nullptr;
    };
    {
        // Nothing is stored yet, so the module shows neither a folder nor a stop button. The
        // enclosing braces end this page before the next is built, which then has to read the
        // folder from the defaults.
        PrivacySection off(settings, {.defaults = defaults, .followSyncFolder = follow});
        ASSERT_NE(off.syncModule(), nullptr);
        EXPECT_EQ(off.syncFolderLabel(), nullptr);
        EXPECT_EQ(off.stopSyncingButton(), nullptr);
        EXPECT_EQ(std::string(off.writingHelpText().get_text()), PrivacySection::writingHelpStatement(false));
        EXPECT_NE(off.writingHelpText().get_text().find("Nothing else in your mail leaves this computer."),
                  std::string::npos);

        // Taking a folder stores the path, shows it and calls the follow closure once. The count
        // is 1 here, stays 1 through both refusals, becomes 2 when the same folder is taken again
        // and 3 when syncing stops.
        off.useSyncFolder("/home/ann/Cloud/velmo");
        EXPECT_EQ(defaults->value("settings.syncFolder"), nlohmann::json("/home/ann/Cloud/velmo"));
        ASSERT_NE(off.syncFolderLabel(), nullptr);
        EXPECT_EQ(off.syncFolderLabel()->get_text(), "/home/ann/Cloud/velmo");
        EXPECT_EQ(followed, 1);
        EXPECT_EQ(off.syncRefusedLabel(), nullptr);
        // A refused path keeps the folder and says so; the defaults refuse a path that is not UTF-8.
        for (const char* refused : {"relative/folder", "/home/ann/Caf\xe9"}) {
            // Names the path in a failure message, since both passes run the same checks. The
            // first path is relative; the second ends in the byte 0xE9, which opens a three-byte
            // sequence in UTF-8 and has nothing after it.
            SCOPED_TRACE(refused);
            off.useSyncFolder(refused);
            EXPECT_EQ(defaults->value("settings.syncFolder"), nlohmann::json("/home/ann/Cloud/velmo"));
            EXPECT_EQ(off.syncFolderLabel()->get_text(), "/home/ann/Cloud/velmo");
            ASSERT_NE(off.syncRefusedLabel(), nullptr);
            EXPECT_NE(std::string(off.syncRefusedLabel()->get_text()).find("cannot sync to the chosen folder"),
                      std::string::npos);
            EXPECT_EQ(followed, 1);
        }
        off.useSyncFolder("/home/ann/Cloud/velmo");
        EXPECT_EQ(off.syncRefusedLabel(), nullptr) << "a folder taken clears the refusal";
        EXPECT_EQ(followed, 2);
    }
    PrivacySection on(settings, {.defaults = defaults, .followSyncFolder = follow});
    ASSERT_NE(on.stopSyncingButton(), nullptr);
    EXPECT_NE(on.writingHelpText().get_text().find("sync folder"), std::string::npos);
    EXPECT_EQ(on.syncProblemLabel(), nullptr) << "no engine, no problem";
    clickPrivacyButton(on.stopSyncingButton()->button().button());
    EXPECT_EQ(defaults->value("settings.syncFolder"), std::nullopt);
    EXPECT_EQ(on.stopSyncingButton(), nullptr);
    EXPECT_EQ(followed, 3);

    PrivacySection without(settings, {});
    EXPECT_EQ(without.syncModule(), nullptr);
}

TEST_F(PrivacySectionsTest, EachUnreadableToDoFileOfTheSyncFolderIsNamedWithWhy) {
    const auto defaults = std::make_shared<InMemoryUserDefaults>();
    // The folder is stored before the page is built, so the page opens with sync in use. The
    // closure gives the problem as a bare phrase; the page adds the words before it and the full
    // stop.
    defaults->setValue("settings.syncFolder", "/home/ann/Cloud/velmo");
    PrivacySection section(settings, {.defaults = defaults, .todoSyncProblems = [] {
                                          return std::vector<std::string>{"todos/devices/b/3.json: it is not JSON"};
                                      }});
    ASSERT_EQ(section.todoSyncProblemLabels().size(), 1U);
    EXPECT_EQ(std::string(section.todoSyncProblemLabels()[0]->get_text()),
              "To-do sync skipped todos/devices/b/3.json: it is not JSON.");
    EXPECT_NE(std::string(section.syncText()->get_text()).find("your to-dos"), std::string::npos);
}

TEST_F(PrivacySectionsTest, ThemeRowsShowTheChoiceAndOnlyAutomaticHasADetail) {
    AppearanceSection section(settings);
    // These pointers are used across the clicks below, so a choice has to move the mark on the
    // existing rows; rebuilding the rows would leave the pointers dangling.
    const auto rows = section.themeRows();
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> labels;
    for (auto* row : rows) labels.push_back(row->accessibilityLabel());
    EXPECT_EQ(labels, (std::vector<std::string>{"Light", "Dark", "Automatic, Follows the setting of this computer."}));
    EXPECT_EQ(rows[0]->detailLabel(), nullptr);
    EXPECT_TRUE(rows[2]->isChosen());

    clickPrivacyButton(rows[1]->button().button());
    EXPECT_EQ(settings->appearance(), AppearanceSetting::dark);
    EXPECT_TRUE(rows[1]->isChosen());
    EXPECT_TRUE(rows[1]->mark().isChosen());
    EXPECT_FALSE(rows[2]->isChosen());

    storage->setFailsToSave(true);
    clickPrivacyButton(rows[0]->button().button());
    EXPECT_TRUE(rows[1]->isChosen()) << "the mark stays where the stored choice is";
}

TEST_F(PrivacySectionsTest, TheDailyTileAndWindowIconFollowTheAppliedIconAndAutomaticReturnsToTheLauncher) {
    TemporaryDirectory icons;
    ASSERT_TRUE(installAppIconImages(icons.path()));
    AppearanceSection section(settings);
    present(section, 600);
    // The tiles are addressed by position: 2 is Automatic, 3 a fixed icon and 7 the daily one. The
    // assertion on the count keeps those indexes within the list.
    const auto tiles = section.iconChoices();
    ASSERT_EQ(tiles.size(), 8u);
    EXPECT_EQ(tiles[2]->preview().get_icon_name(), kLauncherIconName) << "Automatic shows the launcher's icon";
    EXPECT_EQ(tiles[3]->preview().get_icon_name(), "AppIconStampBrown");

    clickPrivacyButton(tiles[7]->button().button());
    ASSERT_EQ(settings->appIcon(), AppIconSetting::daily);
    EXPECT_TRUE(tiles[7]->isChosen());
    // Two icons are applied in turn, because one alone could match a name the tile already had.
    // The window's icon name is wrapped in std::string so that text is compared.
    for (const char* day : {"AppIconDark", "AppIconStampBrown"}) {
        applyAppIcon(std::string(day));
        EXPECT_EQ(tiles[7]->preview().get_icon_name(), day);
        EXPECT_EQ(std::string(gtk_window_get_icon_name(window.gobj())), day);
    }
    applyAppIcon(std::nullopt);
    EXPECT_EQ(std::string(gtk_window_get_icon_name(window.gobj())), kLauncherIconName);
    applyAppIcon(std::string("AppIconNobodyDrew"));
    EXPECT_EQ(std::string(gtk_window_get_icon_name(window.gobj())), kLauncherIconName)
        << "an image the theme lacks shows the launcher's icon";
}

TEST_F(PrivacySectionsTest, ANarrowPaneShowsFewerTilesNeverNone) {
    // A tile is at least 88 wide and the gaps are 8, so n columns need 88n + 8(n - 1): two need
    // 184, so 183 gives one, and eight need 760. A width below a single tile, even 0, still gives
    // one column.
    EXPECT_EQ(IconChoiceGrid::columns(0), 1);
    EXPECT_EQ(IconChoiceGrid::columns(87), 1);
    EXPECT_EQ(IconChoiceGrid::columns(184), 2);
    EXPECT_EQ(IconChoiceGrid::columns(183), 1);
    EXPECT_EQ(IconChoiceGrid::columns(8 * 88 + 7 * 8), 8);

    AppearanceSection section(settings);
    present(section, 700);
    // Without an argument the call gives the count the grid uses now. It is noted as a yardstick,
    // so the wait below ends when the narrow layout has fewer columns, whatever the exact numbers
    // are.
    const int wide = section.iconGrid().columns();
    window.set_default_size(120, 700);
    window.set_size_request(120, -1);
    section.set_size_request(120, -1);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return section.iconGrid().columns() < wide; }));
    EXPECT_GE(section.iconGrid().columns(), 1);
    for (auto* tile : section.iconChoices()) EXPECT_GE(tile->get_width(), IconChoiceGrid::kMinimumTileWidth);
}

struct CountingSounds final : FeedbackSoundPlaying {
    int prepared = 0;
    void prepare() override { ++prepared; }
    void play(FeedbackMoment) override {}
};

TEST_F(PrivacySectionsTest, ViewSwitchesStoreTheirSettingsAndSoundsPrepareOnlyWhenTurnedOn) {
    const auto sounds = std::make_shared<CountingSounds>();
    // The closure below lives in the shared Feedback, so it holds the model weakly: a strong
    // pointer would keep the model alive as long as that object. Once the model is gone, lock()
    // gives null and the answer is false.
    const std::weak_ptr<SettingsModel> weak = settings;
    // The shared instance is put back on the last line of the test. The checks between are all
    // EXPECT, which carry on after a failure; an ASSERT would return early and leave the counting
    // sounds installed.
    const auto before = Feedback::shared();
    Feedback::setShared(std::make_shared<Feedback>(
        sounds, std::make_shared<NoHaptics>(), [] { return FeedbackInput::pointer; },
        [weak] {
            const auto held = weak.lock();
            return held && held->playsSounds();
        },
        [] { return false; }));
    // Sounds start off so that the first flip below turns them on. The count of 1 after it also
    // shows that neither this call nor building the page prepared anything.
    settings->setPlaysSounds(false);
    ViewSection section(settings);
    std::vector<std::string> titles;
    for (auto* row : section.rows()) titles.push_back(row->text().titleLabel().get_text());
    EXPECT_EQ(titles, (std::vector<std::string>{"Compact rows", "Show the list beside an open thread", "Swipe on rows",
                                                "Sounds"}))
        << "no haptics row on a computer without haptics";

    EXPECT_FALSE(section.compactRows().control().isOn());
    flipSwitchRow(section.compactRows());
    EXPECT_EQ(settings->rowDensity(), Layout::RowDensity::compact);
    EXPECT_TRUE(section.compactRows().control().isOn());
    flipSwitchRow(section.compactRows());
    EXPECT_EQ(settings->rowDensity(), Layout::RowDensity::twoLine);

    flipSwitchRow(section.sounds());
    EXPECT_TRUE(settings->playsSounds());
    EXPECT_EQ(sounds->prepared, 1);
    flipSwitchRow(section.sounds());
    EXPECT_FALSE(settings->playsSounds());
    EXPECT_EQ(sounds->prepared, 1) << "turning sounds off prepares nothing";

    storage->setFailsToSave(true);
    flipSwitchRow(section.swipeOnRows());
    // Compared with the model and not with a fixed value, so the check holds whatever the setting
    // starts as: after a failed save, switch and model must agree.
    EXPECT_EQ(section.swipeOnRows().control().isOn(), settings->swipesOnRows());
    Feedback::setShared(before);
}

TEST_F(PrivacySectionsTest, ShortcutsListEveryRowInFourGroupsWithKeysShownAndSpoken) {
    ShortcutsSection section;
    std::vector<std::string> groups;
    for (auto* module : section.modules()) groups.push_back(module->title()->label().get_text());
    EXPECT_EQ(groups, (std::vector<std::string>{"Navigation", "Threads", "To-dos", "General"}));
    const auto rows = section.rows();
    EXPECT_EQ(rows.size(), 41u);
    const auto row = [&](const std::string& id) {
        const auto found = std::find_if(rows.begin(), rows.end(), [&](auto* r) { return r->id() == id; });
        return found == rows.end() ? nullptr : *found;
    };
    struct Case {
        const char* id;
        std::vector<std::string> shown;
        const char* spoken;
    };
    // The cases cover where speech differs from the shown keys: Ctrl becomes Control, the arrow
    // sign Down arrow, Space Space bar. A range shows its "to" as a separate piece, while
    // alternatives are shown bare and joined with "or" only in speech.
    const Case cases[] = {
        {"Go to a space", {"Ctrl+1", "to", "Ctrl+9"}, "Go to a space: Control 1 to Control 9"},
        {"Next thread", {"J", "\u2193"}, "Next thread: J or Down arrow"},
        {"Settings", {"Ctrl+,"}, "Settings: Control ,"},
        {"Add to space", {"Space"}, "Add to space: Space bar"},
        {"Collapse or expand the sidebar", {"F9"}, "Collapse or expand the sidebar: F9"},
    };
    for (const auto& c : cases) {
        const auto* shown = row(c.id);
        ASSERT_NE(shown, nullptr) << c.id;
        EXPECT_EQ(const_cast<ShortcutRow*>(shown)->shownKeys(), c.shown) << c.id;
        EXPECT_EQ(shown->accessibilityLabel(), c.spoken);
    }
}

TEST_F(PrivacySectionsTest, ShortcutTitlesStayOnOneLineWhereThePaneHasRoomAndWrapWhereItHasNot) {
    ShortcutsSection section;
    present(section, 700);
    const auto rows = section.rows();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return rows.back()->title().get_width() > 0; }));
    for (auto* row : rows) EXPECT_EQ(row->title().get_layout()->get_line_count(), 1) << row->id();

    int narrowest = 0;
    int natural = 0;
    int ignored = 0;
    // Asks for the smallest width at any height, which is what -1 means. The last two results are
    // baselines, unused for a horizontal measurement, so one variable takes both.
    section.measure(Gtk::Orientation::HORIZONTAL, -1, narrowest, natural, ignored, ignored);
    EXPECT_LT(narrowest, 360) << "a narrow pane wraps the long titles rather than pushing their keys past it";
}

TEST(SettingsSectionsAccessibility, SwitchesAreNamedSwitchesAndTheThemeGroupIsOneElement) {
    // The lambda answers with a single bool, so each check is folded into `held`, and after the
    // first mismatch the `&&` skips the rest. It builds its own executor and model because a plain
    // TEST has no fixture.
    expectInAccessibleProcess([] {
        ManualMainExecutor main;
        auto settings = SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
        settings->allowRemoteImages("ann@example.com");
        bool held = true;
        {
            // The inner braces end the pages before the executor is drained, so work they leave
            // behind runs while the model still exists.
            ViewSection view(settings);
            for (auto* row : view.rows()) {
                auto* control = GTK_ACCESSIBLE(row->control().gobj());
                held = held && gtk_test_accessible_has_role(control, GTK_ACCESSIBLE_ROLE_SWITCH);
                // The property and state checks return null on a match and a description of the
                // difference otherwise, hence the comparison with nullptr; the role check returns
                // a plain boolean.
                held = held && gtk_test_accessible_check_property(control, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                                  row->text().titleLabel().get_text().c_str()) == nullptr;
            }
            AppearanceSection appearance(settings);
            auto* group = GTK_ACCESSIBLE(appearance.themeGroup().gobj());
            held = held && gtk_test_accessible_has_role(group, GTK_ACCESSIBLE_ROLE_GROUP);
            held = held && gtk_test_accessible_check_property(group, GTK_ACCESSIBLE_PROPERTY_LABEL, "Theme") == nullptr;
            auto* automatic = GTK_ACCESSIBLE(appearance.themeRows()[2]->stop().gobj());
            held = held && gtk_test_accessible_has_role(automatic, GTK_ACCESSIBLE_ROLE_RADIO);
            held = held && gtk_test_accessible_check_property(automatic, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                              "Automatic, Follows the setting of this computer.") == nullptr;
            held = held && gtk_test_accessible_check_state(automatic, GTK_ACCESSIBLE_STATE_CHECKED,
                                                           GTK_ACCESSIBLE_TRISTATE_TRUE) == nullptr;
            PrivacySection privacy(settings, {});
            auto* remove = GTK_ACCESSIBLE(privacy.senderRows()[0]->removeButton().button().button().gobj());
            held = held && gtk_test_accessible_check_property(remove, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                              "Stop loading images from ann@example.com") == nullptr;
            ShortcutsSection shortcuts;
            auto* first = GTK_ACCESSIBLE(shortcuts.rows()[0]->gobj());
            held = held && gtk_test_accessible_has_role(first, GTK_ACCESSIBLE_ROLE_LABEL);
            held = held && gtk_test_accessible_check_property(first, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                              "Next thread: J or Down arrow") == nullptr;
        }
        main.runUntilNoWork();
        return held;
    });
}

}  // namespace
}  // namespace velmo
