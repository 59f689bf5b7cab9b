/*
 * Drives the fake account stack through launch, sign-in, control words, search and sending, with
 * in-memory mailboxes in place of Gmail. The fixture puts its fakes on one temporary folder and
 * one manually pumped main executor, so work on that executor moves on while a test runs it, and
 * work on the shared workers is awaited with blockOn. A fixture test typically makes a fake from
 * option words, starts its mail, applies control words through the controller and waits for their
 * effect. Effects are read in two places: the SQL store shows what the sync brought in, and a
 * mailbox's state and call list show what reached Gmail's side.
 */
#include "ui/accounts/fake_accounts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/accounts/mail_accounts.hpp"
#include "core/actions/mail_action_provider.hpp"
#include "core/actions/recording_unsubscribe_transport.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/practice/in_memory_gmail.hpp"
#include "core/sync/sync_engine.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/recording_log_sink.hpp"
#include "platform/sqlite/connection.hpp"
#include "ui/accounts/mail_accounts_source.hpp"
#include "ui/sources/mail_search_transport.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Owning strings, because mailboxes are looked up by a std::string address. Index 0 is the address
// whose mailbox can also get the alias and code mails; index 1 gets the sample threads alone.
const std::string kFakePrimary(FakeMailboxes::addresses[0]);
const std::string kFakeStudio(FakeMailboxes::addresses[1]);

// Controller stand-in for the words that start sign-ins.
class FakeTestController final : public FakeAccountController {
public:
    // Keeps a reference, so the fake has to outlive the controller. In the fixture it does,
    // because the fixture owns its fakes until after the test body.
    explicit FakeTestController(FakeAccounts& fake) : fake_(fake) {}
    [[nodiscard]] bool isSigningIn() const override { return signingIn; }
    void clearFailure() override { ++failuresCleared; }
    // An empty accountID adds an account and a set one signs that account in again. The argument
    // is taken by value, so it stays alive in the coroutine frame across the awaits. The result is
    // appended after the sign-in has ended, which lets tests wait on results.size() as the sign of
    // completion.
    asio::awaitable<void> connect(std::optional<std::string> accountID) override {
        co_await fake_.prepareSignIn(accountID);
        // Two awaits in one conditional expression are miscompiled by g++ 12: one statement each.
        if (accountID) {
            results.push_back(co_await fake_.mail()->signInAgain(*accountID));
        } else {
            results.push_back(co_await fake_.mail()->connect(std::nullopt));
        }
    }

    // Set by a test to pretend that a sign-in is already running.
    bool signingIn = false;
    int failuresCleared = 0;
    std::vector<AccountConnectionResult> results;

private:
    FakeAccounts& fake_;
};

// The mailbox is passed by value, so the coroutine owns its handle while suspended. Copies share
// one mailbox state, which is why the caller can read the recorded call from its own copy.
asio::awaitable<void> fakeTestProfile(InMemoryGmail gmail) { (void)co_await gmail.profile(); }
asio::awaitable<void> fakeTestLabels(InMemoryGmail gmail) { (void)co_await gmail.labels(); }

// The order of these calls is the order of the log lines that LogEachChangeThatReachesThem
// expects, so the two have to change together.
asio::awaitable<void> fakeTestChanges(InMemoryGmail gmail) {
    (void)co_await gmail.profile();
    // Labels to add come first and labels to remove second: an empty list and then INBOX is
    // recorded as "+[]-[INBOX]".
    std::vector<std::string> none;
    std::vector<std::string> inbox{"INBOX"};
    (void)co_await gmail.modifyThread("sample-0000", std::move(none), std::move(inbox), GmailPriority::userInitiated);
    // One batch with two items, again added before removed: sample-0001 gains STARRED and
    // sample-0002 loses UNREAD.
    std::vector<GmailThreadModify> items{{"sample-0001", {"STARRED"}, {}}, {"sample-0002", {}, {"UNREAD"}}};
    (void)co_await gmail.modifyThreads(std::move(items), GmailPriority::userInitiated);
    (void)co_await gmail.trashThread("sample-0003", GmailPriority::userInitiated);
}

