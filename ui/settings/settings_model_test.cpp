/*
 * Drives the settings model by hand: a manual main executor runs its coroutines and a virtual
 * clock releases its waits, so nothing asynchronous moves until a test pumps it. A typical test
 * connects the collaborators, feeds a snapshot of accounts and spaces through update, runs the
 * executor until idle, then compares the model's observable fields with what the fakes recorded.
 * After the clock is advanced the executor must run again, or the woken work has not happened yet.
 * Expectations placed before such a run therefore pin down what the model does synchronously.
 */
#include "ui/settings/settings_model.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "core/assist/in_memory_workspace_memory.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/accounts/scripted_account_manager.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/notification_controlling.hpp"
#include "ui/sources/space_rules_providing.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using Section = SettingsModel::Section;
using SettingsTray = SettingsModel::Tray;
using Failure = SettingsModel::Failure;

const AccountSummary kAnn{.id = "1", .email = "Ann@Example.com"};
const AccountSummary kBob{.id = "2", .email = "bob@example.com"};

SpaceSummary listedSpace(std::string id, std::string name = "Space") { return {.id = std::move(id), .name = std::move(name)}; }

// The in-memory storage with a stream of changes from elsewhere that the test feeds.
class StreamingStorage final : public SettingsStorage {
public:
    DeviceSettings loadDevice() override { return inner.loadDevice(); }
    void saveDevice(const DeviceSettings& settings) override { inner.saveDevice(settings); }
    SyncedSettings loadSynced() override { return inner.loadSynced(); }
    void saveSynced(const SyncedSettings& settings) override { inner.saveSynced(settings); }
    // The reading end is moved out, so it can be taken a single time; the counter lets a test
    // prove that the model does not ask twice.
    AsyncStream<SyncedSettings> syncedChanges() override {
        ++streamsTaken;
        return std::move(stream.first);
    }

    InMemorySettingsStorage inner;
    // The first half is what the model consumes; the second stays here for the test to yield
    // values into and to finish.
    std::pair<AsyncStream<SyncedSettings>, AsyncStream<SyncedSettings>::Continuation> stream =
        AsyncStream<SyncedSettings>::make();
    int streamsTaken = 0;
};

// Rules by space id; an id it does not know could not be read.
class ListedRules final : public SpaceRulesProviding {
public:
    asio::awaitable<std::optional<std::vector<SpaceRuleSummary>>> rules(std::string spaceID) override {
        // Noted before the lookup, so an id that cannot be read still shows up, and the order of
        // reading can be compared.
        asked.push_back(spaceID);
        const auto found = stored.find(spaceID);
        // Nothing at all means the read failed, while a known id with an empty list means a space
        // without rules.
        if (found == stored.end()) co_return std::nullopt;
        co_return found->second;
    }

    std::map<std::string, std::vector<SpaceRuleSummary>> stored;
    std::vector<std::string> asked;
};

// The in-memory memory whose reads can wait at a gate.
class GatedMemory final : public WorkspaceMemoryStore {
public:
    asio::awaitable<std::optional<AssistNote>> memory(std::string accountID) override {
        // Called afresh for each read, so two reads wait on two separate sleeps; an empty gate
        // lets the read through at once. Saves and deletions do not wait here.
        if (gate) co_await gate();
        co_return co_await inner.memory(std::move(accountID));
    }
    asio::awaitable<void> saveMemory(std::string text, std::string accountID) override {
        co_await inner.saveMemory(std::move(text), std::move(accountID));
    }
    asio::awaitable<void> deleteMemory(std::string accountID) override {
        // Recorded before the id is moved into the inner store.
        deleted.push_back(accountID);
        co_await inner.deleteMemory(std::move(accountID));
    }

    InMemoryWorkspaceMemory inner;
    std::function<asio::awaitable<void>()> gate{};
    std::vector<std::string> deleted;
};

class FixedNotifications final : public NotificationControlling {
public:
    asio::awaitable<NotificationSettings> settings() override { co_return current; }
    asio::awaitable<void> apply(NotificationSettings settings) override {
        current = std::move(settings);
        co_return;
    }
    asio::awaitable<NotificationAuthorization> authorization() override { co_return NotificationAuthorization::denied(); }
    asio::awaitable<bool> requestAuthorization() override { co_return false; }
    asio::awaitable<void> openSystemSettings() override { co_return; }

    NotificationSettings current{.isEnabled = false};
};

