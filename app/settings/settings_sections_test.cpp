// The spaces, signature and notifications pages of the settings window, over a real settings
// model and inbox model.
#include <gtest/gtest.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/control_button.hpp"
#include "app/design/focus_stop.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/switch_control.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/settings/note_editors.hpp"
#include "app/settings/notifications_section.hpp"
#include "app/settings/settings_blocks.hpp"
#include "app/settings/signature_section.hpp"
#include "app/settings/spaces_section.hpp"
#include "app/trays/icon_picker_grid.hpp"
#include "app/trays/inbox_trays.hpp"
#include "app/trays/space_swatch_row.hpp"
#include "app/trays/tray_content.hpp"
#include "core/gmail/gmail_signature_reading.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/accounts/application_activity.hpp"
#include "ui/accounts/scripted_account_manager.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/notification_controlling.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/inbox/space_editing_fixture.hpp"
#include "ui/window/sidebar_spaces.hpp"

namespace velmo {
namespace {

const AccountSummary kSectionsAccount{.id = "1", .email = "ann@example.com"};

// Emits the signal directly, so the handlers run before this returns and the button needs neither
// a window nor a pointer.
void clickSectionButton(StyledButton& button) { g_signal_emit_by_name(button.button().gobj(), "clicked"); }

// Gmail's signature, answered when the test opens the gate.
class GatedSignature final : public GmailSignatureReading {
public:
    // Waits on a stream made anew for each call, so every import needs its own yield on the
    // current gate. The fails and text members are read after the wait, which lets a test set the
    // outcome at any point before it opens the gate.
    asio::awaitable<std::optional<std::string>> signature() override {
        auto made = InboxStream<bool>::make();
        gate = std::move(made.second);
        co_await made.first.next();
        if (fails) throw std::runtime_error("send-as list unreachable");
        co_return text;
    }
    std::optional<std::string> text;
    bool fails = false;
    // Empty until signature() has started running. A test therefore turns the executor after the
    // click and before it yields; otherwise it would reach into an empty optional.
    std::optional<InboxStream<bool>::Continuation> gate;
};

// A control that keeps what it is given and counts the reads of its settings.
class KeptNotificationControl final : public NotificationControlling {
public:
    asio::awaitable<NotificationSettings> settings() override {
        ++reads;
        co_return stored;
    }
    // Replaces the whole of stored, so tests read there what the model handed over after a switch
    // or chip was used.
    asio::awaitable<void> apply(NotificationSettings settings) override {
        stored = std::move(settings);
        co_return;
    }
    asio::awaitable<NotificationAuthorization> authorization() override { co_return access; }
    asio::awaitable<bool> requestAuthorization() override { co_return false; }
    asio::awaitable<void> openSystemSettings() override {
        ++opened;
        co_return;
    }
    NotificationSettings stored{};
    NotificationAuthorization access = NotificationAuthorization::authorized(true);
    int reads = 0;
    // Counts the requests to open the desktop's settings, since nothing is really opened.
    int opened = 0;
};

// The order of the members matters: makeSettings uses main and manager, and takes control as its
// argument, so all three must be built before settings is.
struct SettingsSectionsTest : ::testing::Test {
    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<ScriptedAccountManager> manager = std::make_shared<ScriptedAccountManager>();
    std::shared_ptr<KeptNotificationControl> control = std::make_shared<KeptNotificationControl>();
    std::shared_ptr<SettingsModel> settings = makeSettings(control);

    // Runs work that is still queued while the executor, the manager and the models are alive;
    // members are destroyed after this body.
    ~SettingsSectionsTest() override { main.runUntilNoWork(); }

