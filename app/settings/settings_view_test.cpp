#include "app/settings/settings_view.hpp"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include "app/settings/accounts_section.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/design/control_button.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/settings/gmail_labels_settings_list.hpp"
#include "app/settings/settings_blocks.hpp"
#include "app/settings/settings_trays.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/accounts/scripted_account_manager.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

using Section = SettingsModel::Section;
using Tray = SettingsModel::Tray;

const AccountSummary kViewAccount{.id = "1", .email = "ann@example.com"};

void clickButton(Gtk::Button& button) { g_signal_emit_by_name(button.gobj(), "clicked"); }

struct SettingsViewTest : ::testing::Test {
    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<ScriptedAccountManager> manager = std::make_shared<ScriptedAccountManager>();
    std::shared_ptr<SettingsModel> settings = [this] {
        auto made = SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
        made->connect(manager, nullptr, nullptr);
        return made;
    }();
    Gtk::Window window;

    ~SettingsViewTest() override {
        window.unset_child();
        window.destroy();
        main.runUntilNoWork();
    }

    // Shown in a window of the width, laid out.
    void present(Gtk::Widget& view, int width, int height = 700) {
        window.set_default_size(width, height);
        window.set_child(view);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return view.get_width() == width; })) << view.get_width();
    }
    void settle(const std::function<bool()>& reached) { ASSERT_TRUE(iterateMainLoopUntil(reached)); }
};

TEST_F(SettingsViewTest, ListsTheNineSectionsAndLaysOutWideFromEightHundred) {
    settings->open();
    SettingsView view(settings, {});
    present(view, 800);
    std::vector<std::string> titles;
    for (SectionRow* row : view.sectionRows()) titles.push_back(row->titleLabel().get_text());
    EXPECT_EQ(titles, (std::vector<std::string>{"Accounts", "Spaces", "Privacy", "Notifications", "Signature",
                                                "Writing help", "Shortcuts", "Appearance", "View"}));
    EXPECT_FALSE(view.isNarrow());
    settle([&] { return view.sectionList().get_width() == 216 - 16; });
    EXPECT_EQ(view.contentColumn().get_margin_start(), 24);
    EXPECT_EQ(view.contentColumn().get_margin_end(), 24);
    EXPECT_TRUE(view.sectionRows()[0]->isSelected());
    EXPECT_FALSE(view.sectionRows()[1]->isSelected());
    ASSERT_NE(view.accountsSection(), nullptr);
    EXPECT_EQ(view.sectionHeader().titleLabel().get_text(), "Accounts");
    window.unset_child();
}

TEST_F(SettingsViewTest, BelowEightHundredTheListNarrowsAndOptionRowsThatMayStackDo) {
    settings->open();
    SettingsView view(settings, {});
    Gtk::Label stacking("control");
    Gtk::Label beside("control");
    OptionRow stacks("Stacks", "when narrow", true, stacking);
    OptionRow stays("Stays", std::nullopt, false, beside);
    view.contentColumn().append(stacks);
    view.contentColumn().append(stays);
    present(view, 799);
    EXPECT_TRUE(view.isNarrow());
    settle([&] { return view.sectionList().get_width() == 148 - 16; });
    EXPECT_EQ(view.contentColumn().get_margin_start(), 8);
    EXPECT_EQ(view.contentColumn().get_margin_end(), 12);
    EXPECT_TRUE(stacks.isStacked());
    EXPECT_FALSE(stays.isStacked());

    // Widening tells the rows at once.
    window.set_default_size(1000, 700);
    settle([&] { return !view.isNarrow(); });
    EXPECT_FALSE(stacks.isStacked());
    view.contentColumn().remove(stacks);
    view.contentColumn().remove(stays);

    // Outside the settings window a row reads the default, side by side.
    Gtk::Label alone("control");
    OptionRow outside("Outside", std::nullopt, true, alone);
    EXPECT_FALSE(settingsIsNarrow(outside));
    EXPECT_FALSE(outside.isStacked());
    window.unset_child();
}

TEST_F(SettingsViewTest, ASectionChangeOpensAFreshPaneAndDropsTrayAndFailure) {
    settings->accounts().set({kViewAccount});
    settings->open();
    SettingsView view(settings, {});
    present(view, 900, 400);
    const int builds = view.paneBuilds();
    settings->toggleTray(Tray::removeAccount("1"));
    settings->failure().set(SettingsModel::Failure::removeAccount);
    ASSERT_NE(view.failureLine(), nullptr);
    EXPECT_EQ(view.failureLine()->get_text(), "Couldn\u2019t remove the account. Try again.");

    // A click on a row selects its section without a tray or failure left behind.
    clickButton(view.sectionRows()[2]->button().button());
    EXPECT_EQ(settings->section().get(), Section::privacy);
    EXPECT_EQ(view.paneBuilds(), builds + 1);
    EXPECT_EQ(view.failureLine(), nullptr);
    EXPECT_EQ(settings->tray().get(), std::nullopt);
    EXPECT_EQ(view.accountsSection(), nullptr);
    EXPECT_EQ(view.sectionHeader().titleLabel().get_text(), "Privacy");
    EXPECT_EQ(view.contentPane().get_vadjustment()->get_value(), 0);
    EXPECT_TRUE(view.sectionRows()[2]->isSelected());
    EXPECT_FALSE(view.sectionRows()[0]->isSelected());

    // "Back" closes the settings.
    clickButton(view.backButton().button().button());
    EXPECT_FALSE(settings->isOpen().get());
    window.unset_child();
}