// The order of the members is a dependency: the clock needs the executor's context, and the model,
// declared last, is built from the storage, the control, the executor and the clock above it.
// Being last it also lets go of its model first. The manager and the notes are not passed at
// construction; a test hands them over through connect.
struct SettingsModelTest : ::testing::Test {
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<StreamingStorage> storage = std::make_shared<StreamingStorage>();
    std::shared_ptr<ScriptedAccountManager> manager = std::make_shared<ScriptedAccountManager>();
    std::shared_ptr<GatedMemory> notes = std::make_shared<GatedMemory>();
    std::shared_ptr<FixedNotifications> control = std::make_shared<FixedNotifications>();
    std::vector<std::string> spoken;
    // The 400 ms quiet time before a note is saved runs on the virtual clock, so running the
    // executor alone never gets past it, while the tests' advance of 1 s does.
    std::shared_ptr<SettingsModel> settings = SettingsModel::make({.storage = storage,
                                                                   .notificationControl = control,
                                                                   .memorySaveDelay = 400ms,
                                                                   .main = main.executor(),
                                                                   .sleep = clock.sleep()});

    SettingsModelTest() {
        settings->setAnnounce([this](std::string text) { spoken.push_back(std::move(text)); });
    }
    // A destructor's body runs before the members are destroyed, so coroutines still queued here
    // can use the fixture they captured.
    ~SettingsModelTest() override { main.runUntilNoWork(); }

    // Counts the change notices of one field.
    template <class Field>
    std::pair<std::shared_ptr<int>, Subscription> counting(Field& field) {
        // Shared between the callback and the test, because a plain local would be gone once this
        // function returns. Subscribing does not itself count, so a test starts from 0.
        auto told = std::make_shared<int>(0);
        return {told, field.subscribe([told] { ++*told; })};
    }
};

TEST_F(SettingsModelTest, AValueFedTwiceNotifiesNobody) {
    settings->connect(manager, nullptr, nullptr);
    auto [accountsTold, a] = counting(settings->accounts());
    auto [spacesTold, s] = counting(settings->spaces());
    auto [syncedTold, y] = counting(settings->synced());
    // The first call turns empty lists into lists of one and is told once; the second brings equal
    // values, so both counts stay at 1.
    settings->update({kAnn}, {listedSpace("s1")});
    settings->update({kAnn}, {listedSpace("s1")});
    EXPECT_EQ(*accountsTold, 1);
    EXPECT_EQ(*spacesTold, 1);

    settings->startSyncing();
    settings->startSyncing();
    EXPECT_EQ(storage->streamsTaken, 1);
    const SyncedSettings elsewhere{.accountNames = {{"ann@example.com", "Home"}}};
    // Both values are queued before the executor runs. The first changes the empty settings, the
    // second equals what is already there, which leaves the count at 1.
    storage->stream.second.yield(elsewhere);
    storage->stream.second.yield(elsewhere);
    main.runUntilIdle();
    EXPECT_EQ(settings->synced().get(), elsewhere);
    EXPECT_EQ(*syncedTold, 1);
    // The stream's end ends the task; the model goes on.
    storage->stream.second.finish();
    main.runUntilIdle();
    EXPECT_EQ(settings->displayName(kAnn), "Home");
}

