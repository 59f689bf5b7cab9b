/*
 * Checks the model's synced settings against an in-memory storage, a scripted account manager and
 * a scripted Gmail reader. The tests compare three things after a change: what the storage holds,
 * what the model answers and which announcements were spoken. Imports that must be caught halfway
 * wait on a virtual clock, so the tests step the executor and the time by hand. Storage failures
 * are switched on in the middle of a test to tell edits that save from edits that have nothing to
 * save.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/gmail/gmail_signature_reading.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/accounts/scripted_account_manager.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/mailbox/compose_values.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using SyncedFailure = SettingsModel::Failure;
using Import = SettingsModel::SignatureImport;

const AccountSummary kPadded{.id = "1", .email = " Ann@Example.COM ", .shortName = "Ann"};
// Has no short name, so its display name falls back to an empty string.
const AccountSummary kCy{.id = "3", .email = "cy@example.com"};

// Gmail's signature as a script: it may wait at a gate, then fails or answers what it holds.
class ScriptedSignature final : public GmailSignatureReading {
public:
    // The read is counted before the gate, so one that is cancelled while waiting still counts.
    // `fails` and `text` are looked at after the gate.
    asio::awaitable<std::optional<std::string>> signature() override {
        ++reads;
        if (gate) co_await gate();
        if (fails) throw std::runtime_error("send-as list unreachable");
        co_return text;
    }

    std::optional<std::string> text;
    bool fails = false;
    std::function<asio::awaitable<void>()> gate{};
    int reads = 0;
};

// `spoken` stands before `settings` because the model's announcer writes to it; members are
// destroyed in reverse order, so the list outlives the model's last use of it through this
// fixture.
struct SyncedChangesTest : ::testing::Test {
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<InMemorySettingsStorage> storage = std::make_shared<InMemorySettingsStorage>();
    std::shared_ptr<ScriptedAccountManager> manager = std::make_shared<ScriptedAccountManager>();
    std::shared_ptr<ScriptedSignature> gmail = std::make_shared<ScriptedSignature>();
    std::vector<std::string> spoken;
    std::shared_ptr<SettingsModel> settings = SettingsModel::make({.storage = storage, .main = main.executor()});

    SyncedChangesTest() {
        settings->setAnnounce([this](std::string text) { spoken.push_back(std::move(text)); });
        // Only account "1" gets a reader, which makes the other account the case that cannot
        // import.
        manager->signatureReaders["1"] = gmail;
        settings->connect(manager, nullptr, nullptr);
        settings->update({kPadded, kCy}, {});
    }
    // Lets suspended coroutines finish while the clock, the reader and the model still exist.
    ~SyncedChangesTest() override { main.runUntilNoWork(); }
};

TEST_F(SyncedChangesTest, ASignatureIsKeptAsWrittenUnderTheNormalizedAddress) {
    // Seeds a failed import so that the edit by hand has a state to clear.
    settings->signatureImports().set({{"1", Import::failed}});
    settings->setSignature("\n  Ann\n-- \n", kPadded);
    EXPECT_EQ(storage->loadSynced().signatures, (std::map<std::string, std::string>{{"ann@example.com", "\n  Ann\n-- \n"}}));
    EXPECT_TRUE(settings->signatureImports()->empty()) << "a signature by hand ends the import's state";
    EXPECT_EQ(settings->signature("\tANN@example.com\n"), "\n  Ann\n-- \n");
    EXPECT_EQ(settings->signature(kPadded), "\n  Ann\n-- \n");

    // An alias keeps its own; a blank text removes an entry; the imports stay for an address.
    settings->signatureImports().set({{"1", Import::nothingFound}});
    settings->setSignature("Ann at work", " Ann@Work.Example");
    // Blank text under another spelling of the same address: it must normalize to the existing key
    // and erase that entry.
    settings->setSignature(" \n\t\n", "ANN@example.com");
    EXPECT_EQ(storage->loadSynced().signatures, (std::map<std::string, std::string>{{"ann@work.example", "Ann at work"}}));
    EXPECT_EQ(settings->signatureImports()->at("1"), Import::nothingFound);
    EXPECT_EQ(settings->signature(kPadded), "");

    // Nothing to change saves nothing: a failing storage shows no failure for it.
    storage->setFailsToSave(true);
    settings->setSignature("Ann at work", "ann@work.example");
    // Erasing an entry that does not exist leaves the settings equal, so the failing storage is
    // not reached.
    settings->setSignature("  ", "nobody@example.com");
    EXPECT_EQ(settings->failure().get(), std::nullopt);
    settings->setAsksForReadReceipts(true);
    // The model keeps its old value because a refused change is never published.
    EXPECT_FALSE(settings->asksForReadReceipts());
    EXPECT_EQ(settings->failure().get(), SyncedFailure::save);
    settings->setSignature("Other", "ann@work.example");
    // Two saves were refused by now, the read-receipt switch and the signature, yet the message is
    // spoken once.
    EXPECT_EQ(spoken, std::vector<std::string>{"Couldn’t save that change. Try again."});

    // A synced save that succeeds clears the save failure.
    storage->setFailsToSave(false);
    settings->setAsksForReadReceipts(true);
    EXPECT_TRUE(storage->loadSynced().asksForReadReceipts);
    EXPECT_EQ(settings->failure().get(), std::nullopt);
}

TEST_F(SyncedChangesTest, ADisplayNameEqualToTheAccountsOwnIsNotStored) {
    settings->setDisplayName("  Home \n", kPadded);
    EXPECT_EQ(storage->loadSynced().accountNames, (std::map<std::string, std::string>{{"ann@example.com", "Home"}}));
    EXPECT_EQ(settings->displayName(kPadded), "Home");
    EXPECT_EQ(settings->accountNamesByID(), (std::map<std::string, std::string>{{"1", "Home"}}));

    // Trimmed, this equals the account's own short name, so the stored "Home" is erased and the
    // fallback answers again.
    settings->setDisplayName(" Ann ", kPadded);
    EXPECT_TRUE(storage->loadSynced().accountNames.empty());
    EXPECT_EQ(settings->displayName(kPadded), "Ann");
    EXPECT_EQ(settings->displayName(kCy), "");

    // An empty name stands for itself beside an own short name, and is no name without one.
    settings->setDisplayName("  ", kPadded);
    // Without a short name the fallback is already empty, so this stores nothing and the map below
    // has a single entry.
    settings->setDisplayName("", kCy);
    EXPECT_EQ(storage->loadSynced().accountNames, (std::map<std::string, std::string>{{"ann@example.com", ""}}));

    // Names of accounts the sidebar does not list are kept but not given by id.
    settings->setDisplayName("Bob", AccountSummary{.id = "2", .email = "bob@example.com"});
    // Bob's name is stored, but his account is not listed, so there is no pair for ID "2".
    EXPECT_EQ(settings->accountNamesByID(), (std::map<std::string, std::string>{{"1", ""}}));
}

TEST_F(SyncedChangesTest, ForgettingAnAccountRemovesItsSignaturesAndName) {
    storage->saveSynced({.signatures = {{"ann@example.com", "Ann"}, {"ann@work.example", "Work"}, {"cy@example.com", "Cy"}},
                         .accountNames = {{"ann@example.com", "Home"}}});
    // The storage was filled behind the model's back; the model edits its own copy and would
    // otherwise save over these entries.
    settings->synced().set(storage->loadSynced());
    settings->forgetAccount("ann@example.com", {"ann@work.example"});
    EXPECT_EQ(storage->loadSynced(), (SyncedSettings{.signatures = {{"cy@example.com", "Cy"}}}));

    storage->setFailsToSave(true);
    // Neither address has an entry, so the edited copy equals the current one and no save is
    // tried.
    settings->forgetAccount("gone@example.com", {"alias@example.com"});
    EXPECT_EQ(settings->failure().get(), std::nullopt) << "nothing to forget saves nothing";
}

TEST_F(SyncedChangesTest, RemovingAnAccountForgetsItsAliasesUnderTheirNormalizedAddress) {
    storage->saveSynced({.signatures = {{"ann@example.com", "Ann"}, {"ann@work.example", "Work"}, {"cy@example.com", "Cy"}},
                         .accountNames = {{"cy@example.com", "Cy"}}});
    settings->synced().set(storage->loadSynced());
    settings->updateAliases({{.accountID = "1", .email = " Ann@Work.Example"}});
    main.run(settings->removeAccount("1"));
    EXPECT_EQ(storage->loadSynced(), (SyncedSettings{.signatures = {{"cy@example.com", "Cy"}},
                                                     .accountNames = {{"cy@example.com", "Cy"}}}));

    // A save the storage refuses keeps the entries and reports the save, not the removal.
    storage->setFailsToSave(true);
    // The account's removal goes through while forgetting its entries is refused, so its signature
    // can still be read afterwards.
    main.run(settings->removeAccount("3"));
    EXPECT_EQ(settings->signature(kCy), "Cy");
    EXPECT_EQ(settings->failure().get(), SyncedFailure::save);
}

TEST_F(SyncedChangesTest, AliasesAreTheSendersOtherThanTheirListedAccountsOwnAddress) {
    // Listed again without padding, because the alias comparison ignores case but not white space.
    settings->update({AccountSummary{.id = "1", .email = "Ann@Example.com"}, kCy}, {});
    const std::vector<ComposeSender> senders{
        {.accountID = "1", .email = "ann@example.com", .isDefault = true},
        {.accountID = "1", .email = "Ann@Work.example"},
        {.accountID = "9", .email = "stranger@example.com"},
        {.accountID = "3", .email = "CY@EXAMPLE.COM"},
        {.accountID = "1", .email = "ann@home.example"},
    };
    int told = 0;
    const Subscription counted = settings->aliases().subscribe([&] { ++told; });
    // Of the five senders, two are their account's own address in another case and one belongs to
    // an unlisted account, which leaves two aliases for "1".
    settings->updateAliases(senders);
    EXPECT_EQ(settings->aliases().get(), (std::map<std::string, std::vector<std::string>>{
                                             {"1", {"Ann@Work.example", "ann@home.example"}}}));
    // The same senders give an equal map, and observers are not told again.
    settings->updateAliases(senders);
    EXPECT_EQ(told, 1);
    settings->updateAliases({});
    EXPECT_TRUE(settings->aliases()->empty());
}

TEST_F(SyncedChangesTest, AnImportRunsOnceAtATimeAndEndsInWhatGmailAnswered) {
    EXPECT_TRUE(settings->canImportSignature(kPadded));
    EXPECT_FALSE(settings->canImportSignature(kCy));

    gmail->text = "-- \nAnn, from Gmail";
    // The gate holds the read for one second of virtual time, which passes only when the test
    // advances the clock.
    gmail->gate = [sleep = clock.sleep()] { return sleep(1s); };
    // Spawned rather than run to its end, so that the test gets control back while the import
    // waits at the gate.
    Task::spawn(main.executor(), [this]() -> asio::awaitable<void> { co_await settings->importSignature(kPadded); });
    main.runUntilIdle();
    EXPECT_EQ(settings->signatureImports()->at("1"), Import::running);
    // This call can finish although the clock stands still, because it returns before reaching the
    // reader.
    main.run(settings->importSignature(kPadded));
    EXPECT_EQ(gmail->reads, 1) << "a second import while one runs returns at once";
    clock.advance(1s);
    main.runUntilIdle();
    EXPECT_EQ(settings->signature(kPadded), "-- \nAnn, from Gmail");
    EXPECT_TRUE(settings->signatureImports()->empty());
    EXPECT_EQ(spoken, std::vector<std::string>{"Signature imported."});

    // Both endings leave an import state but no model failure, keep the signature imported earlier
    // and announce nothing.
    const struct {
        const char* name;
        bool fails;
        Import ended;
    } cases[] = {{"a failing read", true, Import::failed}, {"no signature in Gmail", false, Import::nothingFound}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gmail->gate = nullptr;
        gmail->fails = c.fails;
        // Cleared in both cases, so the failing flag alone makes the difference between them.
        gmail->text.reset();
        main.run(settings->importSignature(kPadded));
        EXPECT_EQ(settings->signatureImports()->at("1"), c.ended);
        EXPECT_EQ(settings->failure().get(), std::nullopt);
        EXPECT_EQ(settings->signature(kPadded), "-- \nAnn, from Gmail");
    }
    EXPECT_EQ(spoken.size(), 1u);

    // Without a manager nothing can be imported.
    settings->connect(nullptr, nullptr, nullptr);
    EXPECT_FALSE(settings->canImportSignature(kPadded));
    main.run(settings->importSignature(kPadded));
    // One gated import and the two cases make three reads; the call without a manager adds none.
    EXPECT_EQ(gmail->reads, 3);
}

// The read succeeds and the save does not, so the success message must stay unspoken and no import
// state may remain.
TEST_F(SyncedChangesTest, AnImportTheStorageRefusesSpeaksOnlyTheSaveFailure) {
    gmail->text = "Ann";
    storage->setFailsToSave(true);
    main.run(settings->importSignature(kPadded));
    EXPECT_EQ(spoken, std::vector<std::string>{"Couldn’t save that change. Try again."});
    EXPECT_EQ(settings->failure().get(), SyncedFailure::save);
    EXPECT_EQ(settings->signature(kPadded), "");
    EXPECT_TRUE(settings->signatureImports()->empty());
}

TEST_F(SyncedChangesTest, AnImportForAnAccountRemovedMeanwhileStoresNothing) {
    gmail->text = "Ann";
    gmail->gate = [sleep = clock.sleep()] { return sleep(1s); };
    Task::spawn(main.executor(), [this]() -> asio::awaitable<void> { co_await settings->importSignature(kPadded); });
    main.runUntilIdle();
    // The account leaves the list while its import waits, so the import finds it gone when it
    // resumes and drops the text it read.
    main.run(settings->removeAccount("1"));
    clock.advance(1s);
    main.runUntilIdle();
    EXPECT_EQ(settings->signature(kPadded), "");
    EXPECT_TRUE(settings->signatureImports()->empty());
    // The removal is the only announcement. It shows the address as the account gives it, padding
    // included.
    EXPECT_EQ(spoken, std::vector<std::string>{"Removed  Ann@Example.COM ."});
}

TEST_F(SyncedChangesTest, ACancelledImportLeavesTheNextOneFree) {
    gmail->gate = [sleep = clock.sleep()] { return sleep(1s); };
    // The handle is kept so that the import can be cancelled while it waits at the gate.
    Task running = Task::spawn(main.executor(), [this]() -> asio::awaitable<void> {
        co_await settings->importSignature(kPadded);
    });
    main.runUntilIdle();
    running.cancel();
    main.runUntilIdle();
    // Were the running mark left behind, the second import would return at once and never read.
    EXPECT_TRUE(settings->signatureImports()->empty());
    gmail->gate = nullptr;
    gmail->text = "Ann";
    main.run(settings->importSignature(kPadded));
    // The cancelled read was counted before it reached the gate, so the second import makes two.
    EXPECT_EQ(gmail->reads, 2);
    EXPECT_EQ(settings->signature(kPadded), "Ann");
}

}  // namespace
}  // namespace velmo