// Member order matters here. Members are destroyed in reverse, so the fakes go first, while the
// executor and the temporary folder they were given still exist.
struct FakeAccountsFixture : ::testing::Test {
    TemporaryDirectory support;
    ManualMainExecutor main;
    std::shared_ptr<RecordingUnsubscribeTransport> unsubscriber = std::make_shared<RecordingUnsubscribeTransport>();
    std::vector<std::unique_ptr<FakeAccounts>> made;

    // Stops the stacks while all members are still alive, then drains the main executor so that
    // work already queued there does not outlast the fakes. A fake whose store was refused, or
    // that never made its mail, has no mail to stop.
    ~FakeAccountsFixture() override {
        for (auto& fake : made) {
            if (fake->mail()) blockOn(AsyncRuntime::shared().workers(), fake->mail()->stop());
        }
        main.runUntilNoWork();
    }

    // Fakes of one test share the support folder, so a later fake can open the database an earlier
    // one left. The returned reference survives further calls, since the vector holds pointers and
    // growing it does not move the fakes. The default of 3 threads is the number the sync tests
    // wait for.
    FakeAccounts& fake(std::string_view option, int threads = 3) {
        FakeAccounts::Environment environment{support.path(), main.executor(), unsubscriber, 20'000ms};
        made.push_back(std::make_unique<FakeAccounts>(option, threads, std::move(environment)));
        return *made.back();
    }

    // Makes the mail on the main executor and starts it on the workers. A refused store path gives
    // null, which is returned without a start, so tests can check for the refusal.
    std::shared_ptr<MailAccounts> start(FakeAccounts& accounts, std::optional<std::string> storePath = std::nullopt) {
        auto mail = main.run(accounts.makeMail(std::move(storePath)));
        if (mail) blockOn(AsyncRuntime::shared().workers(), mail->start());
        return mail;
    }

    // The tests rely on the order of this list: with two accounts signed in, the primary is at 0
    // and the studio at 1.
    std::vector<SignedInAccount> accountsOf(const std::shared_ptr<MailAccounts>& mail) {
        return blockOn(AsyncRuntime::shared().workers(), mail->accounts());
    }

    std::int64_t storedThreads(const std::shared_ptr<MailAccounts>& mail, const std::string& accountID) {
        Store store = mail->store();
        return store.readSync([&](Connection& db) {
            return db.fetchInt64("SELECT count(*) FROM thread WHERE account_id = '" + accountID + "'").value_or(0);
        });
    }

    // Whether every stored message of the account has its body stored too: the sync fetches bodies
    // after the threads, and a body fetched later carries whatever Gmail's side holds by then.
    bool storedAllBodies(const std::shared_ptr<MailAccounts>& mail, const std::string& accountID) {
        Store store = mail->store();
        return store.readSync([&](Connection& db) {
            // Counts the messages that lack a body. A missing count reads as 1, meaning not done
            // yet, so a waiting caller goes on waiting. An account with no messages gives 0 and
            // therefore true, which is why the search test first waits for the threads.
            return db.fetchInt64("SELECT count(*) FROM message WHERE account_id = '" + accountID +
                                 "' AND id NOT IN (SELECT message_id FROM message_body WHERE account_id = '" + accountID +
                                 "')")
                       .value_or(1) == 0;
        });
    }

    bool hasThread(const std::shared_ptr<MailAccounts>& mail, const std::string& accountID, const std::string& threadID) {
        Store store = mail->store();
        return store.readSync([&](Connection& db) {
            return db.fetchInt64("SELECT count(*) FROM thread WHERE account_id = '" + accountID + "' AND id = '" +
                                 threadID + "'")
                       .value_or(0) == 1;
        });
    }

    // Runs the main executor until the condition holds or 20 seconds pass. The result has to be
    // asserted, because a timeout shows up as false and not as a failure of its own.
    bool until(const std::function<bool()>& reached) { return main.runUntil(reached, 20s); }
};

TEST_F(FakeAccountsFixture, ReadsItsOptionWords) {
    // The rows pin down how the words are read: extra spaces do not matter, "two" wins over "one"
    // in either order, and case counts, so "Two ONE" signs nobody in. Unknown words are ignored,
    // and a thread number of 0 becomes 1.
    const struct {
        const char* option;
        int threads;
        int signedIn;
        bool holds;
        bool filed;
        bool filtered;
        int threadCount;
    } cases[] = {
        {"", 260, 0, false, false, false, 260},
        {"one two", 260, 2, false, false, false, 260},
        {"  two  one ", 10, 2, false, false, false, 10},
        {"filed filtered hold", 5, 0, true, true, true, 5},
        {"Two ONE unknown", 0, 0, false, false, false, 1},
    };
    for (const auto& c : cases) {
        // No mail is made for these fakes, so the checks see what the constructor alone has set.
        FakeAccounts& accounts = fake(c.option, c.threads);
        EXPECT_EQ(accounts.signedInAtLaunch(), c.signedIn) << c.option;
        EXPECT_EQ(accounts.holdsAtLaunch(), c.holds) << c.option;
        accounts.mailboxes().withState([&](FakeMailboxes::State& state) {
            EXPECT_EQ(state.isFiled, c.filed) << c.option;
            EXPECT_EQ(state.isFiltered, c.filtered) << c.option;
            EXPECT_EQ(state.threadCount, c.threadCount) << c.option;
            EXPECT_FALSE(state.latency) << c.option;
        });
    }
    // "slow" is the word behind the 400 ms; the rows above, without it, leave the latency unset.
    FakeAccounts& filtered = fake("filed filtered aliases codes slow");
    filtered.mailboxes().withState([](FakeMailboxes::State& state) { EXPECT_EQ(state.latency, 400ms); });
    std::vector<std::string> names;
    // Asking for the mailbox creates it, and the two labels are added then because the filtered
    // flag is already set.
    for (const auto& [id, name] : filtered.mailboxes().gmail(kFakeStudio).labelNames()) {
        if (name == "Respond" || name == "Receipts 2019") names.push_back(id + " " + name);
    }
    // Made in this order: "Respond" gets the lower label number.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_THAT(names[0], ::testing::EndsWith("Respond"));
}

TEST_F(FakeAccountsFixture, BuildsNoStoreForTheLiveDatabaseOrANameThatIsNoFile) {
    // The names cover the live database, its -wal, -shm and -journal companions, with and without
    // a folder in front, and the empty and dot names that cannot be a file.
    for (const char* path : {"/any/folder/mail.sqlite", "mail.sqlite", ".", "..", "", "/x/mail.sqlite-wal",
                             "mail.sqlite-shm", "dir/mail.sqlite-journal"}) {
        EXPECT_EQ(start(fake("one"), std::string(path)), nullptr) << path;
    }
    // The refusals must also leave nothing behind: these fakes share one folder, so a database
    // created by one of them would be found here.
    EXPECT_FALSE(std::filesystem::exists(support.path() / "mail.sqlite"));
    // Only the last part of the path counts: "/elsewhere/practice.sqlite" is created as
    // practice.sqlite inside the support folder. The empty option signs nobody in, so the store
    // opens without accounts.
    const auto mail = start(fake(""), std::string("/elsewhere/practice.sqlite"));
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(std::filesystem::exists(support.path() / "practice.sqlite"));
    EXPECT_TRUE(accountsOf(mail).empty());
}

TEST_F(FakeAccountsFixture, ARestartRefreshesTheStoredAccountAndSignsInOnlyTheNewOne) {
    {
        // The first run leaves one signed-in account in practice.sqlite. It is stopped before the
        // second run opens the same file, as it would be in a real restart.
        FakeAccounts& first = fake("one");
        const auto mail = start(first, std::string("practice.sqlite"));
        ASSERT_EQ(accountsOf(mail).size(), 1u);
        blockOn(AsyncRuntime::shared().workers(), mail->stop());
    }
    // "two" asks for two addresses, but the primary is already in the store, so a single sign-in
    // remains to be done.
    FakeAccounts& second = fake("two");
    const auto mail = start(second, std::string("practice.sqlite"));
    const auto accounts = accountsOf(mail);
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].email, kFakePrimary);
    EXPECT_EQ(accounts[1].email, kFakeStudio);
    // Only the studio address went through the consent page of this run.
    EXPECT_EQ(second.google().loginHints().size(), 1u);
    // The primary's expired tokens are refreshed at the fake Google by its first call.
    EXPECT_TRUE(until([&] {
        // Polled because the refresh follows the account's first call, which may come after start
        // has returned. Missing tokens count as not fresh yet.
        const auto tokens = second.tokens()->tokens(accounts[0].id);
        return tokens && tokens->isFresh(std::chrono::system_clock::now(), 0s);
    }));
}