TEST_F(SettingsModelTest, RulesAreReadAgainOnlyWhenTheSpaceIDsChange) {
    const auto rules = std::make_shared<ListedRules>();
    // Three outcomes in one setup: "s1" has a rule, "s2" is known to have none, and "broken" is
    // not stored, so reading it fails.
    rules->stored = {{"s1", {{.kind = SpaceRuleKind::sender, .value = "ann@example.com"}}}, {"s2", {}}};
    settings->connect(manager, rules, nullptr);
    settings->update({}, {listedSpace("s1"), listedSpace("s2"), listedSpace("broken")});
    main.runUntilIdle();
    EXPECT_EQ(rules->asked, (std::vector<std::string>{"s1", "s2", "broken"}));
    // A space whose rules could not be read has no entry, never an empty list.
    EXPECT_EQ(settings->spaceRules().get(), (std::map<std::string, std::vector<SpaceRuleSummary>>{
                                                {"s1", rules->stored["s1"]}, {"s2", {}}}));

    auto [rulesTold, r] = counting(settings->spaceRules());
    // Emptied so that the next expectations see the reads of the later snapshots alone.
    rules->asked.clear();
    // Same ids in the same order with a new name: the space list takes the name, but no rules are
    // asked for, not even for the one that failed before.
    settings->update({}, {listedSpace("s1", "Renamed"), listedSpace("s2"), listedSpace("broken")});
    main.runUntilIdle();
    EXPECT_TRUE(rules->asked.empty());
    EXPECT_EQ(settings->spaces()->front().name, "Renamed");

    rules->stored["s2"] = {{.kind = SpaceRuleKind::domain, .value = "example.com"}};
    // The ids now differ by a dropped space and a swapped order, and the reads follow the order of
    // the new snapshot.
    settings->update({}, {listedSpace("s2"), listedSpace("s1")});
    main.runUntilIdle();
    EXPECT_EQ(rules->asked, (std::vector<std::string>{"s2", "s1"}));
    // The count spans both snapshots: the rename adds nothing, and the reload of two spaces
    // arrives as a single change instead of one per space.
    EXPECT_EQ(*rulesTold, 1) << "one assignment per reload";

    // Without a provider the rules stay until the ids change, then empty.
    settings->connect(manager, nullptr, nullptr);
    EXPECT_EQ(settings->spaceRules()->size(), 2u);
    settings->update({}, {listedSpace("s1")});
    // Checked without running the executor, so with no provider the emptying has to happen inside
    // update itself.
    EXPECT_TRUE(settings->spaceRules()->empty());
}

TEST_F(SettingsModelTest, TheWindowKeepsOrClearsItsTrayAndFailureByTheRules) {
    settings->connect(manager, nullptr, nullptr);
    settings->update({kAnn, kBob}, {});
    settings->open(Section::privacy);
    EXPECT_TRUE(settings->isOpen().get());
    settings->toggleTray(SettingsTray::removeAccount("2"));
    settings->failure().set(Failure::save);

    // Opening an open window changes only the section.
    settings->open(Section::signature);
    EXPECT_EQ(settings->section().get(), Section::signature);
    EXPECT_EQ(settings->tray().get(), SettingsTray::removeAccount("2"));
    EXPECT_EQ(settings->failure().get(), Failure::save);
    // Choosing the section already shown is no change, so the failure survives; moving to another
    // one drops both the tray and the failure.
    settings->select(Section::signature);
    EXPECT_EQ(settings->failure().get(), Failure::save);
    settings->select(Section::accounts);
    EXPECT_EQ(settings->tray().get(), std::nullopt);
    EXPECT_EQ(settings->failure().get(), std::nullopt);

    // Stepping stops at the ends and does not wrap: back from accounts stays on accounts, forward
    // from view stays on view, and back from view gives appearance.
    settings->moveSection(false);
    EXPECT_EQ(settings->section().get(), Section::accounts);
    settings->select(Section::view);
    settings->moveSection(true);
    EXPECT_EQ(settings->section().get(), Section::view);
    settings->moveSection(false);
    EXPECT_EQ(settings->section().get(), Section::appearance);

    // Toggling: the same tray closes, another replaces it.
    settings->toggleTray(SettingsTray::label("Label_7"));
    settings->toggleTray(SettingsTray::removeAccount("1"));
    EXPECT_EQ(settings->tray().get(), SettingsTray::removeAccount("1"));
    settings->toggleTray(SettingsTray::removeAccount("1"));
    EXPECT_EQ(settings->tray().get(), std::nullopt);
    settings->toggleTray(SettingsTray::label("Label_7"));
    // Confirming acts on a removal tray; with a label tray open the manager is not asked and the
    // tray stays.
    main.run(settings->confirmTray());
    EXPECT_TRUE(manager->removals.empty());
    EXPECT_EQ(settings->tray().get(), SettingsTray::label("Label_7"));

    // A snapshot without the remove tray's account closes it; one with it keeps it.
    settings->toggleTray(SettingsTray::removeAccount("2"));
    settings->update({kAnn, kBob}, {});
    EXPECT_EQ(settings->tray().get(), SettingsTray::removeAccount("2"));
    // Bob, whose id the tray names, is missing from this snapshot, so there is nobody left to
    // remove.
    settings->update({kAnn}, {});
    EXPECT_EQ(settings->tray().get(), std::nullopt);
    // A label tray is no account's.
    settings->toggleTray(SettingsTray::label("Label_7"));
    settings->update({}, {});
    EXPECT_EQ(settings->tray().get(), SettingsTray::label("Label_7"));
}

