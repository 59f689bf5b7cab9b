// The settings model the session builds for each run, and its canned states.
#include "ui/session/settings_fixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/assist/writing_notes_store.hpp"
#include "core/settingssync/settings_sync.hpp"
#include "core/settingssync/settings_sync_key.hpp"
#include "core/notifications/scripted_notification_presenter.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/notifications/mail_notifications.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/session/session_notification_control.hpp"
#include "ui/settings/cloud_settings_storage.hpp"
#include "ui/settings/defaults_settings_storage.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

// Finishes without suspending and yields an empty list, so the cloud storage below can be built
// with no account behind it.
asio::awaitable<std::vector<std::string>> fixtureNoAddresses() { co_return std::vector<std::string>{}; }

// A control that answers with settings of its own, to tell it apart from the others.
class MarkedNotificationControl final : public NotificationControlling {
public:
    // Clears showsContent so that a test can tell whose answer it got; this works as long as a
    // default-built NotificationSettings has that flag set.
    asio::awaitable<NotificationSettings> settings() override {
        NotificationSettings marked;
        marked.notifiesTodos = false;
        marked.showsContent = false;
        co_return marked;
    }
    // Drops what it is given, so settings() keeps giving the same marked answer however often
    // something is applied.
    asio::awaitable<void> apply(NotificationSettings) override { co_return; }
    asio::awaitable<NotificationAuthorization> authorization() override { co_return NotificationAuthorization::undetermined(); }
    asio::awaitable<bool> requestAuthorization() override { co_return false; }
    asio::awaitable<void> openSystemSettings() override { co_return; }
};

// GoogleTest builds a new fixture object for each test, so the executor and the defaults start out
// unused every time. Models made within one test share both, which lets a later model or storage
// see what an earlier one saved.
struct SettingsFixtureTest : ::testing::Test {
    // The body runs before the members are destroyed, so work still queued on the executor
    // finishes while the executor and the defaults exist.
    ~SettingsFixtureTest() override { main.runUntilNoWork(); }

    std::shared_ptr<SettingsModel> model(LaunchOptions options, std::shared_ptr<NotificationControlling> control = nullptr,
                                         std::shared_ptr<CloudSettingsStorage> cloud = nullptr) {
        return makeSettingsModel(options, nullptr, std::move(control), std::move(cloud),
                                 {.defaults = defaults, .main = main.executor()});
    }
    // Sets the canned state alone and leaves the other options at their defaults; a test that also
    // wants a density adds it to the result.
    static LaunchOptions fixture(SettingsFixture which) {
        LaunchOptions options;
        options.settingsFixture = which;
        return options;
    }

    ManualMainExecutor main;
    // Handed to every model and also read directly by the tests, so a DefaultsSettingsStorage
    // built over it sees exactly what a model wrote.
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
};

// Runs the same edit twice over one defaults object: with a cloud storage the signature must land
// in the storage beneath it, without one in the defaults.
TEST_F(SettingsFixtureTest, AnOrdinaryRunSavesThroughTheCloudStorageElseTheDefaults) {
    // Kept in a variable of its own so that the test can look behind the cloud storage.
    auto inner = std::make_shared<InMemorySettingsStorage>();
    auto cloud = std::make_shared<CloudSettingsStorage>(inner, CloudSettingsStorage::MirrorStorage::inMemory(), fixtureNoAddresses);
    // No queued work is run between this call and the checks, so they pass only if setSignature
    // has saved by the time it returns.
    model(LaunchOptions{}, nullptr, cloud)->setSignature("Ann", "ann@example.com");
    EXPECT_EQ(inner->loadSynced().signatures.at("ann@example.com"), "Ann");
    // Has to come before the second model, which writes this very key.
    EXPECT_FALSE(defaults->value(std::string(DefaultsSettingsStorage::syncedKey)).has_value());

    model(LaunchOptions{})->setSignature("Bob", "bob@example.com");
    EXPECT_EQ(DefaultsSettingsStorage(defaults).loadSynced().signatures.at("bob@example.com"), "Bob");
}