TEST_F(FakeAccountsFixture, HoldsTheMailboxesOnlyAfterTheLaunchSignInAndReleasesInArrivalOrder) {
    // The account must be signed in although "hold" is set, so the hold cannot have come before
    // the launch sign-in.
    FakeAccounts& accounts = fake("hold one");
    const auto mail = start(accounts);
    ASSERT_EQ(accountsOf(mail).size(), 1u);
    // The studio is not signed in here, so no sync adds calls to its list and the exact count of
    // two further calls can be checked.
    InMemoryGmail studio = accounts.mailboxes().gmail(kFakeStudio);
    EXPECT_TRUE(studio.withState([](const InMemoryGmail::State& state) { return state.isHeld; }));

    // Both calls wait on the one-threaded main executor, so they go on exactly in the order the
    // hold lets them.
    const auto before = studio.calls().size();
    const Task first = Task::spawn(main.executor(), [&] { return fakeTestProfile(studio); });
    // Waits until the first call is parked before the second is spawned. Without this wait the
    // arrival order, which is what the test checks, would not be settled.
    ASSERT_TRUE(until([&] { return studio.withState([](const InMemoryGmail::State& s) { return s.waiters.size(); }) == 1; }));
    const Task second = Task::spawn(main.executor(), [&] { return fakeTestLabels(studio); });
    ASSERT_TRUE(until([&] { return studio.withState([](const InMemoryGmail::State& s) { return s.waiters.size(); }) == 2; }));
    FakeTestController controller(accounts);
    accounts.apply("release", controller);
    // The released calls need the main executor to go on, so the wait has to pump it.
    ASSERT_TRUE(until([&] { return first.isFinished() && second.isFinished(); }));
    const auto calls = studio.calls();
    ASSERT_EQ(calls.size(), before + 2);
    EXPECT_EQ(calls[before], "profile");
    EXPECT_EQ(calls[before + 1], "labels");
}