TEST_F(SettingsModelTest, ClosingKeepsOnlyRunningImportsAndSavesPendingNotesAtOnce) {
    settings->connect(manager, nullptr, notes);
    settings->update({kAnn, kBob}, {});
    settings->open();
    // Lets the reads started by opening finish first, so that the text set below is not typed
    // during a read.
    main.runUntilIdle();
    // One import of each state, set directly, so that closing has something to keep and something
    // to drop.
    settings->signatureImports().set({{"1", SettingsModel::SignatureImport::running},
                                      {"2", SettingsModel::SignatureImport::failed},
                                      {"3", SettingsModel::SignatureImport::nothingFound}});
    settings->toggleTray(SettingsTray::removeAccount("1"));
    settings->setMemory("Sign as Ann.", "1");
    // The clock has not moved since the note was typed, so the save seen below can come only from
    // closing, not from the 400 ms delay.
    settings->close();
    main.runUntilIdle();
    EXPECT_FALSE(settings->isOpen().get());
    EXPECT_EQ(settings->tray().get(), std::nullopt);
    EXPECT_EQ(settings->signatureImports().get(),
              (std::map<std::string, SettingsModel::SignatureImport>{{"1", SettingsModel::SignatureImport::running}}));
    // Saved before the quiet time ran out, and only once.
    EXPECT_EQ(notes->inner.texts(), (std::map<std::string, std::string>{{"1", "Sign as Ann."}}));
    // Written straight to the store behind the model's back: a delayed save still pending after
    // closing would put "Sign as Ann." back when the clock passes 400 ms.
    main.run(notes->inner.saveMemory("changed elsewhere", "1"));
    clock.advance(1s);
    main.runUntilIdle();
    EXPECT_EQ(notes->inner.texts().at("1"), "changed elsewhere");
    // The notification state is read at opening.
    EXPECT_EQ(settings->notifications().get(), control->current);
    EXPECT_EQ(settings->notificationAccess().get(), NotificationAuthorization::denied());
}

TEST_F(SettingsModelTest, ARemovalForgetsTheAccountOnlyWhenTheManagerRemovedIt) {
    settings->connect(manager, nullptr, notes);
    main.run(notes->inner.saveMemory("Formal.", "1"));
    settings->update({kAnn, kBob}, {});
    settings->open();
    main.runUntilIdle();
    settings->aliases().set({{"1", {"ann@work.example"}}});
    const SyncedSettings synced{.signatures = {{"ann@example.com", "Ann"}, {"ann@work.example", "Ann at work"}},
                                .accountNames = {{"ann@example.com", "Home"}}};
    // Storage and model start from the same value, so both can be checked for the clean-up at the
    // end.
    storage->saveSynced(synced);
    settings->synced().set(synced);

    // The tray closes and the account is busy before the manager is asked; the busy tray stays.
    manager->gate = [sleep = clock.sleep()] { return sleep(1s); };
    manager->error = std::make_exception_ptr(std::runtime_error("keyring locked"));
    settings->toggleTray(SettingsTray::removeAccount("1"));
    // Spawned instead of run to its end, because it stays suspended until the clock moves.
    Task::spawn(main.executor(), [this]() -> asio::awaitable<void> { co_await settings->confirmTray(); });
    main.runUntilIdle();
    EXPECT_EQ(settings->tray().get(), std::nullopt);
    EXPECT_EQ(settings->busyAccount().get(), "1");
    EXPECT_EQ(manager->removals, std::vector<std::string>{"1"});
    // With account "1" still busy, confirming for "2" returns without reaching the manager.
    settings->toggleTray(SettingsTray::removeAccount("2"));
    main.run(settings->confirmTray());
    EXPECT_EQ(settings->tray().get(), SettingsTray::removeAccount("2"));
    EXPECT_EQ(manager->removals, std::vector<std::string>{"1"});

    // Two failures in a row are announced once and change nothing else.
    clock.advance(1s);
    main.runUntilIdle();
    manager->gate = nullptr;
    main.run(settings->removeAccount("1"));
    // One entry for two failures: a failure that is already showing is not spoken again.
    EXPECT_EQ(spoken, std::vector<std::string>{"Couldn’t remove the account. Try again."});
    EXPECT_EQ(settings->failure().get(), Failure::removeAccount);
    EXPECT_EQ(settings->busyAccount().get(), std::nullopt);
    EXPECT_EQ(settings->accounts()->size(), 2u);
    EXPECT_EQ(settings->memory().get().at("1"), "Formal.");
    EXPECT_EQ(settings->aliases()->at("1"), std::vector<std::string>{"ann@work.example"});

    // A null exception pointer lets the manager succeed.
    manager->error = nullptr;
    main.run(settings->removeAccount("1"));
    EXPECT_EQ(spoken.back(), "Removed Ann@Example.com.");
    EXPECT_EQ(settings->failure().get(), std::nullopt);
    EXPECT_EQ(settings->busyAccount().get(), std::nullopt);
    // No new snapshot was fed, so the model takes the account off its list itself.
    EXPECT_EQ(settings->accounts().get(), std::vector<AccountSummary>{kBob});
    EXPECT_FALSE(settings->memory()->contains("1"));
    EXPECT_FALSE(settings->aliases()->contains("1"));
    EXPECT_EQ(notes->deleted, std::vector<std::string>{"1"});
    // Its signatures, its alias's signature and its name leave the synced settings.
    EXPECT_EQ(settings->synced().get(), SyncedSettings{});
    EXPECT_EQ(storage->loadSynced(), SyncedSettings{});

    // An unknown account or no manager: nothing is asked, nothing shown.
    main.run(settings->removeAccount("9"));
    settings->connect(nullptr, nullptr, nullptr);
    main.run(settings->removeAccount("2"));
    // Three requests for "1": the gated failure, the failure without a gate and the success.
    // Neither "9" nor "2" got through.
    EXPECT_EQ(manager->removals, (std::vector<std::string>{"1", "1", "1"}));
}

