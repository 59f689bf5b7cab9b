/*
 * Tests the accounts, the inbox source made over them and the account manager together, against an
 * in-memory Google sign-in and fake Gmail servers. A test first stores accounts and sets tokens,
 * connectivity or intervals, then calls make, which also makes the source, and usually starts the
 * accounts after that. Outcomes are read from returned values, from the engines and queues, from
 * rows in the store and from the requests the fake Gmail received. The later tests put work on the
 * shared worker threads, some in seeded random orders, and check the state it ends in.
 */
#include "ui/accounts/mail_accounts_source.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/accounts/account_content_loader.hpp"
#include "core/accounts/mail_accounts.hpp"
#include "core/accounts/mail_accounts_fixture.hpp"
#include "core/accounts/account_sign_in_error.hpp"
#include "core/accounts/mail_action_engine.hpp"
#include "core/accounts/unsent_mail_error.hpp"
#include "core/actions/mail_composer.hpp"
#include "core/actions/action_queue.hpp"
#include "core/actions/http_unsubscribe_transport.hpp"
#include "core/auth/auth_error.hpp"
#include "core/auth/in_memory_google_sign_in.hpp"
#include "core/auth/in_memory_token_store.hpp"
#include "core/auth/store_account_registry.hpp"
#include "core/gmail/gmail_client.hpp"
#include "core/gmail/gmail_quota.hpp"
#include "core/gmail/gmail_system_connectivity.hpp"
#include "core/sync/sync_engine.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/async_semaphore.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/log_capture.hpp"
#include "platform/net/scripted_path_monitor.hpp"
#include "platform/net/url_error.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"
#include "ui/accounts/account_managing.hpp"
#include "ui/accounts/mail_accounts_manager.hpp"
#include "ui/sources/mail_search_transport.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The accounts with the inbox source the session makes over them.
class MailAccountsSourceTest : public MailAccountsFixture {
protected:
    // The accounts stop while the source that observes them still exists. The last drain runs what
    // the teardown left on the main executor before the base fixture and its members go.
    ~MailAccountsSourceTest() override {
        if (accounts) main.run(accounts->stop());
        accounts.reset();
        source.reset();
        main.runUntilNoWork();
    }
    // Runs on each make, so a test that makes the accounts again in a loop also gets a new source
    // over them.
    void afterMake() override {
        source = makeMailAccountsSource(accounts, SpaceIconSettings::none(), DraftFiles(folder.path() / "drafts"));
    }
    // The returned map shares ownership of the queues, so a test that watches a queue die must not
    // keep the map.
    std::map<std::string, std::shared_ptr<ActionQueue>> queues() { return main.run(source->engine()->queues()); }

    std::shared_ptr<StoreInboxSource> source;
};

TEST_F(MailAccountsSourceTest, WithoutSignInNoAccountGetsARuntimeOrQueueAndSignInIsUnavailable) {
    const SignedInAccount ann = storeAccount("a1", "ann@example.com");
    // A configuration without a user agent counts as none.
    make(false, google.configuration(), nullptr);
    main.run(accounts->start());

    EXPECT_EQ(accounts->capabilities(), AccountCapabilities::none());
    EXPECT_EQ(accounts->engine(ann.id), nullptr);
    EXPECT_TRUE(queues().empty());
    // Asking for a sync must not build the runtime that the start left out.
    main.run(accounts->syncNow(std::nullopt));
    EXPECT_EQ(accounts->engine(ann.id), nullptr);

    EXPECT_EQ(main.run(accounts->connect(std::nullopt)), MailAccountsResult::unavailable());
    EXPECT_EQ(main.run(accounts->signInAgain(ann.id)), MailAccountsResult::unavailable());
    // An unknown id is told apart from a missing sign-in, even when no sign-in is possible at all.
    EXPECT_EQ(main.run(accounts->signInAgain("nobody")), MailAccountsResult::failed("No such account."));
    EXPECT_THROW(main.run(accounts->signIn(std::nullopt)), AuthError);
    EXPECT_THROW(main.run(accountManager(accounts)->addAccount()), AccountSignInError);
    EXPECT_EQ(main.run(accounts->identityToken(std::nullopt)), std::nullopt);
    EXPECT_TRUE(google.loginHints().empty());
    // Stored mail stays readable.
    EXPECT_EQ(main.run(accounts->accounts()), std::vector<SignedInAccount>{ann});
}