TEST_F(FakeAccountsFixture, RunsTheWholeAccountStackAndItsControlWords) {
    FakeAccounts& accounts = fake("two");
    const auto mail = start(accounts);
    const auto signedIn = accountsOf(mail);
    ASSERT_EQ(signedIn.size(), 2u);
    const std::string primaryID = signedIn[0].id;
    // The archive below names a sample thread, so the first sync has to have stored the primary's
    // three threads before it.
    ASSERT_TRUE(until([&] { return storedThreads(mail, primaryID) == 3; }));
    FakeTestController controller(accounts);

    // An archive and a send through the runtime's provider reach the primary mailbox.
    const auto provider = mail->actionProvider(primaryID);
    // Archiving takes INBOX off the thread, which the report at the end shows as
    // "modify:sample-0001:+[]-[INBOX]".
    blockOn(AsyncRuntime::shared().workers(), provider->perform(MailAction{MailAction::Archive{}}, "sample-0001", {}));
    (void)blockOn(AsyncRuntime::shared().workers(),
                  provider->send(RawMail{"From: " + kFakePrimary + "\r\nTo: ann@example.org\r\nSubject: Hi\r\n"
                                         "Message-ID: <m1@example.com>\r\n\r\nHello\r\n",
                                         std::nullopt, "m1@example.com"}));

    // Arrivals: "deliver" is arrival 1, "code" code arrival 2.
    accounts.apply("deliver", controller);
    // Both words draw on one counter, so the code mail after one delivery is "code-arrival-2" and
    // not "code-arrival-1".
    accounts.apply("code", controller);
    EXPECT_EQ(accounts.arrivals(), 2);
    InMemoryGmail primary = accounts.mailboxes().gmail(kFakePrimary);
    EXPECT_EQ(primary.labelIDs("code-arrival-2"), (std::set<std::string>{"CATEGORY_PERSONAL", "IMPORTANT", "INBOX", "UNREAD"}));
    // The words put mail into the mailbox; it reaches the store through a later sync, so its
    // arrival there is waited for.
    EXPECT_TRUE(until([&] {
        return hasThread(mail, primaryID, "arrival-1") && hasThread(mail, primaryID, "code-arrival-2");
    }));

    // "limit" fails only the primary; the studio mailbox keeps answering.
    InMemoryGmail studio = accounts.mailboxes().gmail(kFakeStudio);
    accounts.apply("lag", controller);
    accounts.apply("limit", controller);
    // Counted after "limit" and before "sync", so growth shows that the studio is still being
    // called while the primary has its outage.
    const auto studioCalls = studio.calls().size();
    accounts.apply("sync", controller);
    EXPECT_TRUE(until([&] { return studio.calls().size() > studioCalls; }));
    EXPECT_TRUE(primary.withState([](const InMemoryGmail::State& s) { return s.outage.has_value(); }));
    accounts.apply("recover", controller);
    EXPECT_FALSE(primary.withState([](const InMemoryGmail::State& s) { return s.outage.has_value(); }));
    // "recover" ends the outage but leaves the delay that "lag" set, so 2500 ms still stands.
    EXPECT_EQ(studio.withState([](const InMemoryGmail::State& s) { return s.latency; }), 2500ms);

    // The report, by address.
    main.runUntilIdle();
    const auto lines = accounts.reportLines();
    ASSERT_EQ(lines.size(), 2u);
    // The numbers of calls depend on timing and are matched as digits. The actions are exact: the
    // archive and the send are listed in order, while the two arrivals, which are not the user's
    // changes, are absent.
    EXPECT_THAT(lines[0], ::testing::MatchesRegex("fake robin.hale@example.com: [0-9]+ calls, [0-9]+ history, "
                                                  "actions \\[modify:sample-0001:\\+\\[\\]-\\[INBOX\\] send\\]"));
    EXPECT_THAT(lines[1], ::testing::StartsWith("fake studio@example.org: "));
    EXPECT_THAT(lines[1], ::testing::EndsWith("actions []"));
    // Neither the archive nor the send may cause an unsubscribe request; the recording transport
    // would have kept it.
    EXPECT_TRUE(unsubscriber->requests().empty());
}

