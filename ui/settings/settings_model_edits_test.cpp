// The settings' delayed note saves, account additions and palette commands.
#include <gtest/gtest.h>

#include <chrono>

#include "core/accounts/account_sign_in_error.hpp"
#include "core/assist/workspace_memory_store.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/accounts/scripted_account_manager.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using EditFailure = SettingsModel::Failure;

// Records each save with the virtual time it reached the store; saves can wait at a gate or fail.
class RecordingMemory final : public WorkspaceMemoryStore {
public:
    explicit RecordingMemory(VirtualClock& clock) : clock_(clock) {}

    asio::awaitable<std::optional<AssistNote>> memory(std::string) override { co_return std::nullopt; }
    asio::awaitable<void> saveMemory(std::string text, std::string accountID) override {
        // Recorded before the gate and the failure, so saves also lists attempts that are still
        // waiting or that throw.
        saves.push_back({std::move(accountID), text, clock_.now()});
        if (gate) co_await gate();
        if (fails) throw std::runtime_error("disk full");
    }
    asio::awaitable<void> deleteMemory(std::string) override { co_return; }

    struct Save {
        std::string accountID;
        std::string text;
        WallTime at;
    };
    std::vector<Save> saves;
    // Awaited once in each save when set; an empty function lets saves through at once.
    std::function<asio::awaitable<void>()> gate{};
    // Tested after the gate, so a test can change it while a save is waiting.
    bool fails = false;

private:
    // Held by reference: the clock has to outlive the store, which the fixture ensures by
    // declaring the clock first.
    VirtualClock& clock_;
};

// Runs the model on a hand-driven executor and a virtual clock, so the 400 ms save delay passes
// only when a test moves the time. The members are declared in the order they depend on each
// other: the clock needs main, the notes need the clock, and the model needs both main and the
// clock.
struct SettingsEditsTest : ::testing::Test {
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<RecordingMemory> notes = std::make_shared<RecordingMemory>(clock);
    std::shared_ptr<ScriptedAccountManager> manager = std::make_shared<ScriptedAccountManager>();
    std::vector<std::string> spoken;
    std::shared_ptr<SettingsModel> settings =
        SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(),
                             .memorySaveDelay = 400ms,
                             .main = main.executor(),
                             .sleep = clock.sleep()});

    SettingsEditsTest() {
        settings->setAnnounce([this](std::string text) { spoken.push_back(std::move(text)); });
        settings->connect(manager, nullptr, notes);
    }
    // Runs the remaining work while the members still exist; coroutines left waiting may still use
    // the clock, the notes or the manager.
    ~SettingsEditsTest() override { main.runUntilNoWork(); }

    // Moves the virtual time and then runs what has become due, so expectations can follow
    // directly.
    void pass(Duration duration) {
        clock.advance(duration);
        main.runUntilIdle();
    }
    // Starts the work and returns when it can go no further, even if it is unfinished. A test uses
    // this to act while a call is pending, where main.run would see it through to its end.
    void spawn(std::function<asio::awaitable<void>()> work) {
        Task::spawn(main.executor(), std::move(work));
        main.runUntilIdle();
    }
};

TEST_F(SettingsEditsTest, EditsWithinTheQuietTimeMakeOneSaveOfTheLastText) {
    const WallTime start = clock.now();
    settings->setMemory("S", "1");
    pass(150ms);
    settings->setMemory("Si", "1");
    pass(150ms);
    settings->setMemory("Sign", "1");
    // The same text again schedules nothing new.
    settings->setMemory("Sign", "1");
    // The last edit came at 300 ms, so its save is due at 700; this stops at 699, and the next
    // millisecond triggers it.
    pass(399ms);
    EXPECT_TRUE(notes->saves.empty());
    pass(1ms);
    ASSERT_EQ(notes->saves.size(), 1u);
    EXPECT_EQ(notes->saves[0].text, "Sign");
    EXPECT_EQ(notes->saves[0].at - start, 700ms);
    // No timer of the earlier edits is left over: ten more seconds bring no second save.
    pass(10s);
    EXPECT_EQ(notes->saves.size(), 1u);

    // Saved: saving at once asks the store nothing; an unknown account reads as empty.
    main.run(settings->saveMemoryNow("1"));
    EXPECT_EQ(notes->saves.size(), 1u);
    EXPECT_EQ(settings->memory("9"), "");
    // An empty text for an account without an entry is an edit too.
    settings->setMemory("", "2");
    // Read with at(), which throws for a missing entry. Asking memory("2") would not tell an entry
    // with empty text from no entry, since both read as "".
    EXPECT_EQ(settings->memory().get().at("2"), "");
    pass(400ms);
    ASSERT_EQ(notes->saves.size(), 2u);
    EXPECT_EQ(notes->saves[1].text, "");
}