TEST_F(SettingsFixtureTest, AForcedDensityStartsFromTheStoredSettingsAndWritesNothingBack) {
    // The defaults are filled before the model is built, because the model is expected to hold the
    // stored values from its first moment.
    DefaultsSettingsStorage stored(defaults);
    DeviceSettings device;
    // The value to follow through the test: the model must start with false, is then set to true,
    // and the stored value must still be false.
    device.playsSounds = false;
    stored.saveDevice(device);
    stored.saveSynced({.signatures = {{"ann@example.com", "Ann"}}});
    // A copy taken before the model exists, to compare with after the edits. The dereference
    // relies on saveSynced having just set the key.
    const nlohmann::json before = *defaults->value(std::string(DefaultsSettingsStorage::syncedKey));

    LaunchOptions options;
    options.density = Layout::RowDensity::compact;
    const auto made = model(options);
    EXPECT_EQ(made->device().get().rowDensity, Layout::RowDensity::compact);
    EXPECT_FALSE(made->device().get().playsSounds);
    EXPECT_EQ(made->synced().get().signatures.at("ann@example.com"), "Ann");

    // From here on the model and the defaults must part ways: in memory the signature goes from
    // Ann to Changed, while the stored JSON still equals the copy taken earlier.
    made->setSignature("Changed", "ann@example.com");
    made->setPlaysSounds(true);
    EXPECT_EQ(made->synced().get().signatures.at("ann@example.com"), "Changed");
    EXPECT_EQ(*defaults->value(std::string(DefaultsSettingsStorage::syncedKey)), before);
    EXPECT_FALSE(stored.loadDevice().playsSounds);
    // The forced compact density must not be stored either; the saved device settings never had
    // their density set, so the default one is expected back.
    EXPECT_EQ(stored.loadDevice().rowDensity, DeviceSettings{}.rowDensity);
}

TEST_F(SettingsFixtureTest, TheCannedStatesStartAsTheyPromiseAndKeepOffTheDefaults) {
    // This signature is the witness for the whole test: it must not show up in the fresh state,
    // and must be all the defaults hold at the end.
    DefaultsSettingsStorage(defaults).saveSynced({.signatures = {{"stored@example.com", "Stored"}}});

    const auto fresh = model(fixture(SettingsFixture::fresh));
    EXPECT_EQ(fresh->device().get(), DeviceSettings{});
    EXPECT_EQ(fresh->synced().get(), SyncedSettings{});
    fresh->setSignature("Ann", "ann@example.com");
    // One and not two: the edit is added to an empty state, and the signature stored in the
    // defaults is not merged in.
    EXPECT_EQ(fresh->synced().get().signatures.size(), 1u);
    EXPECT_EQ(fresh->failure().get(), std::nullopt);

    const auto filled = model(fixture(SettingsFixture::filled));
    EXPECT_EQ(filled->device().get().imageSenders.size(), 3u);
    EXPECT_EQ(filled->synced().get().signatures.size(), 4u);
    std::vector<std::string> names;
    for (const auto& [address, name] : filled->synced().get().accountNames) names.push_back(name);
    // Sorted so that the check depends neither on the order of the container nor on which address
    // carries which name.
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Private", "Studio"}));
    EXPECT_FALSE(filled->synced().get().asksForReadReceipts);

    const auto failing = model(fixture(SettingsFixture::failing));
    // Both edits meet a storage that does not take them. The model must report the failed save and
    // show the values from before the edits: no signature at all, and sounds still on.
    failing->setSignature("Ann", "ann@example.com");
    failing->setPlaysSounds(false);
    EXPECT_EQ(failing->failure().get(), SettingsModel::Failure::save);
    EXPECT_EQ(failing->synced().get(), SyncedSettings{});
    EXPECT_TRUE(failing->device().get().playsSounds);

    // A forced density combines with a canned state: the fresh settings are used, with only the
    // density replaced.
    LaunchOptions dense = fixture(SettingsFixture::fresh);
    dense.density = Layout::RowDensity::compact;
    EXPECT_EQ(model(dense)->device().get().rowDensity, Layout::RowDensity::compact);

    EXPECT_EQ(DefaultsSettingsStorage(defaults).loadSynced().signatures,
              (std::map<std::string, std::string>{{"stored@example.com", "Stored"}}));
}