TEST_F(SettingsViewTest, TheSelectedRowIsRingedOnlyWhileTheListHasTheKeyboardAndTheRingIsOn) {
    settings->open();
    SettingsView view(settings, {});
    present(view, 900);
    settle([&] { return view.listHasFocus(); });
    EXPECT_FALSE(view.sectionRows()[0]->showsFocusRing());
    settings->showsFocusRing().set(true);
    EXPECT_TRUE(view.sectionRows()[0]->showsFocusRing());
    EXPECT_FALSE(view.sectionRows()[1]->showsFocusRing());
    view.backButton().grab_focus();
    settle([&] { return !view.listHasFocus(); });
    EXPECT_FALSE(view.sectionRows()[0]->showsFocusRing());
    window.unset_child();
}

TEST_F(SettingsViewTest, TheKeyboardFollowsTheSelectedSectionWithinTheListAndRingsIt) {
    // A screen reader reads what takes the keyboard: a selection that moved under a list holding
    // it switched sections without a word.
    settings->open();
    SettingsView view(settings, {});
    present(view, 900);
    const auto& rows = view.sectionRows();
    settle([&] { return rows[0]->button().button().has_focus(); });
    settings->showsFocusRing().set(true);
    for (const auto& [forward, reached] : {std::pair{true, 1u}, {true, 2u}, {false, 1u}}) {
        settings->moveSection(forward);
        ASSERT_TRUE(rows[reached]->isSelected());
        EXPECT_EQ(window.get_focus(), &rows[reached]->button().button()) << reached;
        EXPECT_TRUE(rows[reached]->showsFocusRing());
        for (std::size_t other = 0; other < rows.size(); ++other) {
            EXPECT_EQ(rows[other]->button().button().get_focusable(), other == reached) << "one stop: " << other;
        }
    }
    // Out of the list, a section chosen elsewhere leaves the keyboard where it is.
    view.backButton().grab_focus();
    settle([&] { return !view.listHasFocus(); });
    settings->select(SettingsModel::kSections[3]);
    EXPECT_FALSE(view.listHasFocus());
    window.unset_child();
}

TEST_F(SettingsViewTest, TheRemoveTrayStandsByTheRowsButtonAndOnlyStartsTheRemoval) {
    settings->accounts().set({kViewAccount});
    settings->open();
    SettingsView view(settings, {});
    present(view, 900);
    AccountRow& row = *view.accountsSection()->rows().at(0);
    clickButton(row.removeButton().button().button());
    ASSERT_EQ(settings->tray().get(), Tray::removeAccount("1"));
    settle([&] { return view.trayHost().trayArea().has_value(); });
    auto* tray = dynamic_cast<RemoveAccountTray*>(view.trayHost().trayView());
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->texts().title, "Remove this account?");
    EXPECT_EQ(tray->texts().detail,
              "ann@example.com, its mail and its drafts leave this computer; its to-dos stay. Mail on its way out is "
              "sent first, and everything else stays in Gmail.");
    EXPECT_TRUE(view.trayHost().catchesPointer());
    const auto area = *view.trayHost().trayArea();
    EXPECT_LE(area.get_x() + area.get_width(), 900 - 8);
    // Both buttons stand inside the panel's padding, the red one too.
    for (ControlButton* button : {&tray->cancelButton(), &tray->confirmButton()}) {
        graphene_rect_t bounds;
        ASSERT_TRUE(gtk_widget_compute_bounds(button->gobj(), tray->gobj(), &bounds));
        EXPECT_GE(bounds.origin.x, ConfirmTray::padding);
        EXPECT_LE(bounds.origin.x + bounds.size.width, tray->get_width() - ConfirmTray::padding);
    }

    clickButton(tray->confirmButton().button().button());
    // Only a task was started: the tray stays until the model's confirmation runs.
    EXPECT_EQ(settings->tray().get(), Tray::removeAccount("1"));
    EXPECT_TRUE(manager->removals.empty());
    main.runUntilIdle();
    EXPECT_EQ(manager->removals, std::vector<std::string>{"1"});
    window.unset_child();
}

TEST(SettingsViewAccessibility, NamesTheViewTheListAndTheBackButton) {
    expectInAccessibleProcess([] {
        ManualMainExecutor main;
        const auto settings =
            SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
        bool held = false;
        {
            SettingsView view(settings, {});
            held = gtk_test_accessible_check_property(GTK_ACCESSIBLE(view.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                      "Settings") == nullptr;
            held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(view.sectionList().gobj()),
                                                              GTK_ACCESSIBLE_PROPERTY_LABEL, "Sections") == nullptr;
            held = held && gtk_test_accessible_check_property(
                               GTK_ACCESSIBLE(view.backButton().button().button().gobj()),
                               GTK_ACCESSIBLE_PROPERTY_LABEL, "Back to mail") == nullptr;
            auto* first = GTK_ACCESSIBLE(view.sectionRows()[0]->button().button().gobj());
            auto* second = GTK_ACCESSIBLE(view.sectionRows()[1]->button().button().gobj());
            held = held && gtk_test_accessible_has_state(first, GTK_ACCESSIBLE_STATE_SELECTED);
            // Each section's row is named by its title, as a screen reader reads the list.
            const std::vector<SectionRow*> rows = view.sectionRows();
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const std::string title(SettingsModel::title(SettingsModel::kSections[i]));
                held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(rows[i]->button().button().gobj()),
                                                                  GTK_ACCESSIBLE_PROPERTY_LABEL, title.c_str()) == nullptr;
            }
            held = held && !gtk_test_accessible_has_state(second, GTK_ACCESSIBLE_STATE_SELECTED);
            held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(view.contentPane().gobj()),
                                                              GTK_ACCESSIBLE_PROPERTY_LABEL, "Accounts") == nullptr;
        }
        main.runUntilNoWork();
        return held;
    });
}

}  // namespace
}  // namespace velmo