TEST_F(SettingsEditsTest, AnEditDuringASaveStaysUnsavedUntilTheNextDelayedSave) {
    bool released = false;
    // Polls the flag every 10 ms of virtual time, so a save stays open until the test releases it
    // and the clock moves on.
    notes->gate = [&released, sleep = clock.sleep()]() -> asio::awaitable<void> {
        while (!released) co_await sleep(10ms);
    };
    settings->setMemory("first", "1");
    pass(400ms);
    ASSERT_EQ(notes->saves.size(), 1u);
    // Arrives at 400 ms, while the save of "first" is still waiting at the gate.
    settings->setMemory("second", "1");
    released = true;
    pass(10ms);
    // The save of "first" ended; "second" is still due.
    EXPECT_EQ(notes->saves.size(), 1u);
    // Moves from 410 to 810 ms, past the 800 at which "second" is due. The end of the first save
    // must not mark the newer text as saved, or nothing would follow here.
    pass(400ms);
    ASSERT_EQ(notes->saves.size(), 2u);
    EXPECT_EQ(notes->saves[1].text, "second");
    // With "second" stored, nothing is unsaved, so this call adds no save.
    main.run(settings->saveMemoryNow("1"));
    EXPECT_EQ(notes->saves.size(), 2u);
}

TEST_F(SettingsEditsTest, AFailingStoreAnnouncesItsNoticeOnceAndASuccessClearsIt) {
    notes->fails = true;
    settings->setMemory("a", "1");
    pass(400ms);
    EXPECT_EQ(settings->failure().get(), EditFailure::memory);
    settings->setMemory("ab", "1");
    pass(400ms);
    // Both attempts reached the store, yet the notice is spoken once because the same failure was
    // already showing.
    EXPECT_EQ(notes->saves.size(), 2u);
    EXPECT_EQ(spoken, std::vector<std::string>{"Couldn’t save the note. Try again."});

    // Still unsaved: the flush at closing tries again, and any account's success clears the notice.
    notes->fails = false;
    settings->setMemory("b", "2");
    pass(400ms);
    EXPECT_EQ(settings->failure().get(), std::nullopt);
    // Account "1" still holds "ab", which never got stored. The saves so far are "a", "ab" and
    // "b", so the flush makes the fourth.
    main.run(settings->flushUnsavedMemory());
    ASSERT_EQ(notes->saves.size(), 4u);
    EXPECT_EQ(notes->saves[3].text, "ab");
}

TEST_F(SettingsEditsTest, OneAdditionRunsAtATimeAndOnlyRealFailuresShow) {
    // Keeps each call to the manager open for one second of virtual time, long enough for the
    // second addition to overlap the first.
    manager->gate = [sleep = clock.sleep()] { return sleep(1s); };
    spawn([this] { return settings->addAccount(); });
    spawn([this] { return settings->addAccount(); });
    EXPECT_TRUE(settings->isAddingAccount().get());
    pass(1s);
    // The second call returned without reaching the manager and was not queued, as the count is
    // still 1 after the first has ended.
    EXPECT_EQ(manager->adds, 1);
    EXPECT_FALSE(settings->isAddingAccount().get());

    // The user closing the sign-in is no failure.
    manager->gate = nullptr;
    manager->error = cancellationError();
    main.run(settings->addAccount());
    EXPECT_EQ(settings->failure().get(), std::nullopt);

    manager->error = std::make_exception_ptr(AccountSignInError::offline());
    // Called twice with the same error: both calls reach the manager, but the notice is spoken
    // only once.
    main.run(settings->addAccount());
    main.run(settings->addAccount());
    EXPECT_EQ(settings->failure().get(), EditFailure::addAccount);
    EXPECT_EQ(spoken, std::vector<std::string>{"Couldn’t add the account. Try again."});

    manager->error = nullptr;
    main.run(settings->addAccount());
    EXPECT_EQ(settings->failure().get(), std::nullopt);
    // One gated addition, one cancelled, two offline and one that succeeds make five.
    EXPECT_EQ(manager->adds, 5);

    // Without the capability as connected, nothing is asked.
    manager->granted = AccountCapabilities::reauthorize();
    // The changed grant counts for the model only once it connects again.
    settings->connect(manager, nullptr, notes);
    main.run(settings->addAccount());
    EXPECT_EQ(manager->adds, 5);
}

