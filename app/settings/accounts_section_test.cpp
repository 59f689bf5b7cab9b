/*
 * Tests the accounts page against a real settings model with a scripted account manager and
 * scripted labels. Clicks are emitted as signals, the observables are set by hand to stand for the
 * states between, and the manual executor is run when the spawned tasks should do their work. The
 * accessibility test runs in a process of its own through a helper and reports one result.
 */
#include "app/settings/accounts_section.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/control_button.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/settings/gmail_labels_settings_list.hpp"
#include "app/settings/settings_blocks.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/labels/scripted_gmail_labels_fixture.hpp"
#include "ui/accounts/scripted_account_manager.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

// The two accounts differ where the page does: this one needs a sign-in and has no short name, the
// other is up to date, has a short name and an address in mixed case.
const AccountSummary kAnn{.id = "1", .email = "ann@example.com", .syncState = AccountSyncState::needsReauth};
const AccountSummary kBob{.id = "2", .email = "Bob@Example.com", .shortName = "Bobby"};

// Settings that keep everything in memory and run their tasks on the given executor, which has to
// outlive them.
std::shared_ptr<SettingsModel> connected(ManualMainExecutor& main, std::shared_ptr<AccountManaging> manager) {
    auto settings = SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
    settings->connect(std::move(manager), nullptr, nullptr);
    return settings;
}

// Reaches through the control and its styled button to the GTK button. The signal is emitted
// synchronously, so the handler has run when this returns, though a task it spawned may not have
// finished.
void click(ControlButton& button) { g_signal_emit_by_name(button.button().button().gobj(), "clicked"); }

struct AccountsSectionTest : ::testing::Test {
    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<ScriptedAccountManager> manager = std::make_shared<ScriptedAccountManager>();
    std::shared_ptr<SettingsModel> settings = connected(main, manager);
    std::shared_ptr<ScriptedGmailLabels> labelsSource = std::make_shared<ScriptedGmailLabels>();
    // The coroutine handed in for a date completes at once, so the model does not spend real time
    // on it.
    std::shared_ptr<GmailLabelsModel> labels = GmailLabelsModel::make(
        labelsSource, nullptr, [](GmailLabelsModel::Date) -> asio::awaitable<void> { co_return; }, main.executor());
    Gtk::Window window;

    // Stops the labels and lets the window go first, then runs what is left on the executor while
    // the members that tasks may use still exist.
    ~AccountsSectionTest() override {
        labels->stop();
        window.unset_child();
        window.destroy();
        main.runUntilNoWork();
    }

    // Each call makes a separate page on the same settings and labels, so a test can compare
    // sign-in setups side by side.
    std::unique_ptr<AccountsSection> section(SignInSetup setup = SignInSetup::ready) {
        return std::make_unique<AccountsSection>(
            settings, AccountsSection::Environment{.main = main.executor(), .labels = labels, .signInSetup = setup});
    }
};

TEST_F(AccountsSectionTest, ShowsOneRowPerAccountWithItsStatusAndButtons) {
    // Set before the page exists, so the rows come from the constructor's own updateAccounts() and
    // not from a change.
    settings->accounts().set({kAnn, kBob});
    const auto page = section();
    window.set_child(*page);
    window.present();
    // The window needs turns of the main loop before the page has a size.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return page->get_width() > 0; }));

    const std::vector<AccountRow*> rows = page->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(page->emptyLine(), nullptr);
    EXPECT_EQ(rows[0]->statusLine().get_text(), "Needs you to sign in again");
    EXPECT_TRUE(rows[0]->statusLine().has_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary)));
    EXPECT_TRUE(rows[0]->signInButton()->get_visible());
    EXPECT_EQ(rows[1]->statusLine().get_text(), "Up to date");
    EXPECT_TRUE(rows[1]->statusLine().has_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary)));
    EXPECT_FALSE(rows[1]->signInButton()->get_visible());
    EXPECT_EQ(rows[1]->shortNameField().text(), "Bobby");
    // One request per account, in the order listed, made through the page's watch() call.
    EXPECT_EQ(labelsSource->overviewRequests, (std::vector<std::string>{"1", "2"}));

    // "Sign in" signs the account in again; the row is disabled while it runs.
    click(*rows[0]->signInButton());
    // The busy account is set by hand, so the disabled row can be looked at before the executor is
    // run below. Only the row with id 1 is affected.
    settings->busyAccount().set("1");
    EXPECT_EQ(rows[0]->statusLine().get_text(), "Working");
    EXPECT_FALSE(rows[0]->get_sensitive());
    EXPECT_TRUE(rows[1]->get_sensitive());
    settings->busyAccount().set(std::nullopt);
    main.runUntilIdle();
    // Checked after the executor has run, since the click only spawned the task.
    EXPECT_EQ(manager->signIns, std::vector<std::string>{"1"});

    // "Remove" opens the account's tray by its button, and closes it when pressed again.
    click(rows[1]->removeButton());
    EXPECT_EQ(settings->tray().get(), SettingsModel::Tray::removeAccount("2"));
    // The tray's id leads back to the very button that opened it, by way of trayAnchor().
    EXPECT_EQ(page->trayAnchor(*settings->tray().get()), &rows[1]->removeButton());
    click(rows[1]->removeButton());
    EXPECT_EQ(settings->tray().get(), std::nullopt);

    // A typed name is stored trimmed under the lower-cased address, at each change.
    rows[1]->shortNameField().entry().set_text("  Home ");
    EXPECT_EQ(settings->synced()->accountNames, (std::map<std::string, std::string>{{"bob@example.com", "Home"}}));

    // A row keeps its place and field as the list changes; the labels follow the new list.
    settings->accounts().set({kBob});
    ASSERT_EQ(page->rows().size(), 1u);
    // Compares addresses: Bob's row is the same widget as before, not an equal new one. Ann's row
    // is destroyed by now, so rows[0] must not be used from here on.
    EXPECT_EQ(page->rows()[0], rows[1]);
    main.runUntilIdle();
    EXPECT_TRUE(labelsSource->isFollowing("2"));
    EXPECT_FALSE(labelsSource->isFollowing("1"));
}