    // A null control gives a model without notification settings, which the notifications page has
    // to cope with.
    std::shared_ptr<SettingsModel> makeSettings(std::shared_ptr<NotificationControlling> with) {
        auto made = SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(),
                                         .notificationControl = std::move(with),
                                         .main = main.executor()});
        made->connect(manager, nullptr, nullptr);
        return made;
    }
    // Whether spaces can be edited is told by the presence of spaceEditing: null stands for an
    // inbox that cannot change them.
    std::shared_ptr<InboxModel> inbox(bool canEdit) {
        return InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .spaceEditing = canEdit ? std::make_shared<SavingSpaceEditing>() : nullptr,
            .mainExecutor = main.executor(),
        });
    }
};

// --- Spaces ---

TEST_F(SettingsSectionsTest, WithoutSpacesTheSpacesPageSaysSoAndOffersNewSpaceOnlyWhereSpacesCanBeEdited) {
    for (const bool canEdit : {true, false}) {
        SCOPED_TRACE(canEdit);
        const auto model = inbox(canEdit);
        SpacesSection section(settings, model);
        ASSERT_NE(section.emptyLine(), nullptr);
        EXPECT_EQ(section.emptyLine()->get_text(), "No spaces yet. All your mail is in All.");
        EXPECT_TRUE(section.rows().empty());
        // The empty line appears in both cases; the button is what depends on editing.
        EXPECT_EQ(section.newSpaceButton() != nullptr, canEdit);
    }
}

TEST_F(SettingsSectionsTest, ASpaceRowListsItsRulesInTheModelsOrderOrSaysItIsFilledByHand) {
    const auto model = inbox(true);
    settings->update({kSectionsAccount}, {{"s1", "Work", Icon::mailRead}, {"s2", "Home", Icon::label}});
    // Rules are keyed by the space's id. "s2" gets no entry, and that absence is what makes Home's
    // row say that its threads are added by hand.
    settings->spaceRules().set({{"s1",
                                 {{SpaceRuleSummary::Kind::sender, "ann@x.com"},
                                  {SpaceRuleSummary::Kind::domain, "x.com"}}}});
    SpacesSection section(settings, model);
    EXPECT_EQ(section.emptyLine(), nullptr);
    ASSERT_EQ(section.rows().size(), 2U);
    const auto& work = *section.rows()[0];
    EXPECT_EQ(work.name.get_text(), "Work");
    ASSERT_EQ(work.rules.size(), 2U);
    EXPECT_EQ(work.rules[0]->get_text(), "from ann@x.com");
    EXPECT_EQ(work.rules[1]->get_text(), "domain x.com");
    // Cutting the middle of a long rule keeps both its start and the end of the domain in view.
    EXPECT_EQ(work.rules[1]->get_ellipsize(), Pango::EllipsizeMode::MIDDLE);
    EXPECT_EQ(work.iconStop->get_tooltip_text(), "Change icon");
    const auto& home = *section.rows()[1];
    ASSERT_EQ(home.rules.size(), 1U);
    EXPECT_EQ(home.rules[0]->get_text(), "Threads you add by hand");
    EXPECT_EQ(spaceRuleLine({SpaceRuleSummary::Kind::account, "a@b.c"}), "account a@b.c");
    EXPECT_EQ(spaceRuleLine({SpaceRuleSummary::Kind::label, "Bills"}), "label Bills");

    // The icon control and "New space" open their trays, and close them when they are open.
    clickSectionButton(*work.icon);
    EXPECT_EQ(model->trays.tray.get(), spaceIconTray("s1"));
    clickSectionButton(*work.icon);
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    ASSERT_NE(section.newSpaceButton(), nullptr);
    clickSectionButton(section.newSpaceButton()->button());
    // The editor tray without a space id is the one for a space that does not exist yet.
    EXPECT_EQ(model->trays.tray.get(), spaceEditorTray(std::nullopt));
    clickSectionButton(section.newSpaceButton()->button());
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
}