TEST_F(MailAccountsSourceTest, OfflineHoldsTheQueuesAndMarksTheSourceAndComingOnlineSyncsEveryAccount) {
    // The network is gone when the accounts start: the first value of the watch says so.
    ScriptedPathMonitor monitor(false);
    connectivity = std::make_shared<GmailSystemConnectivity>(monitor);
    activeInterval = 1h;  // the loops pass once and then stay quiet
    const SignedInAccount ann = storeAccount("a1", "ann@example.com");
    const SignedInAccount bob = storeAccount("b2", "bob@example.com");
    // On the shared workers: the watch's changes run while this thread waits for their effects.
    make(true, std::nullopt, nullptr, AsyncRuntime::shared().workers());
    main.run(accounts->start());
    auto sidebar = source->sidebar(std::nullopt);
    {
        // The sidebar is a stream of snapshots, and early ones may come before the watch's first
        // value is applied, so the loop reads on until one says offline. An empty optional means
        // the stream ended.
        auto shown = main.run(sidebar.next());
        while (shown && !shown->isOffline) shown = main.run(sidebar.next());
        ASSERT_TRUE(shown) << "the sidebar ended";
    }
    EXPECT_TRUE(source->isOffline());
    // Without this check the loop below would pass on an empty map.
    ASSERT_EQ(queues().size(), 2U);
    for (const auto& entry : queues()) EXPECT_EQ(entry.second->hold(), ActionQueue::Hold::offline) << entry.first;
    EXPECT_EQ(main.run(accounts->connect(std::nullopt)), MailAccountsResult::offline());
    EXPECT_THROW(main.run(accounts->addAccount()), AccountSignInError);
    EXPECT_TRUE(google.loginHints().empty());  // no sheet was shown
    main.run(accounts->setOnline(false));      // already offline

    // Offline, only the engines' own passes ran; coming online syncs every account.
    waitForFirstPasses(2);
    // The logs open after the first passes, and the loops then stay quiet for an hour, so a
    // history request seen below comes from going online.
    AccountsRequestLog annRequests(annGmail);
    AccountsRequestLog bobRequests(bobGmail);
    monitor.report(true);
    {
        auto shown = main.run(sidebar.next());
        while (shown && shown->isOffline) shown = main.run(sidebar.next());
        ASSERT_TRUE(shown) << "the sidebar ended";
    }
    for (const auto& entry : queues()) EXPECT_EQ(entry.second->hold(), std::nullopt) << entry.first;
    EXPECT_TRUE(annRequests.waitFor("GET", "/history", 1));
    EXPECT_TRUE(bobRequests.waitFor("GET", "/history", 1));
}

TEST_F(MailAccountsSourceTest, OnlyComingBackOnlineSyncsTheStoredAccounts) {
    make();
    main.run(accounts->start());
    // Stored after the start, so only a sync of every account builds its runtime.
    const SignedInAccount ann = storeAccount("a1", "ann@example.com", SignedInAccount::AuthState::needsReauth);
    // The accounts are online already, so this is no change and syncs nothing.
    main.run(accounts->setOnline(true));
    EXPECT_EQ(accounts->engine(ann.id), nullptr);
    main.run(accounts->setOnline(false));
    EXPECT_EQ(accounts->engine(ann.id), nullptr);
    main.run(accounts->setOnline(false));
    EXPECT_TRUE(source->isOffline());
    // Only this call crosses from offline to online. The sync it causes builds the runtime even
    // though the stored account needs a new sign-in.
    main.run(accounts->setOnline(true));
    EXPECT_NE(accounts->engine(ann.id), nullptr);
    EXPECT_FALSE(source->isOffline());
}