// The ids checked here matter beyond this test: the one that starts a filled session waits for the
// note of space-1 and inserts rows named account-1 and account-2.
TEST_F(SettingsFixtureTest, TheFilledSamplesHoldThreeNotesAtTheirLevels) {
    const auto& notes = SettingsFixtureSamples::notes();
    // Fatal on purpose of the lines that follow, which index the list up to 2.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].level, WritingNoteLevel::account("account-1"));
    EXPECT_EQ(notes[1].level, WritingNoteLevel::account("account-2"));
    EXPECT_EQ(notes[2].level, WritingNoteLevel::space("space-1"));
    EXPECT_EQ(notes[1].note.tags, (std::vector<std::string>{"client", "studio"}));
    EXPECT_EQ(notes[2].note.tone, WritingTone::formal);
    // The samples carry no time of change, and the later comparison with the stored notes leaves
    // this field out.
    for (const auto& sample : notes) EXPECT_EQ(sample.note.updatedAt, std::nullopt);
    EXPECT_EQ(SettingsFixtureSamples::accountBriefs().size(), 2u);
    EXPECT_EQ(notes[0].note.brief, SettingsFixtureSamples::accountBriefs().at("account-1"));
}

// Three states must pass on the control they are given, recognised by its marked answer; the
// fourth must do without it.
TEST_F(SettingsFixtureTest, TheSessionsControlServesEveryStateButTheDesktopOffOne) {
    const auto given = std::make_shared<MarkedNotificationControl>();
    for (const SettingsFixture which : {SettingsFixture::fresh, SettingsFixture::filled, SettingsFixture::failing}) {
        const auto made = model(fixture(which), given);
        // The refresh is a coroutine and does nothing until the executor runs it; once it has
        // finished, the control's answer is in notifications().
        main.run(made->refreshNotifications());
        // Stops the test before the next line dereferences an empty optional.
        ASSERT_TRUE(made->notifications().get().has_value());
        EXPECT_FALSE(made->notifications().get()->showsContent) << rawValue(which);
    }
    // Without the notifications' engine the desktop-off state has no control at all.
    EXPECT_FALSE(model(fixture(SettingsFixture::systemOff), given)->hasNotificationControl());
    // An ordinary run that is given no control has none either.
    EXPECT_FALSE(model(LaunchOptions{})->hasNotificationControl());
}

// The desktop-off state over a practice run's own notifications.
struct SystemOffSettingsTest : AppSessionTest {
    // The session gets this same object through makePresenter, so the test can read afterwards
    // which calls reached it.
    std::shared_ptr<ScriptedNotificationPresenter> presenter = std::make_shared<ScriptedNotificationPresenter>();
    int desktopSettingsOpened = 0;
    std::shared_ptr<AppSession> session;

    // Stops the notifications by running their coroutine to its end on the executor, and only then
    // lets the session go. Either pointer can be null when start() was not reached or did not
    // complete.
    ~SystemOffSettingsTest() override {
        if (session) {
            if (const auto& shown = session->notifications.get()) main.run(shown->stop());
        }
        // The session goes while the presenter and the counter still exist, since its two desktop
        // handlers reach them through this object.
        session.reset();
    }