TEST_F(SettingsEditsTest, ASignInWaitsForNoRemovalAndKeepsAnotherKindsNotice) {
    settings->update({{.id = "1", .email = "ann@example.com"}, {.id = "2", .email = "bob@example.com"}}, {});
    manager->gate = [sleep = clock.sleep()] { return sleep(1s); };
    spawn([this] { return settings->removeAccount("1"); });
    // Asked for while the removal of "1" is still open, though it concerns another account.
    spawn([this] { return settings->reauthorize("2"); });
    pass(1s);
    EXPECT_EQ(manager->removals, std::vector<std::string>{"1"});
    // The sign-in was dropped, not put off: the removal has ended and still no sign-in has reached
    // the manager.
    EXPECT_TRUE(manager->signIns.empty());

    manager->gate = nullptr;
    manager->error = std::make_exception_ptr(AccountSignInError::failed(std::nullopt));
    main.run(settings->reauthorize("2"));
    EXPECT_EQ(settings->failure().get(), EditFailure::signIn);
    // The manager still fails, so this failure takes the place of the sign-in's; only one is held
    // at a time.
    main.run(settings->addAccount());
    EXPECT_EQ(settings->failure().get(), EditFailure::addAccount);
    manager->error = nullptr;
    main.run(settings->reauthorize("2"));
    // A successful sign-in clears only a sign-in failure, so the notice about the addition stays.
    EXPECT_EQ(settings->failure().get(), EditFailure::addAccount);
    EXPECT_EQ(settings->busyAccount().get(), std::nullopt);
}

TEST_F(SettingsEditsTest, ThePaletteOpensTheWindowOnEachSection) {
    std::vector<PaletteCommand> commands = settings->paletteCommands();
    // One command that opens the window, then one for each of the nine sections.
    ASSERT_EQ(commands.size(), 10u);
    EXPECT_EQ(commands.front().id, "settings.open");
    EXPECT_EQ(commands.front().title, "Settings");
    EXPECT_EQ(commands.front().key, "Ctrl+,");
    EXPECT_EQ(commands.front().keywords, (std::vector<std::string>{"Preferences", "Options"}));
    EXPECT_EQ(commands.front().detail, std::nullopt);
    EXPECT_EQ(commands.front().command, CommandCall::of(ShortcutAction::settings));
    EXPECT_EQ(commands.back().id, "settings.view");
    // Starts at 1 because the first command belongs to no section; command n therefore matches
    // kSections[n - 1].
    for (std::size_t index = 1; index < commands.size(); ++index) {
        const PaletteCommand& command = commands[index];
        const SettingsModel::Section section = SettingsModel::kSections[index - 1];
        EXPECT_EQ(command.id, "settings." + std::string(rawValue(section)));
        EXPECT_EQ(command.title, SettingsModel::title(section));
        EXPECT_EQ(command.detail, "Settings");
        EXPECT_EQ(command.key, std::nullopt) << command.id;
        EXPECT_EQ(command.keywords, (std::vector<std::string>{"Settings", "Preferences"}));
        // The window runs it through the table, by the section's place in the list.
        EXPECT_EQ(command.command, (CommandCall{"settings-section", static_cast<int>(index - 1)}));
    }
    for (const PaletteCommand& command : commands) {
        EXPECT_EQ(command.group, PaletteGroup::app);
        EXPECT_EQ(command.scope, PaletteCommand::Scope::general);
        EXPECT_FALSE(command.place.has_value());
        EXPECT_FALSE(command.isCurrent);
    }
    EXPECT_EQ(commands[6].title, "Writing help");

    commands[3].run();  // privacy
    EXPECT_TRUE(settings->isOpen().get());
    EXPECT_EQ(settings->section().get(), SettingsModel::Section::privacy);
    // The plain command opens the window without choosing a section, so privacy stays selected.
    commands[0].run();
    EXPECT_EQ(settings->section().get(), SettingsModel::Section::privacy);
    commands[9].run();
    EXPECT_EQ(settings->section().get(), SettingsModel::Section::view);
    main.runUntilIdle();

    // Kept after the model went, a command does nothing.
    std::weak_ptr<SettingsModel> weak = settings;
    settings.reset();
    // Proves that the commands still held in the vector do not keep the model alive; a shared
    // pointer captured in one of them would fail this.
    EXPECT_TRUE(weak.expired());
    commands[1].run();
    commands[0].run();
}

}  // namespace
}  // namespace velmo