// The search of one query over the source, read until the provider's part has settled.
ThreadListSnapshot fakeSearchSettled(StoreInboxSource& source, ThreadQuery query) {
    InboxStream<ThreadListSnapshot> stream = source.threads(std::move(query));
    std::optional<ThreadListSnapshot> last;
    // The bound keeps a provider that never settles from looping for ever. After 50 reads the last
    // snapshot still says searching, and the caller's check of the provider state fails on it.
    for (int read = 0; read < 50; ++read) {
        last = blockOn(AsyncRuntime::shared().workers(), stream.next());
        // A stream that has ended gives an empty snapshot, and a snapshot without a search part is
        // returned as it is, since there is no provider to wait for.
        if (!last || !last->search) return last.value_or(ThreadListSnapshot{});
        const SearchSummary::Provider provider = last->search->provider;
        if (provider != SearchSummary::Provider::searching) break;
    }
    // Filled by now: the loop has run at least once, and an empty read would have returned above.
    return *last;
}

std::size_t fakeMessageSearches(const InMemoryGmail& gmail) {
    const std::vector<std::string> calls = gmail.calls();
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
        // Compares the start of the call line, so whatever follows the call's name does not
        // matter.
        return call.starts_with("listMessages");
    }));
}

TEST_F(FakeAccountsFixture, TheInboxSearchAsksEachRunningAccountsGmailAndAddsWhatOnlyItFound) {
    FakeAccounts& accounts = fake("two");
    // Uses makeMail directly instead of start(), because the source is to be built on the mail
    // before its accounts are started.
    const auto mail = main.run(accounts.makeMail(std::nullopt));
    ASSERT_TRUE(mail);
    const auto source = makeMailAccountsSource(mail, accounts.spaceIcons(), accounts.draftFiles());
    blockOn(AsyncRuntime::shared().workers(), mail->start());
    const auto signedIn = accountsOf(mail);
    ASSERT_EQ(signedIn.size(), 2u);
    const std::string primaryID = signedIn[0].id;
    const std::string studioID = signedIn[1].id;
    ASSERT_TRUE(until([&] { return storedThreads(mail, primaryID) == 3 && storedThreads(mail, studioID) == 3; }));
    // The word is put on Gmail's side only once the bodies are stored, or a late fetch would bring it
    // into the local search.
    ASSERT_TRUE(until([&] { return storedAllBodies(mail, primaryID); }));

    // The word stands only in a body on Gmail's side, which the local search cannot read.
    InMemoryGmail primary = accounts.mailboxes().gmail(kFakePrimary);
    InMemoryGmail studio = accounts.mailboxes().gmail(kFakeStudio);
    // Writes into the mailbox state directly, not through a Gmail call, so the stored copy of the
    // body keeps its old text.
    primary.withState([](InMemoryGmail::State& state) {
        const std::string first = state.threads.at("sample-0001").front();
        state.messages.at(first).text = "Directions to the Zanzibar workshop.";
    });
    // Earlier work may have listed messages too, so the checks below compare against these counts
    // and not against zero.
    const std::size_t primaryBefore = fakeMessageSearches(primary);
    const std::size_t studioBefore = fakeMessageSearches(studio);

    ThreadQuery query;
    // The lower-case query is meant to match "Zanzibar" in the body, so the search has to ignore
    // case.
    query.search = ThreadSearch{"zanzibar", SearchScope::allMail(), true};
    const ThreadListSnapshot found = fakeSearchSettled(*source, query);
    ASSERT_TRUE(found.search);
    EXPECT_EQ(found.search->provider, SearchSummary::Provider::included);
    ASSERT_EQ(found.sections.size(), 1u);
    ASSERT_EQ(found.sections[0].threads.count(), 1);
    const ThreadSummary row = found.sections[0].threads[0];
    EXPECT_EQ(row.id, (ThreadID{primaryID, "sample-0001"}));
    ASSERT_TRUE(row.match);
    // Marks the row as found by Gmail's search and not by the local one, which had no such word to
    // find.
    EXPECT_TRUE(row.match->isFromProvider);
    EXPECT_EQ(fakeMessageSearches(primary), primaryBefore + 1);
    EXPECT_EQ(fakeMessageSearches(studio), studioBefore + 1);

    // A word in no mail anywhere adds nothing.
    query.search->text = "xylophonist";
    const ThreadListSnapshot none = fakeSearchSettled(*source, query);
    ASSERT_TRUE(none.search);
    EXPECT_EQ(none.search->provider, SearchSummary::Provider::included);
    EXPECT_TRUE(none.sections.empty());

    // Over a fixed list of searchers, an account without one is not asked.
    StoreInboxSource::Options options;
    // The primary's engine is given twice on purpose; the list keeps one searcher per account, and
    // the studio gets none.
    options.searchTransport = MailSearchTransport::fromRemotes({mail->engine(primaryID), mail->engine(primaryID)});
    const auto fixed = StoreInboxSource::make(mail->store(), std::move(options));
    // This copy still searches for "xylophonist". The word does not matter, since the studio has
    // no searcher to ask.
    ThreadQuery studioOnly = query;
    studioOnly.accountID = studioID;
    const ThreadListSnapshot unavailable = fakeSearchSettled(*fixed, studioOnly);
    ASSERT_TRUE(unavailable.search);
    EXPECT_EQ(unavailable.search->provider, SearchSummary::Provider::unavailable);
    ThreadQuery primaryOnly = query;
    primaryOnly.accountID = primaryID;
    // Goes back to the word that one thread holds, so that an answer can be told from an empty
    // result.
    primaryOnly.search->text = "zanzibar";
    const ThreadListSnapshot asked = fakeSearchSettled(*fixed, primaryOnly);
    ASSERT_TRUE(asked.search);
    EXPECT_EQ(asked.search->provider, SearchSummary::Provider::included);
    EXPECT_EQ(asked.sections.at(0).threads.count(), 1);
    // The two are the "zanzibar" and "xylophonist" searches through the accounts' source; both
    // searches over the fixed list left the studio alone.
    EXPECT_EQ(fakeMessageSearches(studio), studioBefore + 2) << "only the accounts' own source asked the studio";
}