TEST_F(MailAccountsSourceTest, SignInBuildsARuntimeWhoseSyncReachesTheListSnapshot) {
    make();
    main.run(accounts->start());
    // The in-memory sign-in takes its answers from this queue, so an answer has to be there before
    // the connect that uses it.
    google.enqueue({InMemoryGoogleSignIn::Account{"ann@example.com"}});
    EXPECT_EQ(main.run(accounts->connect(std::string("ann@example.com"))), MailAccountsResult::connected("ann@example.com"));
    const std::vector<SignedInAccount> stored = main.run(accounts->accounts());
    ASSERT_EQ(stored.size(), 1U);
    const std::string id = stored[0].id;
    EXPECT_TRUE(isRunning(id));
    EXPECT_TRUE(tokenStore().tokens(id).has_value());
    EXPECT_EQ(queues().count(id), 1U);  // a brand-new account gets its queue from the source's start

    // Searches reach Gmail through the runtime's engine.
    const auto& search = source->searchTransport();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->settle, 600ms);
    EXPECT_EQ(search->limit, 50);
    // Pointers compare by address, so the searcher must be the runtime's own engine, not another
    // one for the same account.
    EXPECT_EQ(main.run(search->remote(id)), std::shared_ptr<RemoteMailSearching>(accounts->engine(id)));
    EXPECT_EQ(main.run(search->remote("nobody")), nullptr);

    ThreadQuery inbox;
    inbox.destination = Destination::inbox();
    auto list = source->threads(inbox);
    std::int64_t shown = 0;
    while (shown < 3) {
        const auto snapshot = main.run(list.next());
        ASSERT_TRUE(snapshot) << "the list ended";
        // Each snapshot holds the whole list and is counted afresh. Adding them up would let three
        // snapshots with one thread each pass for three threads.
        shown = 0;
        for (const auto& section : snapshot->sections) shown += section.threads.count();
    }
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(count("SELECT count(*) FROM thread WHERE account_id = '" + id + "'"), 3);
}

TEST_F(MailAccountsSourceTest, SignInOutcomesComeBackAsResults) {
    const SignedInAccount ann = storeAccount("a1", "ann@example.com");
    make();
    // The answers are used in order: the connect gets the cancel and the first sign-in again gets
    // the denial. The third call runs offline and needs no answer.
    google.enqueue({InMemoryGoogleSignIn::Cancel{}, InMemoryGoogleSignIn::Deny{"access_denied"}});
    EXPECT_EQ(main.run(accounts->connect(std::nullopt)), MailAccountsResult::cancelled());
    EXPECT_EQ(main.run(accounts->signInAgain(ann.id)), MailAccountsResult::failed("Google did not grant access (access_denied)."));
    google.setOffline(true);
    EXPECT_EQ(main.run(accounts->signInAgain(ann.id)), MailAccountsResult::offline());
    google.setOffline(false);
    // All three requests reached the sign-in, the offline one included: no hint for a new account,
    // then Ann's address twice.
    EXPECT_EQ(google.loginHints(), (std::vector<std::optional<std::string>>{std::nullopt, ann.email, ann.email}));

    // The account manager throws them; a sign-in of a known address keeps its id.
    auto manager = accountManager(accounts);
    google.enqueue({InMemoryGoogleSignIn::Cancel{}});
    // Caught by hand because a cancellation is recognised by isCancellation, while EXPECT_THROW
    // would only check for one type.
    try {
        main.run(manager->signInAgain(ann.id));
        ADD_FAILURE() << "a closed sign-in returned";
    } catch (const std::exception& error) {
        EXPECT_TRUE(isCancellation(error));
    }
    EXPECT_THROW(main.run(manager->signInAgain("nobody")), AccountSignInError);
    google.enqueue({InMemoryGoogleSignIn::Account{"ann@example.com"}});
    main.run(manager->signInAgain(ann.id));
    EXPECT_EQ(main.run(accounts->accounts()), std::vector<SignedInAccount>{ann});
    // The accounts were never started in this test, so the runtime comes from the sign-in itself.
    EXPECT_NE(accounts->engine(ann.id), nullptr);

    // Offline, an unknown account is still unknown.
    main.run(accounts->setOnline(false));
    EXPECT_EQ(main.run(accounts->signInAgain("nobody")), MailAccountsResult::failed("No such account."));
    EXPECT_EQ(main.run(accounts->signInAgain(ann.id)), MailAccountsResult::offline());
}