// A colour chosen by Space in the icon tray changes the space, and so the list, while the tray is
// open; Escape then gives the keyboard back to the icon control the tray opened from.
TEST_F(SettingsSectionsTest, EscapeAfterAColourIsChosenGivesTheKeyboardBackToTheIconControl) {
    const auto model = inbox(true);
    // The snapshot is copied, changed and set back as a whole; setting it is what notifies the
    // subscribers.
    SidebarSnapshot sidebar = model->sidebar.get();
    sidebar.spaces = {{"s1", "Work", Icon::mailRead, SpaceTint::none, 0}};
    model->sidebar.set(std::move(sidebar));
    // As the window carries the sidebar's spaces to the settings.
    const auto carry = [&] { settings->update({kSectionsAccount}, model->sidebar->spaces); };
    // Run once by hand before the section is built so that it starts with a row; the subscription
    // takes care of the later changes.
    carry();
    const Subscription carried = model->sidebar.subscribe(carry);

    Gtk::Window window;
    Gtk::Overlay overlay;
    SpacesSection section(settings, model);
    std::unique_ptr<TrayHost> host = makeInboxTrayHost(model);
    // The host is given the section by address, and both lie in the overlay: the section as its
    // child, the host on top.
    host->setContent(&section);
    overlay.set_child(section);
    overlay.add_overlay(*host);
    window.set_default_size(800, 600);
    window.set_child(overlay);
    // The window's keys close an open tray on Escape.
    auto keys = Gtk::EventControllerKey::create();
    keys->signal_key_pressed().connect(
        [&](guint key, guint, Gdk::ModifierType) {
            // Returning false lets other keys go on to the focused widget. Without that, the Space
            // presses below would never reach the icon control or the swatch.
            if (key != GDK_KEY_Escape) return false;
            model->trays.closeTray();
            return true;
        },
        false);
    window.add_controller(keys);
    ASSERT_TRUE(presentForInput(window, section));
    // The keyboard has to be on the icon control when the tray opens, as this is the place it must
    // come back to after Escape.
    ASSERT_TRUE(section.rows()[0]->iconStop->grab_focus());
    ASSERT_TRUE(xdotool("key space"));
    // Showing alone is not enough: the tray also needs a height, which means it has been laid out,
    // before a swatch in it can take the keyboard.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return host->isShowingTray() && host->trayView()->get_height() > 0; }));
    // A cast to a reference throws if the tray's view is of another type, while a tray without an
    // icon grid is caught by the null check below.
    auto* grid = dynamic_cast<TrayContent&>(*host->trayView()).iconGrid();
    ASSERT_NE(grid, nullptr);
    StyledButton& rose = grid->swatches().swatches()[1]->button();
    ASSERT_EQ(grid->swatches().swatches()[1]->tint(), SpaceTint::rose);
    ASSERT_TRUE(rose.button().grab_focus());
    ASSERT_TRUE(xdotool("key space"));
    // Waits for the full round trip: the swatch changes the space, the sidebar snapshot follows,
    // and carry brings it to the settings, which the section's list reads.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return settings->spaces().get()[0].tint == SpaceTint::rose; }));
    ASSERT_TRUE(xdotool("key Escape"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !host->isShowingTray(); }));
    // The keyboard may be moved after a frame has been drawn, so the focus is read two painted
    // frames later.
    ASSERT_TRUE(waitForPaintedFrames(GTK_WIDGET(window.gobj()), 2));
    // The row is looked up again instead of being kept from before, because the change of tint has
    // updated the list in the meantime.
    EXPECT_EQ(window.get_focus(), section.rows()[0]->iconStop.get());

    // An icon picked by Return closes the tray first, and the change reaches the list while the
    // control holds the keyboard: it keeps it, named for the new icon.
    SidebarSnapshot picked = model->sidebar.get();
    picked.spaces[0].icon = Icon::archive;
    model->sidebar.set(std::move(picked));
    ASSERT_TRUE(waitForPaintedFrames(GTK_WIDGET(window.gobj()), 2));
    EXPECT_EQ(window.get_focus(), section.rows()[0]->iconStop.get());
    EXPECT_EQ(gtk_test_accessible_check_property(GTK_ACCESSIBLE(section.rows()[0]->iconStop->gobj()),
                                                 GTK_ACCESSIBLE_PROPERTY_LABEL, "Icon of Work: archive. Change icon"),
              nullptr);

    window.unset_child();
    window.destroy();
    // The overlay still holds the host as a child, so the host is taken out before it is
    // destroyed.
    overlay.remove_overlay(*host);
    host.reset();
}