TEST(MailSearchTransport, AFixedListKeepsTheFirstSearcherOfEachAccount) {
    // A searcher that knows its account and nothing else. Two of them can share an id, so the test
    // tells them apart by pointer.
    struct Named final : RemoteMailSearching {
        explicit Named(std::string id) : id_(std::move(id)) {}
        const std::string& accountID() const noexcept override { return id_; }
        asio::awaitable<std::vector<std::string>> search(SearchQuery, std::int64_t) override { co_return std::vector<std::string>{id_}; }
        std::string id_;
    };
    const auto first = std::make_shared<Named>("a");
    const auto second = std::make_shared<Named>("a");
    const auto other = std::make_shared<Named>("b");
    // A null entry is skipped, and the second searcher for "a" is dropped in favour of the first.
    const MailSearchTransport transport = MailSearchTransport::fromRemotes({first, nullptr, second, other});
    EXPECT_EQ(transport.settle, Duration::zero());
    EXPECT_EQ(transport.limit, 50);
    const auto& workers = AsyncRuntime::shared().workers();
    EXPECT_EQ(blockOn(workers, transport.remote("a")), first);
    EXPECT_EQ(blockOn(workers, transport.remote("b")), other);
    // An account without a searcher gives null, the case that the inbox search reports as
    // unavailable.
    EXPECT_EQ(blockOn(workers, transport.remote("c")), nullptr);
}