    void start(SettingsFixture which) {
        AppSession::Environment given = environment(noStack());
        // Ignores both arguments and hands out the shared presenter each time, so its record of
        // calls covers the whole session.
        given.notificationDesktop.makePresenter = [this](std::shared_ptr<UserDefaults>, AppSession::NotificationDesktop::Respond) {
            return std::static_pointer_cast<NotificationPresenting>(presenter);
        };
        // Counts the request and reports success, so no real settings window opens and the test
        // can tell whether the session got this far.
        given.notificationDesktop.openSettings = [this] {
            ++desktopSettingsOpened;
            return true;
        };
        LaunchOptions options;
        options.scenario = InboxScenario::small;
        options.keepsOffUserData = true;
        options.settingsFixture = which;
        session = make(options, std::move(given));
        ASSERT_NE(session->notifications.get(), nullptr);
    }
};

// Unlike the bare model above, which has no control in this state, a session with a notifications
// engine does have one: it answers denied, yet passes edits of the settings on.
TEST_F(SystemOffSettingsTest, TheDesktopRefusesAtOnceWhileTheSettingsStillReachTheEngine) {
    start(SettingsFixture::systemOff);
    const auto& settings = session->settings();
    ASSERT_TRUE(settings->hasNotificationControl());
    main.run(settings->refreshNotifications());
    EXPECT_EQ(settings->notificationAccess().get(), NotificationAuthorization::denied());
    EXPECT_TRUE(settings->notificationsDenied());

    main.run(settings->updateNotifications([](NotificationSettings& changed) { changed.notifiesTodos = false; }));
    // Read from the session's control and not from the model, which shows that the edit arrived
    // there and did not stay in the model.
    EXPECT_FALSE(main.run(session->notificationControl()->settings()).notifiesTodos);

    // Flipping the current value makes the next call a real change whichever way the setting
    // stands.
    const bool wasEnabled = main.run(session->notificationControl()->settings()).isEnabled;
    main.run(settings->setNotificationsEnabled(!wasEnabled));
    main.run(settings->openNotificationSettings());
    // Lets everything the calls above have queued finish, so that a late request would be recorded
    // before the checks look for it.
    main.runUntilIdle();
    EXPECT_EQ(desktopSettingsOpened, 0);
    // Only a request for authorization is ruled out; other calls to the presenter may well be in
    // the list.
    for (const ScriptedNotificationPresenter::Call& call : presenter->calls()) {
        EXPECT_FALSE(std::holds_alternative<ScriptedNotificationPresenter::AuthorizationRequested>(call));
    }
}

TEST_F(SystemOffSettingsTest, TheFilledStateStoresItsThreeNotesOnceTheirAccountsExist) {
    start(SettingsFixture::filled);
    const auto notes = session->writingNotesStore();
    ASSERT_NE(notes, nullptr);
    // The notes are stored after start() has returned, so the test polls for up to ten seconds.
    // The space's note comes first because it needs no row added by the test.
    ASSERT_TRUE(main.runUntil([&] { return main.run(notes->note(WritingNoteLevel::space("space-1"))).has_value(); },
                              std::chrono::seconds(10)));
    // An account's note waits for its account's row, as when the mailbox is seeded after the start.
    auto addAccounts = [](Connection& db) {
        for (const char* id : {"account-1", "account-2"}) {
            db.execute("INSERT OR IGNORE INTO account (id, email, sync_state) VALUES (:id, :email, 'idle')",
                       {{":id", std::string(id)}, {":email", std::string(id) + "@example.com"}});
        }
    };
    Store practice = *session->store();
    // Runs on the worker threads while this thread waits, so the write has finished before the
    // test looks for the account notes.
    blockOn(AsyncRuntime::shared().workers(), practice.write(addAccounts));
    // Waits for account-2 alone; the loop below then requires all three, so the note of account-1
    // must be stored by then too.
    ASSERT_TRUE(main.runUntil([&] { return main.run(notes->note(WritingNoteLevel::account("account-2"))).has_value(); },
                              std::chrono::seconds(10)));
    for (const auto& sample : SettingsFixtureSamples::notes()) {
        const auto stored = main.run(notes->note(sample.level));
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->brief, sample.note.brief);
        EXPECT_EQ(stored->tags, sample.note.tags);
        EXPECT_EQ(stored->tone, sample.note.tone);
    }
}