TEST_F(SettingsSectionsTest, TheIconControlIsNamedForTheSpaceAndItsIcon) {
    expectInAccessibleProcess([] {
        // The lambda captures nothing from the fixture and builds its own executor and model.
        ManualMainExecutor main;
        auto settings = SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
        settings->update({}, {{"s1", "Work", Icon::mailRead}});
        bool held = true;
        {
            // A null inbox model is enough here: the rows come from the settings, and no tray is
            // opened.
            SpacesSection section(settings, nullptr);
            // The keyboard stop is the control a screen reader meets.
            auto* icon = GTK_ACCESSIBLE(section.rows()[0]->iconStop->gobj());
            held = gtk_test_accessible_check_property(icon, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                      "Icon of Work: mail read. Change icon") == nullptr;
        }
        // The section's block has ended by now, so work left over from it runs before the executor
        // goes.
        main.runUntilNoWork();
        return held;
    });
}

// --- Signature ---

TEST_F(SettingsSectionsTest, AnAccountsSendAsAddressesAreRowsOfTheirOwnThatFallBackToTheAccount) {
    settings->update({kSectionsAccount}, {});
    // One account with two send-as addresses gives three rows: the account first, then its
    // addresses in the order given.
    settings->aliases().set({{"1", {"sales@example.com", "help@example.com"}}});
    SignatureSection section(settings);
    ASSERT_NE(section.notes(), nullptr);
    const auto headers = section.notes()->headers();
    ASSERT_EQ(headers.size(), 3U);
    EXPECT_EQ(headers[0]->account().id, "1");
    // An address has no account id of its own, so its row's id is made from the owner's id and the
    // address. That keeps it apart from "1" and from the other address.
    EXPECT_EQ(headers[1]->account().id, "send-as 1 sales@example.com");
    EXPECT_EQ(headers[2]->account().email, "help@example.com");
    EXPECT_EQ(headers[1]->previewLabel().get_text(), "Same as the account");
    EXPECT_EQ(signatureRowOwner(headers[1]->account(), {kSectionsAccount}), kSectionsAccount);
    // The owner is looked for in the list passed in, so an account that is no longer connected
    // gives no owner.
    EXPECT_EQ(signatureRowOwner(headers[1]->account(), {}), std::nullopt);

    g_signal_emit_by_name(headers[1]->button().button().gobj(), "clicked");
    ASSERT_NE(section.notes()->editor(), nullptr);
    EXPECT_EQ(section.notes()->editor()->placeholder().get_text(), "Empty uses the signature of ann@example.com");
    section.notes()->editor()->editor().get_buffer()->set_text("Sales team");
    EXPECT_EQ(settings->signature(std::string_view("sales@example.com")), "Sales team");
    // Text typed in the address's row is kept under that address and must not reach the account
    // itself.
    EXPECT_EQ(settings->signature(kSectionsAccount), "");

    // The account's own signature cleared to spaces is no signature.
    g_signal_emit_by_name(section.notes()->headers()[0]->button().button().gobj(), "clicked");
    settings->setSignature("Ann", kSectionsAccount);
    section.notes()->editor()->editor().get_buffer()->set_text("   ");
    EXPECT_EQ(settings->signature(kSectionsAccount), "");
    // Opening another row closes the account's, and a closed header is the one that shows a
    // preview. Three spaces were stored as an empty text, so it reads "No signature".
    g_signal_emit_by_name(section.notes()->headers()[1]->button().button().gobj(), "clicked");
    EXPECT_EQ(section.notes()->headers()[0]->previewLabel().get_text(), "No signature");
}