TEST_F(MailAccountsSourceTest, ANewSignInResumesTheQueueHeldForIt) {
    make();
    main.run(accounts->start());
    google.enqueue({InMemoryGoogleSignIn::Account{"ann@example.com"}});
    const SignedInAccount ann = main.run(accounts->signIn(std::nullopt));
    waitForFirstPasses(1);
    // With the sync loops ended, it is the queue, not a sync pass, that comes upon the withdrawn
    // grant.
    main.run(accounts->stop());

    // Google withdraws the grant while the access token runs out: the archive finds the sign-in gone.
    google.revoke(ann.email);
    // A token that is still valid would carry the archive to Gmail without asking Google. The
    // expired one forces a refresh, which the revoked grant refuses.
    tokenStore().save(InMemoryGoogleSignIn::expiredTokens(ann.email), ann.id);
    AccountsRequestLog annRequests(annGmail);
    (void)main.run(source->perform(ThreadAction::archive(), {ThreadID{ann.id, "t1"}}));
    const auto queue = queues().at(ann.id);
    // The queue runs on the shared workers; this only waits for it to note the missing sign-in.
    while (queue->hold() != ActionQueue::Hold::needsReauth) std::this_thread::yield();
    EXPECT_EQ(main.run(accounts->accounts()).at(0).authState, SignedInAccount::AuthState::needsReauth);
    // The change never reached Gmail and stays in the queue, which is why the same archive can go
    // out after the new sign-in without being asked for again.
    EXPECT_EQ(annRequests.count("POST", "/threads/t1/modify"), 0);

    google.enqueue({InMemoryGoogleSignIn::Account{"ann@example.com"}});
    EXPECT_EQ(main.run(accounts->signInAgain(ann.id)), MailAccountsResult::connected(ann.email));
    EXPECT_TRUE(annRequests.waitFor("POST", "/threads/t1/modify", 1));
}

TEST_F(MailAccountsSourceTest, ADrainedQueueSyncsItsOwnAccount) {
    // With an hour between passes, the history requests counted at the end cannot come from the
    // regular loops.
    activeInterval = 1h;
    const SignedInAccount ann = storeAccount("a1", "ann@example.com");
    const SignedInAccount bob = storeAccount("b2", "bob@example.com");
    make();
    main.run(accounts->start());
    waitForFirstPasses(2);
    AccountsRequestLog annRequests(annGmail);
    AccountsRequestLog bobRequests(bobGmail);

    (void)main.run(source->perform(ThreadAction::archive(), {ThreadID{ann.id, "t1"}}));
    EXPECT_TRUE(annRequests.waitFor("POST", "/threads/t1/modify", 1));
    // The sync follows the queue's run, so it starts after the change reached Gmail.
    EXPECT_TRUE(annRequests.waitFor("GET", "/history", 1));
    // The counts are read after the stop, so they are final: one history request for Ann, whose
    // queue drained, and none for Bob.
    main.run(accounts->stop());
    EXPECT_EQ(annRequests.count("GET", "/history"), 1);
    EXPECT_EQ(bobRequests.count("GET", "/history"), 0);
}

TEST_F(MailAccountsSourceTest, ASpaceActionMakesTheSpaceLabelThroughTheAccountsEngine) {
    activeInterval = 1h;
    const SignedInAccount ann = storeAccount("a1", "ann@example.com");
    make();
    main.run(accounts->start());
    waitForFirstPasses(1);
    // Written straight into the store, so the space has no Gmail label yet and the action has to
    // make one.
    main.run(store.write([](Connection& db) {
        db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Clients', 'inbox', 0)");
    }));

    const ThreadActionOutcome outcome =
        main.run(source->perform(ThreadAction::addToSpace("s1"), {ThreadID{ann.id, "t1"}}));
    EXPECT_TRUE(std::holds_alternative<ThreadActionOutcome::Done>(outcome.value));
    bool made = false;
    // The label comes from the space's name, not its id: the space s1 called Clients gives
    // Spaces/Clients.
    for (const auto& label : annGmail.mailbox().labelNames()) made = made || label.second == "Spaces/Clients";
    EXPECT_TRUE(made);
}