TEST_F(SettingsModelTest, AMemoryReadKeepsWhatTheUserTypedMeanwhile) {
    main.run(notes->inner.saveMemory("stored", "1"));
    main.run(notes->inner.saveMemory("stored too", "2"));
    notes->gate = [sleep = clock.sleep()] { return sleep(1s); };
    settings->update({kAnn, kBob}, {});
    settings->connect(manager, nullptr, notes);
    settings->open();
    // Gets the reads as far as the gate, so the typing below falls in the middle of them.
    main.runUntilIdle();
    settings->setMemory("typed", "1");
    // The gate sleeps anew for each read, so accounts read one after the other need a second each.
    // The executor runs between the steps because a second sleep can begin only after the first
    // read has resumed.
    clock.advance(1s);
    main.runUntilIdle();
    clock.advance(1s);
    main.runUntilIdle();
    EXPECT_EQ(settings->memory("1"), "typed");
    EXPECT_EQ(settings->memory("2"), "stored too");

    // Another store empties the texts and, with the window open, reads them from it.
    const auto other = std::make_shared<GatedMemory>();
    main.run(other->inner.saveMemory("other", "2"));
    settings->connect(manager, nullptr, other);
    // Looked at before the executor runs: the old texts are gone as soon as connect returns, so no
    // note of the former store shows while the new one is read.
    EXPECT_TRUE(settings->memory()->empty());
    main.runUntilIdle();
    EXPECT_EQ(settings->memory("2"), "other");
    // A missing note gives an entry with empty text, whereas a failed read gives no entry, so the
    // two can be told apart.
    EXPECT_EQ(settings->memory()->at("1"), "") << "the new store has no note for the account";
}

TEST_F(SettingsModelTest, AFailedMemoryReadShowsNoTextAndHoldsTheAccountsSaves) {
    main.run(notes->inner.saveMemory("stored", "1"));
    notes->inner.setFails(true);
    settings->update({kAnn}, {});
    settings->connect(manager, nullptr, notes);
    settings->open();
    main.runUntilIdle();
    EXPECT_FALSE(settings->memory()->contains("1"));
    EXPECT_EQ(settings->failure().get(), Failure::memoryRead);
    EXPECT_EQ(spoken, std::vector<std::string>{"Couldn’t read the note. Try again."});

    // What is typed over the gap is not saved over the stored note.
    notes->inner.setFails(false);
    settings->setMemory("typed", "1");
    // Well past the 400 ms delay, so a save would have happened by now if the failed read did not
    // hold it back.
    clock.advance(1s);
    main.runUntilIdle();
    EXPECT_EQ(notes->inner.texts().at("1"), "stored");

    // A read that succeeds clears the notice and lets the saves through.
    settings->close();
    main.runUntilIdle();
    // Opening again is what repeats the read. It succeeds this time, yet "typed" is kept over the
    // stored text.
    settings->open();
    main.runUntilIdle();
    EXPECT_EQ(settings->failure().get(), std::nullopt);
    EXPECT_EQ(settings->memory("1"), "typed");
    // Writes without waiting for the clock, and shows that the account's saves are no longer held.
    main.run(settings->saveMemoryNow("1"));
    EXPECT_EQ(notes->inner.texts().at("1"), "typed");
}