TEST_F(SettingsSectionsTest, TheImportLineFollowsTheImportAndTypingRemovesAFailure) {
    const auto gmail = std::make_shared<GatedSignature>();
    // Registered under the account's id before the import starts, so that the model finds this
    // reader for account "1".
    manager->signatureReaders["1"] = gmail;
    settings->update({kSectionsAccount}, {});
    SignatureSection section(settings);
    // The accessory is returned as a plain widget; the pointer cast gives null if it is anything
    // other than the import line.
    auto* line = dynamic_cast<SignatureImportLine*>(section.notes()->accessory());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->button().title().title(), "Use my Gmail signature");

    clickSectionButton(line->button().button());
    // Runs the import up to the closed gate, where it stops. This is the state in which the line
    // says that it is reading, and the button is insensitive so that a second import cannot be
    // started from it.
    main.runUntilIdle();
    EXPECT_EQ(line->button().title().title(), "Reading from Gmail");
    EXPECT_FALSE(line->button().is_sensitive());
    // The text was never set, so the read succeeds with no signature. That is a result of its own,
    // told apart from a failure.
    gmail->gate->yield(true);
    main.runUntilIdle();
    EXPECT_TRUE(line->button().is_sensitive());
    ASSERT_NE(line->nothingFoundLine(), nullptr);
    EXPECT_EQ(line->nothingFoundLine()->get_text(), "This account has no signature in Gmail.");

    gmail->fails = true;
    clickSectionButton(line->button().button());
    // The second click starts a new read with a new gate. Without this turn, the yield below would
    // go to the gate of the first import.
    main.runUntilIdle();
    gmail->gate->yield(true);
    main.runUntilIdle();
    // The outcome of the earlier import must go when the next one ends differently; the two lines
    // are not shown together.
    EXPECT_EQ(line->nothingFoundLine(), nullptr);
    ASSERT_NE(line->failureLine(), nullptr);
    EXPECT_EQ(line->failureLine()->get_text(), "Couldn’t read the signature. Try again.");
    section.notes()->editor()->editor().get_buffer()->set_text("A");
    EXPECT_EQ(line->failureLine(), nullptr);
}

TEST_F(SettingsSectionsTest, WithoutAccountsTheSignaturePageHasOnlyItsLineAndTheReadReceiptSwitch) {
    SignatureSection section(settings);
    EXPECT_EQ(section.notes(), nullptr);
    ASSERT_NE(section.emptyLine(), nullptr);
    EXPECT_EQ(section.emptyLine()->get_text(), "A signature belongs to an account. No account is connected.");
    EXPECT_FALSE(section.readReceipts().control().isOn());
    gtk_widget_activate(GTK_WIDGET(section.readReceipts().control().gobj()));
    EXPECT_TRUE(settings->asksForReadReceipts());
    // Unlike a switch row by itself, the section hands the model's new value back, so the switch
    // shows on after a single activation.
    EXPECT_TRUE(section.readReceipts().control().isOn());
}

// --- Notifications ---