// The session's own settings sync over the accounts' store and the standard defaults.
struct SessionSettingsCloudTest : AppSessionTest {};

// Two sessions in blocks of their own, the first gone before the second is made: one gets its
// folder while running, the other finds it at the start.
TEST_F(SessionSettingsCloudTest, WithoutAFolderTheModelKeepsTheDefaultsAndWithOneItSavesThroughTheTarget) {
    {
        AppSession::Environment given = environment(noStack());
        // Taken before the environment is moved into make(), because the test goes on reading and
        // writing the same defaults.
        const auto defaults = given.defaults;
        const auto session = make(LaunchOptions{}, std::move(given));
        EXPECT_EQ(session->settingsCloud().sync, nullptr);
        // The target waits for a folder chosen later; till then the settings are the defaults'.
        EXPECT_NE(session->settingsCloud().settings, nullptr);
        session->settings()->setSignature("Ann", "ann0@example.com");
        EXPECT_EQ(DefaultsSettingsStorage(defaults).loadSynced().signatures.at("ann0@example.com"), "Ann");

        // A folder chosen in the running session is synced at once.
        TemporaryDirectory folder;
        defaults->setValue("settings.syncFolder", folder.path().string());
        // The folder is written to the defaults first and this call then takes it up: sync, null
        // until now, must exist afterwards.
        session->followSyncFolder();
        const auto& sync = session->settingsCloud().sync;
        ASSERT_NE(sync, nullptr);
        blockOn(AsyncRuntime::shared().workers(), sync->syncNow());
        // The signature was set before there was a folder, so finding its document shows that
        // earlier settings are carried over too. The document is a directory named by a key built
        // from the address.
        EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "velmo-cloud" / "v1" / "kv" /
                                                  SettingsSyncKey::key("address." + SettingsSyncKey::entryKey("ann0@example.com"))));
    }
    {
        // Declared before the session and so destroyed after it, which keeps the folder in place
        // for as long as the session may write there.
        TemporaryDirectory folder;
        AppSession::Environment given = environment(realStack(1, kSessionClientID));
        // Set before the session is made, so this one has its sync from the start without a call
        // to followSyncFolder().
        given.defaults->setValue("settings.syncFolder", folder.path().string());
        const auto defaults = given.defaults;
        const auto session = make(LaunchOptions{}, std::move(given));
        const SettingsCloud& cloud = session->settingsCloud();
        ASSERT_NE(cloud.sync, nullptr);
        ASSERT_NE(cloud.store, nullptr);
        ASSERT_NE(cloud.settings, nullptr);
        session->settings()->setSignature("Ann", "ann0@example.com");
        // One edit must be found in both places, the cloud's settings and the plain defaults.
        EXPECT_EQ(cloud.settings->loadSynced().signatures.at("ann0@example.com"), "Ann");
        EXPECT_EQ(DefaultsSettingsStorage(defaults).loadSynced().signatures.at("ann0@example.com"), "Ann");
        // The started engine carries the signature into the folder under the account's document.
        const std::filesystem::path document = folder.path() / "velmo-cloud" / "v1" / "kv" /
                                               SettingsSyncKey::key("address." + SettingsSyncKey::entryKey("ann0@example.com"));
        // Waits for a whole round, so the check does not hang on when the engine would have synced
        // by itself.
        blockOn(AsyncRuntime::shared().workers(), cloud.sync->syncNow());
        EXPECT_TRUE(std::filesystem::is_directory(document)) << document;
    }
}

}  // namespace
}  // namespace velmo