TEST_F(AccountsSectionTest, TheAddLineFollowsTheCapabilitiesAndARunningAdd) {
    // No account has been set, so the page starts with the empty line, and adding is possible.
    const auto page = section();
    ASSERT_NE(page->emptyLine(), nullptr);
    EXPECT_EQ(page->emptyLine()->get_text(), "No account is connected.");
    EXPECT_TRUE(page->rows().empty());
    EXPECT_TRUE(page->addButton().get_sensitive());
    EXPECT_FALSE(page->explanation().get_visible());

    click(page->addButton());
    // The running add is set by hand too; the count of adds is checked only after the executor has
    // run.
    settings->isAddingAccount().set(true);
    EXPECT_EQ(page->addButton().title().title(), "Adding account");
    EXPECT_FALSE(page->addButton().get_sensitive());
    settings->isAddingAccount().set(false);
    main.runUntilIdle();
    EXPECT_EQ(manager->adds, 1);
    EXPECT_EQ(page->addButton().title().title(), "Add account");

    settings->accountCapabilities().set(AccountCapabilities::none());
    EXPECT_FALSE(page->addButton().get_sensitive());
    EXPECT_EQ(page->explanation().get_text(), "Adding accounts is not possible in this launch.");
    // The settings still have no capabilities here. Only the sign-in setup differs between these
    // pages, so the change of text comes from it.
    const auto noClient = section(SignInSetup::noClientID);
    EXPECT_TRUE(std::string(noClient->explanation().get_text()).starts_with(
        "This build has no Google client ID, so it cannot sign in. Set VELMO_OAUTH_CLIENT_ID"));
    const auto off = section(SignInSetup::offInLaunch);
    EXPECT_EQ(off->explanation().get_text(), "Sign-in is off in this launch, which runs on invented mail.");
}

// Builds its own executor and settings inside the helper's function instead of using the fixture.
// The environment has no labels model, so the page is also built with none to follow.
TEST(AccountsSectionAccessibility, NamesRemoveByTheAddressAndReadsTheStatusAsOneElement) {
    expectInAccessibleProcess([] {
        ManualMainExecutor main;
        const auto settings = connected(main, std::make_shared<ScriptedAccountManager>());
        settings->accounts().set({kAnn});
        // Gathers all checks into the one value returned. Once it is false, the checks joined to
        // it by && are skipped.
        bool held = false;
        {
            AccountsSection page(settings, AccountsSection::Environment{.main = main.executor()});
            AccountRow& row = *page.rows().at(0);
            // The control's keyboard stop is the button a screen reader meets, named by the inner one.
            held = gtk_test_accessible_has_role(GTK_ACCESSIBLE(row.removeButton().gobj()), GTK_ACCESSIBLE_ROLE_BUTTON);
            auto* remove = GTK_ACCESSIBLE(row.removeButton().button().button().gobj());
            // This GTK check returns null when the property matches and a text describing the
            // value when it does not.
            held = held && gtk_test_accessible_check_property(remove, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                              "Remove ann@example.com") == nullptr;
            auto* block = GTK_ACCESSIBLE(row.statusBlock().gobj());
            held = held && gtk_test_accessible_check_property(block, GTK_ACCESSIBLE_PROPERTY_LABEL, "ann@example.com") ==
                               nullptr;
            held = held && gtk_test_accessible_check_property(block, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                                              "Needs you to sign in again") == nullptr;
            // Walks the address and the status line; both must be hidden, or a screen reader would
            // meet them again beside the block.
            for (Gtk::Widget* line = row.statusBlock().get_first_child(); line != nullptr;
                 line = line->get_next_sibling()) {
                held = held && gtk_test_accessible_has_state(GTK_ACCESSIBLE(line->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN);
            }
            held = held && gtk_test_accessible_has_state(GTK_ACCESSIBLE(row.shortNameCaption().gobj()),
                                                         GTK_ACCESSIBLE_STATE_HIDDEN);
            held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(row.shortNameField().entry().gobj()),
                                                              GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                              "Short name for ann@example.com") == nullptr;
        }
        // The page is gone at the end of the block above, so any work it left runs without it,
        // before the executor itself goes.
        main.runUntilNoWork();
        return held;
    });
}

}  // namespace
}  // namespace velmo