TEST_F(SettingsSectionsTest, TheFirstNotificationRowFollowsThePermission) {
    struct Case {
        const char* what;
        bool hasControl;
        NotificationAuthorization access;
        bool isEnabled;
        // "none": only the unavailable line; "denied": the desktop line; else the switch's state.
        std::string first;
    };
    for (const Case& test : {
             Case{"no settings", false, NotificationAuthorization::authorized(true), true, "none"},
             Case{"authorised, on", true, NotificationAuthorization::authorized(false), true, "on"},
             Case{"authorised, off", true, NotificationAuthorization::authorized(true), false, "off"},
             Case{"undetermined", true, NotificationAuthorization::undetermined(), true, "off"},
             Case{"denied", true, NotificationAuthorization::denied(), true, "denied"},
         }) {
        SCOPED_TRACE(test.what);
        control->access = test.access;
        control->stored.isEnabled = test.isEnabled;
        // Each case gets a model of its own, so nothing read for the case before carries over.
        const auto model = makeSettings(test.hasControl ? control : nullptr);
        NotificationsSection section(model, nullptr, true);
        // The permission and the settings are read by coroutines on the executor, so the rows are
        // final only after it has run.
        main.runUntilIdle();
        if (test.first == "none") {
            ASSERT_NE(section.unavailableLine(), nullptr);
            EXPECT_EQ(section.unavailableLine()->get_text(), "Notifications aren’t available right now.");
            EXPECT_EQ(section.switchRow("Sound"), nullptr);
            continue;
        }
        EXPECT_EQ(section.unavailableLine(), nullptr);
        // Reached by the denied case too: refused permission replaces the main switch but leaves
        // the other rows in place.
        ASSERT_NE(section.switchRow("Unread count"), nullptr);
        if (test.first == "denied") {
            EXPECT_EQ(section.mainSwitch(), nullptr);
            ASSERT_NE(section.deniedRow(), nullptr);
            EXPECT_EQ(section.deniedRow()->text().titleLabel().get_text(), "Notifications are off for Velmo");
            ASSERT_NE(section.openSettingsButton(), nullptr);
            clickSectionButton(section.openSettingsButton()->button());
            main.runUntilIdle();
            // The control is shared by all cases, and just the denied one presses this button, so
            // the count is exactly one.
            EXPECT_EQ(control->opened, 1);
            continue;
        }
        ASSERT_NE(section.mainSwitch(), nullptr);
        EXPECT_EQ(section.mainSwitch()->control().isOn(), test.first == "on");
    }
    // Without the desktop's settings program the line offers no button.
    control->access = NotificationAuthorization::denied();
    NotificationsSection bare(settings, nullptr, false);
    main.runUntilIdle();
    ASSERT_NE(bare.deniedRow(), nullptr);
    EXPECT_EQ(bare.openSettingsButton(), nullptr);
}

TEST_F(SettingsSectionsTest, SwitchesAndChipsStoreThroughTheModelAndTheDefaultIsNoEntry) {
    NotificationsSection section(settings, nullptr, true);
    main.runUntilIdle();
    // No space is known yet, so there is nothing to choose stacks for.
    EXPECT_EQ(section.stacksModule(), nullptr);
    SwitchRow* badge = section.switchRow("Unread count");
    ASSERT_NE(badge, nullptr);
    gtk_widget_activate(GTK_WIDGET(badge->control().gobj()));
    main.runUntilIdle();
    EXPECT_EQ(control->stored.badge, NotificationSettings::Badge::none);
    // Asks the section for the row again, as the stored change may have rebuilt the rows.
    EXPECT_FALSE(section.switchRow("Unread count")->control().isOn());
    gtk_widget_activate(GTK_WIDGET(section.switchRow("To-dos with a time")->control().gobj()));
    main.runUntilIdle();
    EXPECT_FALSE(control->stored.notifiesTodos);

    // The section follows the model at once: the module and its row are there without a turn of
    // the executor.
    settings->update({kSectionsAccount}, {{"s1", "Work", Icon::mail}});
    ASSERT_NE(section.stacksModule(), nullptr);
    ASSERT_EQ(section.spaceRows().size(), 1U);
    const auto& chips = section.spaceRows()[0]->chips();
    ASSERT_EQ(chips.size(), 3U);
    EXPECT_TRUE(chips[0].button->isToggled());
    EXPECT_FALSE(chips[1].button->isToggled());
    clickSectionButton(*chips[0].button);
    main.runUntilIdle();
    // Switching off the last chosen stack stores an empty set. That differs from having no entry,
    // which would mean the default and switch the first chip on again.
    EXPECT_EQ(control->stored.stacks("s1"), std::set<Stack>{});
    EXPECT_FALSE(section.spaceRows()[0]->chips()[0].button->isToggled());
    clickSectionButton(*section.spaceRows()[0]->chips()[0].button);
    main.runUntilIdle();
    // Back at the default, the entry is erased instead of being written out. For "s1" the steps
    // are no entry, then an empty set, then no entry.
    EXPECT_FALSE(control->stored.spaces.contains("s1"));
    EXPECT_TRUE(section.spaceRows()[0]->chips()[0].button->isToggled());

    // Narrow, the chips go to a line of their own under the label.
    SpaceStacksRow& row = *section.spaceRows()[0];
    EXPECT_EQ(row.chipLine().get_parent(), &row.labelLine());
    // The same line of chips changes parent, from the label's line to the row itself and back, so
    // the chips and their state are kept.
    row.settingsNarrowChanged(true);
    EXPECT_EQ(row.chipLine().get_parent(), &row);
    row.settingsNarrowChanged(false);
    EXPECT_EQ(row.chipLine().get_parent(), &row.labelLine());
}