TEST_F(SettingsModelTest, ASignInMarksItsAccountBusyAndNotesHowItEnded) {
    settings->connect(manager, nullptr, nullptr);
    manager->gate = [sleep = clock.sleep()] { return sleep(1s); };
    Task::spawn(main.executor(), [this]() -> asio::awaitable<void> { co_await settings->reauthorize("1"); });
    main.runUntilIdle();
    EXPECT_EQ(settings->busyAccount().get(), "1");
    // No second sign-in while one runs.
    Task::spawn(main.executor(), [this]() -> asio::awaitable<void> { co_await settings->reauthorize("2"); });
    main.runUntilIdle();
    // Set while the first sign-in waits at the gate; the manager looks at it afterwards, so that
    // sign-in is the one that fails.
    manager->error = std::make_exception_ptr(std::runtime_error("refused"));
    clock.advance(1s);
    main.runUntilIdle();
    // The attempt for "2" was dropped, not queued: it does not run even after the first has ended.
    EXPECT_EQ(manager->signIns, std::vector<std::string>{"1"});
    EXPECT_EQ(settings->busyAccount().get(), std::nullopt);
    EXPECT_EQ(settings->failure().get(), Failure::signIn);
    EXPECT_EQ(spoken, std::vector<std::string>{"Couldn’t sign in. Try again."});

    manager->error = nullptr;
    manager->gate = nullptr;
    main.run(settings->reauthorize("2"));
    EXPECT_EQ(settings->failure().get(), std::nullopt);

    // Without the capability nothing is asked.
    manager->granted = AccountCapabilities::none();
    // The model takes over the manager's capabilities within connect, so changing them on the
    // manager calls for connecting again.
    settings->connect(manager, nullptr, nullptr);
    EXPECT_EQ(settings->accountCapabilities().get(), AccountCapabilities::none());
    main.run(settings->addAccount());
    EXPECT_EQ(manager->adds, 0);
}

TEST(SettingsModelSignature, TakesTheSenderAddresssOwnWhenItHasOne) {
    ManualMainExecutor main;
    // The signatures are asked for right after making, with no turn of the executor, so the synced
    // settings have to be loaded by then.
    const auto settings = SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(
                                                   DeviceSettings{},
                                                   SyncedSettings{.signatures = {{"ann@example.com", "Ann"},
                                                                                 {"ann@work.example", "Ann at work"},
                                                                                 {"blank@example.com", " \n\t"}}}),
                                               .main = main.executor()});
    const struct {
        const char* name;
        AccountSummary account;
        std::optional<std::string> from;
        std::string expected;
    } cases[] = {
        {"no sender", kAnn, std::nullopt, "Ann"},
        {"the account's address in another case", kAnn, "ANN@example.COM", "Ann"},
        {"an alias with its own", kAnn, " Ann@Work.example ", "Ann at work"},
        {"an alias with a blank one", kAnn, "blank@example.com", "Ann"},
        {"an alias without one", kAnn, "new@example.com", "Ann"},
        {"an account without one", kBob, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settings->signature(c.account, c.from), c.expected);
    }
}

TEST(SettingsModelSection, IsMadeFromItsRawValueAndHasItsTexts) {
    for (const Section section : SettingsModel::kSections) {
        SCOPED_TRACE(std::string(rawValue(section)));
        // A round trip through the raw value has to return the same section, so two sections
        // sharing one raw value would fail here.
        EXPECT_EQ(fromRaw<Section>(rawValue(section)), section);
        EXPECT_FALSE(SettingsModel::title(section).empty());
        EXPECT_FALSE(SettingsModel::detail(section).empty());
    }
    // An unknown raw value gives nothing instead of some default section.
    EXPECT_EQ(fromRaw<Section>("general"), std::nullopt);
    EXPECT_EQ(SettingsModel::detail(Section::privacy), "What this computer loads, and what leaves it.");
    EXPECT_EQ(SettingsModel::detail(Section::appearance), "Light or dark, and the window icon.");
    EXPECT_EQ(SettingsModel::text(Failure::removeAccount), "Couldn’t remove the account. Try again.");
}

}  // namespace
}  // namespace velmo