TEST_F(MailAccountsSourceTest, RemovalTakesEverythingOfTheAccountUnlessTheKeyringRefuses) {
    // The failing case stays last because it leaves the account, its tokens and its files in
    // place, while each other case clears them for the one after it.
    const struct {
        const char* name;
        bool keyringFails;
        bool started;
    } cases[] = {
        {"with runtime", false, true},
        {"without runtime", false, false},
        {"keyring fails", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the accounts of the case before are stopped and dropped
        // before new ones are made.
        if (accounts) main.run(accounts->stop());
        accounts.reset();
        // Put in place before the account is stored and the accounts are made, so the whole case
        // runs on the token store that refuses to delete.
        if (c.keyringFails) tokens = std::make_shared<MailAccountsUndeletableTokens>();
        const SignedInAccount ann = storeAccount("a1", "ann@example.com");
        const auto folder = SyncEngine::attachmentFolder(ann.id, attachments);
        std::filesystem::create_directories(folder);
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before the removal looks for it.
        std::ofstream(folder / "kept.bin") << "bytes";
        make();
        if (c.started) {
            main.run(accounts->start());
            waitForFirstPasses(1);
            ASSERT_EQ(queues().count(ann.id), 1U);
        }

        // A refusing keyring ends the removal with an error after the engine and queue are gone
        // but before the row, tokens and attachments are. The checks below therefore use
        // keyringFails to mean that the stored things are kept.
        if (c.keyringFails) {
            EXPECT_THROW(main.run(accounts->remove(ann.id)), AuthError);
        } else {
            main.run(accounts->remove(ann.id));
        }
        EXPECT_EQ(accounts->engine(ann.id), nullptr);
        EXPECT_EQ(queues().count(ann.id), 0U);
        EXPECT_EQ(tokenStore().tokens(ann.id).has_value(), c.keyringFails);
        EXPECT_EQ(count("SELECT count(*) FROM account WHERE id = 'a1'"), c.keyringFails ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(folder / "kept.bin"), c.keyringFails);
        // Only a started account has had a pass that could store threads, so only there does a
        // count of zero say something.
        if (c.started && !c.keyringFails) {
            EXPECT_EQ(count("SELECT count(*) FROM thread WHERE account_id = 'a1'"), 0);
        }
    }
}

TEST_F(MailAccountsSourceTest, ARemovalSendsTheMailInItsUndoTimeFirstAndKeepsTheAccountWhileAMailCannotGo) {
    // The unreachable case comes second because it leaves the account and its mail stored, while
    // the first ends with both gone and the id free again.
    const struct {
        const char* name;
        bool gmailAnswers;
    } cases[] = {{"Gmail answers", true}, {"Gmail out of reach", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (accounts) main.run(accounts->stop());
        accounts.reset();
        const SignedInAccount ann = storeAccount("a1", "ann@example.com");
        make();
        main.run(accounts->start());
        waitForFirstPasses(1);
        const std::shared_ptr<MailComposer> composer = source->engine()->composer();
        const Draft draft = main.run(composer->draft(DraftIntent{DraftIntent::New{}}, ann.id));
        main.run(composer->update(draft.id, [](Draft& changed) {
            changed.to = {{std::nullopt, "dee@example.com"}};
            changed.subject = "Plants for the balcony";
            changed.bodyText = "Three pots of basil.";
        }));
        const SendReceipt receipt = main.run(composer->send(draft.id));
        // The mail must still be waiting here. Otherwise the send counted below could be the
        // ordinary one at the end of the undo time and not the removal's.
        ASSERT_GT(receipt.sendsAt.milliseconds, Timestamp::now().milliseconds) << "in its undo time";
        AccountsRequestLog requests(annGmail);
        // Gmail goes silent only after the first pass and the queuing of the mail, so it is the
        // removal that fails to get through.
        if (!c.gmailAnswers) annGmail.stopListening();

        if (c.gmailAnswers) {
            main.run(accounts->remove(ann.id));
        } else {
            EXPECT_THROW(main.run(accounts->remove(ann.id)), UnsentMailError);
        }
        EXPECT_EQ(requests.count("POST", "/messages/send"), c.gmailAnswers ? 1 : 0);
        EXPECT_EQ(count("SELECT count(*) FROM account WHERE id = 'a1'"), c.gmailAnswers ? 0 : 1);
        EXPECT_EQ(count("SELECT count(*) FROM pending_action WHERE kind = 'send'"), c.gmailAnswers ? 0 : 1);
        if (c.gmailAnswers) continue;
        // Kept, the account's queue carries the mail once Gmail answers again.
        EXPECT_EQ(queues().count(ann.id), 1U);
        EXPECT_NE(accounts->engine(ann.id), nullptr);
        annGmail.listenAgain();
        // Tells the queue that Gmail can be reached again, after which it sends the mail it kept.
        queues().at(ann.id)->setReachable(true);
        EXPECT_TRUE(requests.waitFor("POST", "/messages/send", 1));
    }
}

// The rounds of a scenario with random interleavings: `standard` unless VELMO_STRESS_ROUNDS asks
// for more in a local stress run.
int accountsStressRounds(int standard) {
    const char* asked = std::getenv("VELMO_STRESS_ROUNDS");
    // At least one round runs, even for a value that atoi reads as zero or less: "50" gives 50
    // rounds, while "0", "-3" and "abc" give one.
    return asked != nullptr ? std::max(1, std::atoi(asked)) : standard;
}

// Work started beside other work on the shared workers; its errors, cancellation included, are
// the scenario's business, not the test's.
Task accountsSpawnOp(std::function<asio::awaitable<void>()> op) {
    // A coroutine lambda reads its captures from the closure object, not from its own frame. The
    // closure is therefore handed over to the spawn below and not left behind as a local of this
    // function.
    auto body = [op = std::move(op)]() -> asio::awaitable<void> {
        try {
            co_await op();
        } catch (...) {
            // The scenario's own business, as said above; the test checks its outcome elsewhere.
        }
    };
    return Task::spawn(AsyncRuntime::shared().workers(), std::move(body));
}

// Blocks the calling thread until the tasks have ended, one after the other. The try sits inside
// the loop, so a task that ends with an error does not keep the later ones from being joined.
void accountsJoinAll(const std::vector<Task>& tasks) {
    for (const Task& task : tasks) {
        try {
            blockOn(AsyncRuntime::shared().workers(), task.join());
        } catch (...) {
            // Each task's error is the scenario's business; only that all of them ended counts here.
        }
    }
}

// Waits, with a bound, until `done` holds; false when it never did.
bool accountsWaitUntil(const std::function<bool()>& done) {
    // The sleeps last at least 1 ms each, so the bound is 30 seconds or somewhat more. The check
    // after the loop takes in a change made during the last sleep.
    for (int spins = 0; spins < 30'000; ++spins) {
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

// The lines "sync" and "offline" give "sync, offline", and an empty list gives an empty string.
std::string accountsJoined(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : ", ") + line;
    return joined;
}

TEST_F(MailAccountsSourceTest, ARemovedAccountStaysGoneWhateverRanAcrossItsRemoval) {
    // Round r draws from seed 181001 + r, which the trace prints. The same seed repeats the same
    // choices, but not the same timing between the threads.
    const unsigned seed = 181'001;
    for (int round = 0; round < accountsStressRounds(3); ++round) {
        std::minstd_rand random(seed + static_cast<unsigned>(round));
        std::vector<std::string> log;
        SCOPED_TRACE("seed " + std::to_string(seed + static_cast<unsigned>(round)));
        if (accounts) main.run(accounts->stop());
        accounts.reset();
        source.reset();
        const SignedInAccount ann = storeAccount("a1", "ann@example.com");
        storeAccount("b2", "bob@example.com");
        make(true, std::nullopt, nullptr, AsyncRuntime::shared().workers());
        main.run(accounts->start());
        // Held weakly, so the test does not keep the engine and queue alive itself and can see at
        // the end of the round that they are gone.
        const std::weak_ptr<SyncEngine> annEngine = accounts->engine(ann.id);
        const std::weak_ptr<ActionQueue> annQueue = queues().at(ann.id);
        // The work below refers to this loader by reference, so all of it has to be joined before
        // the round ends.
        AccountContentLoader loader(accounts->runtimes(), store);
        const std::vector<std::function<asio::awaitable<void>()>> kinds = {
            [this, ann] { return accounts->syncNow(ann.id); },
            [this] { return accounts->syncNow(std::nullopt); },
            [&loader] { return loader.refreshAll(); },
            [&loader, ann] { return loader.openThread(ann.id, "t1"); },
            [this, ann]() -> asio::awaitable<void> {
                std::vector<ThreadID> threads{ThreadID{ann.id, "t1"}};
                (void)co_await source->perform(ThreadAction::markRead(), std::move(threads));
            },
            [this] { return accounts->setOnline(false); },
            [this] { return accounts->setOnline(true); },
        };
        // Matches the list of kinds by index, so a new kind needs its name at the same place.
        const char* const names[] = {"sync ann", "sync all", "refresh all", "open t1", "mark read", "offline", "online"};

        std::vector<Task> work;
        std::optional<Task> removal;
        // The draw gives 0 to 5 while the steps run to 6, so the removal is always started and at
        // least two pieces of work start after it. With 0 it comes before all of them.
        const int removeAt = static_cast<int>(random() % 6);
        for (int step = 0; step < 7; ++step) {
            if (step == removeAt) {
                removal = accountsSpawnOp([this, ann] { return accounts->remove(ann.id); });
                log.emplace_back("remove");
            }
            const std::size_t kind = random() % kinds.size();
            work.push_back(accountsSpawnOp(kinds[kind]));
            log.emplace_back(names[kind]);
            // About one piece of work in four is cancelled right after it was started, which may
            // catch it before it begins, midway or already finished.
            if (random() % 4 == 0) {
                work.back().cancel();
                log.back() += " (cancelled)";
            }
        }
        // The removal is joined first, because the engine has to be gone once it ends, even while
        // the other work still runs.
        accountsJoinAll({*removal});
        SCOPED_TRACE("work: " + accountsJoined(log));
        EXPECT_EQ(accounts->engine(ann.id).get(), nullptr);
        accountsJoinAll(work);

        // Whatever asks for the account afterwards builds nothing for it and writes nothing of it.
        main.run(accounts->setOnline(false));
        main.run(accounts->setOnline(true));
        main.run(accounts->syncNow(std::nullopt));
        main.run(accounts->syncNow(ann.id));
        main.run(loader.refreshAll());
        (void)main.run(source->perform(ThreadAction::archive(), {ThreadID{ann.id, "t1"}}));
        EXPECT_EQ(accounts->engine(ann.id).get(), nullptr);
        EXPECT_FALSE(accounts->runtimes()->find(ann.id).has_value());
        EXPECT_EQ(queues().count(ann.id), 0U);
        for (const char* table : {"account", "thread", "message", "pending_action"}) {
            // The account table is keyed by its own id, while the other tables name the account in
            // account_id.
            const std::string column = std::string(table) == "account" ? "id" : "account_id";
            EXPECT_EQ(count("SELECT count(*) FROM " + std::string(table) + " WHERE " + column + " = 'a1'"), 0) << table;
        }

        // Nothing holds the removed engine or queue once the runtime is stopped and let go.
        main.run(accounts->stop());
        accounts.reset();
        source.reset();
        // Waited for instead of checked at once, since work on the shared workers may still be
        // letting go of its last references.
        EXPECT_TRUE(accountsWaitUntil([&] { return annEngine.expired(); })) << "the removed engine runs on";
        EXPECT_TRUE(accountsWaitUntil([&] { return annQueue.expired(); })) << "the removed queue runs on";
        // Stops at the first failing round, so the next one does not build on its leftovers.
        if (HasFailure()) return;
    }
}

TEST_F(MailAccountsSourceTest, NothingAskedWhileTheRemovalWaitsOnTheKeyringGivesTheAccountARuntimeOrAQueue) {
    // This token store reports through one promise that a deletion has begun and holds it until
    // the other is set, which keeps the removal halfway for as long as the test needs.
    const auto keyring = std::make_shared<MailAccountsHeldTokenDeletion>();
    tokens = keyring;
    const SignedInAccount ann = storeAccount("a1", "ann@example.com");
    make(true, std::nullopt, nullptr, AsyncRuntime::shared().workers());
    main.run(accounts->start());
    waitForFirstPasses(1);
    const Task removal = accountsSpawnOp([this, ann] { return accounts->remove(ann.id); });
    // Only from here on is the removal known to have reached the keyring. Requests made earlier
    // might simply have run before it.
    ASSERT_EQ(keyring->entered.get_future().wait_for(30s), std::future_status::ready);

    // The account is still stored while the keyring answers.
    main.run(accounts->syncNow(ann.id));
    main.run(accounts->setOnline(false));
    main.run(accounts->setOnline(true));
    (void)main.run(source->perform(ThreadAction::archive(), {ThreadID{ann.id, "t1"}}));
    // The row is still stored, yet neither the sync nor the change to online may give the account
    // a new runtime.
    EXPECT_EQ(accounts->engine(ann.id).get(), nullptr);
    // Has to come before the join, which would otherwise wait for a deletion that is itself
    // waiting for this.
    keyring->release.set_value();
    accountsJoinAll({removal});
    // The join swallows the removal's errors, so the missing tokens are what shows that it got
    // through the deletion.
    EXPECT_FALSE(tokenStore().tokens(ann.id).has_value()) << "the removal did not end";

    main.run(accounts->syncNow(std::nullopt));
    (void)main.run(source->perform(ThreadAction::markRead(), {ThreadID{ann.id, "t1"}}));
    EXPECT_EQ(accounts->engine(ann.id).get(), nullptr);
    EXPECT_EQ(queues().count(ann.id), 0U);
}

TEST_F(MailAccountsSourceTest, ASyncAskedAfterTheActionsOnAThreadEndsWithGmailsLabels) {
    activeInterval = 1h;  // only the queue's syncs and the test's run
    const SignedInAccount ann = storeAccount("a1", "ann@example.com");
    make(true, std::nullopt, nullptr, AsyncRuntime::shared().workers());
    main.run(accounts->start());
    waitForFirstPasses(1);
    const ThreadID thread{ann.id, "t1"};
    const std::vector<ThreadAction> actions = {ThreadAction::archive(), ThreadAction::markRead(),
                                               ThreadAction::markUnread(), ThreadAction::returnToInbox()};
    const char* const actionNames[] = {"archive", "mark read", "mark unread", "move to inbox"};
    // Stored and Gmail's: whether the thread is in the inbox and whether it is unread.
    auto stored = [this] {
        // Gives inbox first and unread second, the same order as the function below, so the two
        // pairs can be compared. A missing thread gives an empty optional.
        return store.readSync([](Connection& db) {
            return db.fetchOne("SELECT in_inbox, is_unread FROM thread WHERE account_id = 'a1' AND id = 't1'", {},
                               [](const Row& row) { return std::make_pair(row.int64(0) != 0, row.int64(1) != 0); });
        });
    };
    // A flag is set when at least one message of the thread has the label: INBOX on one message
    // and UNREAD on another give true for both. Without messages of t1 both stay false.
    auto gmails = [this] {
        std::pair<bool, bool> flags{false, false};
        for (const FakeGmailMessage& message : annGmail.mailbox().messages()) {
            if (message.threadId != "t1") continue;
            for (const std::string& label : message.labelIds) {
                flags.first = flags.first || label == "INBOX";
                flags.second = flags.second || label == "UNREAD";
            }
        }
        return flags;
    };
    auto text = [](const std::optional<std::pair<bool, bool>>& flags) -> std::string {
        if (!flags) return "no thread";
        return std::string(flags->first ? "inbox" : "archived") + (flags->second ? ", unread" : ", read");
    };

    const unsigned seed = 181'002;
    // Nothing is reset between the rounds: each starts from the labels that the one before left in
    // the store and in Gmail.
    for (int round = 0; round < accountsStressRounds(8); ++round) {
        std::minstd_rand random(seed + static_cast<unsigned>(round));
        std::vector<std::string> log;
        std::vector<Task> work;
        for (int step = 0; step < 6; ++step) {
            // Draws 0 to 3 pick an action, 4 changes the connectivity, and 5 and 6 both start a
            // sync, so a sync comes up about twice as often as a given action.
            const unsigned kind = random() % 7;
            if (kind < 4) {
                const ThreadAction action = actions[kind];
                work.push_back(accountsSpawnOp([this, action, thread]() -> asio::awaitable<void> {
                    std::vector<ThreadID> threads{thread};
                    (void)co_await source->perform(action, std::move(threads));
                }));
                log.emplace_back(actionNames[kind]);
            } else if (kind == 4) {
                const bool online = random() % 2 == 0;
                work.push_back(accountsSpawnOp([this, online] { return accounts->setOnline(online); }));
                log.emplace_back(online ? "online" : "offline");
            } else {
                // A pass that may begin before an action is carried and end after.
                const std::shared_ptr<SyncEngine> engine = accounts->engine(ann.id);
                work.push_back(accountsSpawnOp([engine]() -> asio::awaitable<void> { (void)co_await engine->sync(); }));
                log.emplace_back("sync");
            }
            if (random() % 4 == 0) {
                // A cancelled action may or may not have been stored. Both are fine, because the
                // end compares the store with Gmail and not with the list of actions.
                work.back().cancel();
                log.back() += " (cancelled)";
            }
        }
        accountsJoinAll(work);
        // The last connectivity change may have been to offline, which holds the queue, and the
        // wait below would then run out with actions still queued.
        main.run(accounts->setOnline(true));
        const std::string open =
            "SELECT count(*) FROM pending_action WHERE account_id = 'a1' AND state IN ('queued', 'running')";
        ASSERT_TRUE(accountsWaitUntil([&] { return count(open) == 0; })) << "the queue never carried every action";

        (void)main.run(accounts->engine(ann.id)->sync());
        // Read after a sync that began once no action was queued or running. A pass begun earlier
        // could have fetched labels from before the last change.
        const std::optional<std::pair<bool, bool>> synced = stored();
        const std::pair<bool, bool> remote = gmails();
        // Gmail's pair is wrapped in an optional so that a thread missing from the store counts as
        // a difference. A mismatch ends the test, since the next round would start from it.
        ASSERT_EQ(synced, std::optional(remote))
            << "seed " << seed + static_cast<unsigned>(round) << "; actions: " << accountsJoined(log)
            << "; stored: " << text(synced) << "; Gmail: " << text(remote);
    }
}

}  // namespace
}  // namespace velmo