TEST_F(FakeAccountsFixture, ScriptsTheNextSignInAndAddsTheFirstFreeAddress) {
    FakeAccounts& accounts = fake("one");
    const auto mail = start(accounts);
    FakeTestController controller(accounts);

    accounts.apply("cancel", controller);
    // The slot holds one answer, so "deny" replaces the "cancel" set just before it.
    accounts.apply("deny", controller);
    EXPECT_EQ(accounts.nextAnswer(), InMemoryGoogleSignIn::Answer(InMemoryGoogleSignIn::Deny{"access_denied"}));
    accounts.apply("add", controller);
    ASSERT_TRUE(until([&] { return controller.results.size() == 1; }));
    EXPECT_TRUE(std::holds_alternative<AccountConnectionResult::Failed>(controller.results[0].value)) << controller.results[0];
    // The sign-in has used up the scripted answer, so the ones that follow are not denied as well.
    EXPECT_FALSE(accounts.nextAnswer());

    // With the slot empty, a new account takes the first free fixture address, twice; then none is free.
    for (int i = 0; i < 3; ++i) {
        accounts.apply("add", controller);
        ASSERT_TRUE(until([&] { return controller.results.size() == static_cast<std::size_t>(i + 2); }));
    }
    EXPECT_EQ(controller.results[1], AccountConnectionResult::connected(std::string(FakeMailboxes::addresses[1])));
    EXPECT_EQ(controller.results[2], AccountConnectionResult::connected(std::string(FakeMailboxes::addresses[2])));
    // The primary was taken at launch and the two adds before took the other addresses, so this
    // one has no address left and ends as cancelled.
    EXPECT_EQ(controller.results[3], AccountConnectionResult::cancelled());
    std::vector<std::string> emails;
    for (const auto& account : accountsOf(mail)) emails.push_back(account.email);
    EXPECT_EQ(emails, std::vector<std::string>(FakeMailboxes::addresses.begin(), FakeMailboxes::addresses.end()));
    // One for the denied add and three from the loop: "add" clears the old failure before trying
    // again.
    EXPECT_EQ(controller.failuresCleared, 4);

    // While a sign-in is running, "add" must not start another. The executor is run until idle
    // first, so a wrongly started one would have had its chance to add a result.
    controller.signingIn = true;
    accounts.apply("add", controller);
    main.runUntilIdle();
    EXPECT_EQ(controller.results.size(), 4u);
}

TEST(FakeMailboxes, CodeArrivalsCycleThroughTheirCodesAndTheFlagsFillOnlyThePrimary) {
    const auto now = std::chrono::system_clock::now();
    std::vector<std::string> codes;
    for (int n = 1; n <= 5; ++n) {
        const auto mail = FakeMailboxes::codeArrival(n, now);
        EXPECT_EQ(mail.id, "code-arrival-" + std::to_string(n) + "-m1");
        codes.push_back(mail.snippet);
    }
    for (int n = 0; n < 5; ++n) {
        // Index n holds arrival n + 1, whose code sits at (n + 1) % 4. Arrivals 1 to 5 thus use
        // the codes 1, 2, 3, 0 and 1, which makes the first and the last snippet equal.
        const std::string_view code = FakeMailboxes::arrivalCodes[static_cast<std::size_t>((n + 1) % 4)];
        EXPECT_THAT(codes[static_cast<std::size_t>(n)], ::testing::HasSubstr(std::string(code)));
    }
    EXPECT_EQ(codes[0], codes[4]);

    FakeMailboxes mailboxes;
    // The flags are read when a mailbox is first asked for, so they have to be set before the
    // calls below.
    mailboxes.withState([](FakeMailboxes::State& state) {
        state.threadCount = 2;
        state.hasAliases = true;
        state.hasCodes = true;
    });
    InMemoryGmail primary = mailboxes.gmail(kFakePrimary);
    // Two sample threads, two alias mails and five code mails, each in a thread of its own, make
    // 9.
    EXPECT_EQ(primary.threadCount(), 2u + 2 + 5);
    EXPECT_EQ(mailboxes.gmail(kFakeStudio).threadCount(), 2u);
    EXPECT_EQ(mailboxes.gmail("Robin.Hale@example.com").threadCount(), 2u);  // another mailbox
    // Three addresses were asked for, counting the one that differs only in its capital letters,
    // and so three mailboxes exist.
    EXPECT_EQ(mailboxes.all().size(), 3u);
    EXPECT_EQ(primary.labelIDs("code-0005"), (std::set<std::string>{"CATEGORY_PERSONAL", "IMPORTANT", "INBOX"}));
    const auto codeMails = FakeMailboxes::codeMails(now);
    // Newest first; the comparison is strict, as is_sorted requires.
    EXPECT_TRUE(std::is_sorted(codeMails.begin(), codeMails.end(),
                               [](const auto& a, const auto& b) { return a.date > b.date; }));
}