TEST_F(SettingsSectionsTest, TheApplicationBecomingActiveReadsTheSettingsOnceMore) {
    const auto activity = std::make_shared<ApplicationActivity>(true);
    NotificationsSection section(settings, activity, true);
    main.runUntilIdle();
    EXPECT_EQ(control->reads, 1);
    // Changed while the page is already built, so it stays unnoticed until the next read; the
    // denied row at the end proves that the second read was used.
    control->access = NotificationAuthorization::denied();
    activity->set(false);
    main.runUntilIdle();
    // Going inactive changes the activity as well but must not read anything; the return to active
    // is what counts.
    EXPECT_EQ(control->reads, 1);
    activity->set(true);
    main.runUntilIdle();
    EXPECT_EQ(control->reads, 2);
    EXPECT_NE(section.deniedRow(), nullptr);
}

TEST_F(SettingsSectionsTest, AStackChipIsAToggleNamedForItsStackAndSpace) {
    expectInAccessibleProcess([] {
        ManualMainExecutor main;
        auto settings = SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
        // This model has no control to read from, so the notification settings are put in
        // directly; the chips take their state from them.
        settings->notifications().set(NotificationSettings{});
        bool held = true;
        {
            SpaceStacksRow row({"s1", "Work", Icon::mail}, settings);
            // Each chip's keyboard stop is the toggle a screen reader meets.
            auto* chip = GTK_ACCESSIBLE(row.chips()[0].stop->gobj());
            held = gtk_test_accessible_check_property(chip, GTK_ACCESSIBLE_PROPERTY_LABEL, "Must see in Work") == nullptr;
            // GTK 4.8's toggle for a widget of its own: a check box, which a screen reader says checked or not.
            held = held && gtk_test_accessible_has_role(chip, GTK_ACCESSIBLE_ROLE_CHECKBOX);
            // Must see notifies in a space without a choice of its own: the chip is checked.
            held = held && gtk_test_accessible_check_state(chip, GTK_ACCESSIBLE_STATE_CHECKED,
                                                           GTK_ACCESSIBLE_TRISTATE_TRUE) == nullptr;
            // The second chip is off by default, which shows that the checked state above belongs
            // to the first stack and is not given to every chip.
            auto* quiet = GTK_ACCESSIBLE(row.chips()[1].stop->gobj());
            held = held && gtk_test_accessible_check_state(quiet, GTK_ACCESSIBLE_STATE_CHECKED,
                                                           GTK_ACCESSIBLE_TRISTATE_FALSE) == nullptr;
        }
        main.runUntilNoWork();
        return held;
    });
}

}  // namespace
}  // namespace velmo