// Each change that reaches a fake mailbox is logged once, by its call line; reads are not, nor a
// batch's header beside its items.
TEST(FakeMailboxes, LogEachChangeThatReachesThem) {
    RecordingLogSink sink;
    // Takes effect from here to the end of the test, so it has to stand before the changes it is
    // to record.
    const ScopedLogSink scope(sink);
    FakeMailboxes mailboxes;
    // Four threads give sample-0000 to sample-0003, the ones that the changes name.
    mailboxes.withState([](FakeMailboxes::State& state) { state.threadCount = 4; });
    blockOn(AsyncRuntime::shared().workers(), fakeTestChanges(mailboxes.gmail(kFakeStudio)));
    std::vector<std::string> logged;
    for (const std::string& message : sink.messages()) {
        // Other parts of the program may log as well, so lines without the mailbox prefix are left
        // out.
        if (message.starts_with("fake ")) logged.push_back(message);
    }
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "fake studio@example.org received modify:sample-0000:+[]-[INBOX]",
                          "fake studio@example.org received modify:sample-0001:+[STARRED]-[]",
                          "fake studio@example.org received modify:sample-0002:+[]-[UNREAD]",
                          "fake studio@example.org received trash:sample-0003",
                      }));
}

TEST(FakeMailboxes, KeepEachSentMailInAPrivateFileOfItsOwn) {
    TemporaryDirectory runtime;
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, because the pointer from getenv may not outlive the setenv that follows. An
    // empty optional records that the variable was not set.
    const std::optional<std::string> kept = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    FakeMailboxes mailboxes;
    mailboxes.withState([](FakeMailboxes::State& state) { state.threadCount = 2; });
    InMemoryGmail gmail = mailboxes.gmail(kFakeStudio);
    // Two different mails, so that a second send overwriting the first file would be noticed. The
    // CRLF line ends and the encoded subject have to come back byte for byte.
    const std::vector<std::string> raws = {"From: studio@example.org\r\nSubject: Gr=?utf-8?q?=C3=BC?=\r\n\r\nOne\r\n",
                                           "From: studio@example.org\r\nSubject: Two\r\n\r\nTwo\r\n"};
    for (const auto& raw : raws) {
        (void)blockOn(AsyncRuntime::shared().workers(), gmail.send(raw, std::nullopt, GmailPriority::userInitiated));
    }
    // Restored before the checks, so a failing assertion that leaves the test early cannot pass
    // the changed variable on to later tests.
    if (kept) ::setenv("XDG_RUNTIME_DIR", kept->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    for (std::size_t index = 0; index < raws.size(); ++index) {
        SCOPED_TRACE(index);
        // Sent mails are numbered from 1, so index 0 is read from the file ending in
        // "-sent-1.eml".
        const auto file = runtime.path() / "velmo" / ("fake-studio@example.org-sent-" + std::to_string(index + 1) + ".eml");
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(bytes.str(), raws[index]);
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        // The mask drops the file type bits and leaves the permissions, which must allow the owner
        // to read and write and nobody else anything.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
}

}  // namespace
}  // namespace velmo
