// The inbox's status line, the sync status and the two timers of the line over the list.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using StatusSyncPhase = SyncProgressSummary::Phase;

// No text checked below contains a date, so the zone matters to none of the expectations. The
// model's options ask for a calendar, and a fixed one keeps the host's own settings out of the
// tests.
const Calendar kStatusYork = *Calendar::gregorian("America/New_York", "en_US");

AccountSummary statusAccount(std::string id, AccountSyncState state = AccountSyncState::idle,
                             std::optional<AccountSyncIssue> issue = std::nullopt,
                             std::optional<std::string> shortName = std::nullopt) {
    AccountSummary account;
    // Copied, not moved: the next line still reads `id` to build the address.
    account.id = id;
    account.email = id + "@example.com";
    account.shortName = std::move(shortName);
    account.syncState = state;
    account.syncIssue = issue;
    return account;
}

// An account whose last sync step could not reach Gmail, the network being up.
AccountSummary unreachableAccount(std::string id) {
    // State and issue stay at their quiet defaults, so the flag set below is the one thing about
    // this account that can change the status.
    AccountSummary account = statusAccount(std::move(id));
    account.cannotReachGmail = true;
    return account;
}

// Numbers are passed on as given, even a `done` above `total`, because capping them is the job of
// the code under test. Leaving out `total` means the size of the sync is unknown, and the texts
// then show neither a count nor a percentage.
SyncProgressSummary progress(StatusSyncPhase phase, std::int64_t done = 0, std::optional<std::int64_t> total = std::nullopt,
                             bool retrying = false) {
    // The braces fill the summary by position, so this order has to follow the one in which
    // SyncProgressSummary takes its values.
    return {phase, done, total, retrying};
}

// The default `sync` is an inactive progress, so a snapshot made from accounts alone counts as one
// with no sync running. `offline` marks the whole snapshot, unlike the flag unreachableAccount()
// sets on one account; both lead to the same offline notice.
SidebarSnapshot statusSidebar(std::vector<AccountSummary> accounts, SyncProgressSummary sync = {},
                              bool offline = false) {
    SidebarSnapshot snapshot;
    snapshot.accounts = std::move(accounts);
    snapshot.syncProgress = sync;
    snapshot.isOffline = offline;
    return snapshot;
}

// Takes its own copy, so a caller can apply the same snapshot with the flag and later without it.
SidebarSnapshot fullDisk(SidebarSnapshot snapshot) {
    snapshot.isDiskFull = true;
    return snapshot;
}

constexpr const char* kFullDiskNotice = "The disk is full. Velmo can\u2019t save new mail until there is space.";

// Tests InboxStatus through the InboxModel that holds it, on an executor and a clock that move
// when a test tells them to. Tests of the wording alone set the model's observables directly.
// Tests of the two timers go through `apply`, because the timers start from the change between one
// snapshot and the next.
class InboxStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both waits sleep on the virtual clock, so the 300 ms delay and the two-second moment run
        // out through `advance`, without real waiting. Each test gets a new model, which has not
        // seen a sidebar yet; that matters for the rule about the first snapshot.
        model = InboxModel::make(InboxModel::Options{
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = kStatusYork,
            .locale = *Locale::named("en_US"),
            .clock = clock.clock(),
            .actionClock = clock.clock(),
            .mainExecutor = main.executor(),
            .upToDateWait = clock.sleep(),
            .syncLineWait = clock.sleep(),
        });
    }
    void TearDown() override {
        // Dropping the model comes first: the destructor of its InboxStatus cancels the timers
        // that still run. The executor then runs once more, so cancelled tasks can finish while
        // the clock and the executor still exist.
        model.reset();
        main.runUntilNoWork();
    }

    // A sidebar snapshot as the observation task hands it over, with its timers started.
    void apply(SidebarSnapshot snapshot) {
        model->applySidebarSnapshot(std::move(snapshot));
        // The timers are spawned on this executor, so it has to run before the clock moves.
        // Otherwise a later `advance` could pass before a timer had begun its wait.
        main.runUntilIdle();
    }
    // Moving the clock makes sleeps due, and running the executor lets the woken tasks write their
    // observables. After both, expectations read settled values.
    void advance(Duration by) {
        clock.advance(by);
        main.runUntilIdle();
    }

    // The order of these members matters: the clock is built from this executor's context, so the
    // executor comes first and, as members are destroyed in reverse, goes last.
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<InboxModel> model;
};

// Most cases put several conditions side by side and expect the one that statusNotice() tests
// first. Moving a check in that function should make at least one named case fail.
TEST_F(InboxStatusTest, TheMostUrgentNoticeWins) {
    // The running sync is the weakest notice, so many cases add it as a rival that must lose. Its
    // own text is expected only in the last case, where nothing else is wrong.
    const auto running = progress(StatusSyncPhase::inbox, 1250, 4000);
    struct Case {
        const char* name;
        SidebarSnapshot sidebar;
        InboxModel::Names names;
        std::optional<ListPhase> phase;
        std::optional<std::string> notice;
        // Last and with a default, so the cases about an undamaged database can leave it out.
        StoreDamage damage = StoreDamage::none;
    };
    // The constant is a string view, which does not turn into an optional string implicitly, so it
    // is converted once here.
    const std::string repaired(InboxStatus::kRepairedLine);
    // Two cases show the order best. With a refused request on "a", sign-ins due on "b" and "c",
    // and no network, sign-in is asked about before offline and before issues, so "b" is named.
    // With a failed step on "a" and a named issue on "b", "b" wins although it comes second,
    // because the loop over issues goes through all accounts before the loop over failed steps
    // starts.
    const std::vector<Case> cases{
        {"a damaged database over a sign-in and offline",
         statusSidebar({statusAccount("b", AccountSyncState::needsReauth)}, running, true), {}, ListPhase::failed(),
         "The mail database is damaged.", StoreDamage::found},
        {"a sign-in over the repaired database's resync",
         statusSidebar({statusAccount("b", AccountSyncState::needsReauth)}, running), {}, ListPhase::firstSync(),
         "b@example.com needs you to sign in again.", StoreDamage::repaired},
        {"the repaired database's resync over its progress",
         statusSidebar({statusAccount("a", AccountSyncState::initial)}, running), {}, ListPhase::firstSync(), repaired,
         StoreDamage::repaired},
        {"a full disk over a sign-in, offline and a running sync",
         fullDisk(statusSidebar({statusAccount("b", AccountSyncState::needsReauth)}, running, true)),
         {},
         std::nullopt,
         kFullDiskNotice},
        {"a full disk while older mail loads",
         fullDisk(statusSidebar({statusAccount("a")}, progress(StatusSyncPhase::backfill, 300, 3000))),
         {},
         ListPhase::ready(true),
         kFullDiskNotice},
        {"the first of two sign-ins, by its address",
         statusSidebar({statusAccount("a", AccountSyncState::idle, AccountSyncIssue::refused),
                        statusAccount("b", AccountSyncState::needsReauth, std::nullopt, "Work"),
                        statusAccount("c", AccountSyncState::needsReauth)},
                       running, true),
         {},
         std::nullopt,
         "b@example.com needs you to sign in again."},
        {"offline over issues",
         statusSidebar({statusAccount("a", AccountSyncState::idle, AccountSyncIssue::rateLimited)}, running, true),
         {},
         std::nullopt,
         "Offline. Showing saved mail."},
        {"the second account's issue, by the name the user gave it",
         statusSidebar({statusAccount("a"), statusAccount("b", AccountSyncState::error, AccountSyncIssue::dailyLimit,
                                                          "Short")}),
         {{"b", "Work"}},
         std::nullopt,
         "Work: Google\u2019s daily limit is reached. Trying again later"},
        {"an empty given name shows the address, never the short name",
         statusSidebar({statusAccount("b", AccountSyncState::error, AccountSyncIssue::blockedByAdmin, "Short")}),
         {{"b", ""}},
         std::nullopt,
         "b@example.com: Your Google Workspace admin hasn\u2019t allowed Velmo"},
        // Gmail answering 5xx: the step failed for no named reason, told as the notice card tells it.
        {"the one of two accounts whose last step failed, by its address",
         statusSidebar({statusAccount("a"), statusAccount("b", AccountSyncState::error, std::nullopt, "Short")}),
         {{"b", "Work"}}, ListPhase::ready(false), "Couldn\u2019t sync b@example.com."},
        {"a failed step over a running sync", statusSidebar({statusAccount("a", AccountSyncState::error),
                                                             statusAccount("b", AccountSyncState::initial)},
                                                            running),
         {}, ListPhase::firstSync(), "Couldn\u2019t sync a@example.com."},
        {"a named issue over another account's failed step",
         statusSidebar({statusAccount("a", AccountSyncState::error),
                        statusAccount("b", AccountSyncState::idle, AccountSyncIssue::refused)}),
         {}, ListPhase::ready(false), "b@example.com: Google refused the request. Trying again later"},
        {"idle during the list's first sync", statusSidebar({statusAccount("a")}), {}, ListPhase::firstSync(),
         "Getting your mail."},
        {"idle with a ready list", statusSidebar({statusAccount("a")}), {}, ListPhase::ready(false), std::nullopt},
        // The network is up, but Gmail could not be reached: the saved mail is what shows, never
        // "Up to date".
        {"Gmail out of reach with the network up", statusSidebar({statusAccount("a"), unreachableAccount("b")}), {},
         ListPhase::ready(false), "Offline. Showing saved mail."},
        {"Gmail out of reach over a running sync and an issue",
         statusSidebar({statusAccount("a", AccountSyncState::error, AccountSyncIssue::refused), unreachableAccount("b")},
                       running),
         {}, ListPhase::ready(false), "Offline. Showing saved mail."},
        {"a running sync", statusSidebar({statusAccount("a", AccountSyncState::initial)}, running), {},
         ListPhase::firstSync(), "Getting your mail \u00B7 1,250 of 4,000"},
    };
    // One model serves all cases, so each pass sets all four inputs again. Skipping one would let
    // a value from the case before decide the notice.
    for (const auto& c : cases) {
        model->storeDamage.set(c.damage);
        model->accountNames.set(c.names);
        model->phase.set(c.phase);
        model->sidebar.set(c.sidebar);
        EXPECT_EQ(model->status.statusNotice(), c.notice) << c.name;
        // statusLine() hands a notice on unchanged. Without one it goes on to count syncing
        // accounts, which is a different text, so there is nothing to compare.
        if (c.notice) {
            EXPECT_EQ(model->status.statusLine(), c.notice) << c.name;
        }
    }
}

TEST_F(InboxStatusTest, TheRepairedDatabasesNoticeOutlastsItsSyncButNeverHidesAProblem) {
    model->storeDamage.set(StoreDamage::repaired);
    const std::string repaired(InboxStatus::kRepairedLine);
    apply(statusSidebar({statusAccount("a", AccountSyncState::initial)}, progress(StatusSyncPhase::inbox, 10, 3000)));
    EXPECT_EQ(model->status.liveStatusLine.get(), repaired);
    // The header reads syncStatus(), which is stopped by a full disk but not by a repaired
    // database, so the two places show different texts at the same time.
    EXPECT_EQ(model->status.stackStatus(), "Getting your mail \u00B7 10 of 3,000") << "the list still tells the progress";
    apply(statusSidebar({statusAccount("a")}));
    // No timer is behind this notice. It follows from the `repaired` value alone, which the end of
    // a sync leaves as it is.
    EXPECT_EQ(model->status.liveStatusLine.get(), repaired) << "a sync over at once still leaves it to be read";
    apply(statusSidebar({statusAccount("a")}, {}, true));
    // statusNotice() asks about offline before it asks about the repair, so the present problem
    // replaces the older news.
    EXPECT_EQ(model->status.liveStatusLine.get(), "Offline. Showing saved mail.");
}

TEST_F(InboxStatusTest, ProgressTextsCapTheirNumbers) {
    const auto english = *Locale::named("en_US");
    struct Case {
        SyncProgressSummary progress;
        const char* locale;
        const char* text;
    };
    // For 5 of 3, the mail text caps the count to "3 of 3", while the backfill clamps 5 to 3, gets
    // 3 * 100 / 3 = 100 and cuts that to 99. For 999 of 1000, 99900 / 1000 gives 99 with the rest
    // dropped. A total of 0 counts as unknown, which also avoids a division by zero. The locale
    // changes the digit grouping, not the words.
    const std::vector<Case> cases{
        {progress(StatusSyncPhase::inbox, 1250, 4000), "en_US", "Getting your mail \u00B7 1,250 of 4,000"},
        {progress(StatusSyncPhase::labels, 1250, 4000), "de_DE", "Getting your mail \u00B7 1.250 of 4.000"},
        {progress(StatusSyncPhase::inbox, 5, 3), "en_US", "Getting your mail \u00B7 3 of 3"},
        {progress(StatusSyncPhase::inbox, 5, 0), "en_US", "Getting your mail"},
        {progress(StatusSyncPhase::bodies, 5, std::nullopt, true), "en_US", "Getting your mail \u00B7 Paused, trying again"},
        {progress(StatusSyncPhase::backfill, 1, 3), "en_US", "Loading older mail \u00B7 33%"},
        {progress(StatusSyncPhase::backfill, 999, 1000), "en_US", "Loading older mail \u00B7 99%"},
        {progress(StatusSyncPhase::backfill, 29, 100), "en_US", "Loading older mail \u00B7 29%"},
        {progress(StatusSyncPhase::backfill, 57, 100), "en_US", "Loading older mail \u00B7 57%"},
        {progress(StatusSyncPhase::backfill, 58, 100), "en_US", "Loading older mail \u00B7 58%"},
        {progress(StatusSyncPhase::backfill, 5, 3), "en_US", "Loading older mail \u00B7 99%"},
        {progress(StatusSyncPhase::backfill, 1000, 1000, true), "en_US", "Loading older mail \u00B7 99% \u00B7 Paused, trying again"},
        {progress(StatusSyncPhase::backfill, 7), "en_US", "Loading older mail"},
        {progress(StatusSyncPhase::idle, 0, std::nullopt, true), "en_US", "Up to date \u00B7 Paused, trying again"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InboxStatus::progressLine(c.progress, *Locale::named(c.locale)), c.text) << c.text;
    }

    model->sidebar.set(statusSidebar({statusAccount("a", AccountSyncState::initial)}, progress(StatusSyncPhase::inbox, 5, 3)));
    // The text may say "3 of 3", but the fraction stops at 0.99 while the sync runs. A full 1.0 is
    // left for the "Up to date" status after its end.
    EXPECT_EQ(model->status.syncStatus(), (SyncStatus{"Getting your mail \u00B7 3 of 3", 0.99, false}));
    model->sidebar.set(statusSidebar({statusAccount("a", AccountSyncState::initial)}, progress(StatusSyncPhase::bodies, 5, 0)));
    // With a total of 0 there is no share to draw, so the fraction is empty rather than 0 or 1.
    EXPECT_EQ(model->status.syncStatus(), (SyncStatus{"Getting your mail", std::nullopt, false}));
}

TEST_F(InboxStatusTest, TheStatusLineCountsSyncingAccountsAndLoadingBodies) {
    // No accounts and online: no line at all; offline still says so.
    apply(statusSidebar({}));
    EXPECT_EQ(model->status.statusLine(), std::nullopt);
    apply(statusSidebar({}, {}, true));
    // The notice is looked for before the check for an empty account list, which is why offline is
    // still told with no accounts.
    EXPECT_EQ(model->status.statusLine(), "Offline. Showing saved mail.");

    apply(statusSidebar({statusAccount("a"), statusAccount("b")}));
    EXPECT_EQ(model->status.statusLine(), "Up to date");
    EXPECT_EQ(model->status.syncLine(), std::nullopt);

    model->threadPane->showsBodyLoading.set(true);
    // The count of syncing accounts is 0 here. syncingAccounts() gives the plain word for any
    // count below 2, so no "0 accounts" appears.
    EXPECT_EQ(model->status.statusLine(), "Syncing");
    // An empty SyncLine means a line is drawn without a known share, as the loading of a body
    // reports no progress.
    EXPECT_EQ(model->status.syncLine(), SyncLine{});

    apply(statusSidebar({statusAccount("a", AccountSyncState::delta), statusAccount("b")}));
    EXPECT_EQ(model->status.liveSyncCount.get(), 1);
    // One syncing account and a loading body together still read as plain "Syncing": the body is
    // not added to the number.
    EXPECT_EQ(model->status.statusLine(), "Syncing");

    // Cleared first, so that the number expected next can come from the two accounts alone. Both
    // the initial and the delta state count as a running sync.
    model->threadPane->showsBodyLoading.set(false);
    apply(statusSidebar({statusAccount("a", AccountSyncState::delta), statusAccount("b", AccountSyncState::initial)}));
    EXPECT_EQ(model->status.statusLine(), "Syncing 2 accounts");
    // The snapshot carries no active progress, so syncStatus() is empty and the line comes from
    // the count of live syncs.
    EXPECT_EQ(model->status.syncLine(), SyncLine{});
}

// Each step changes one value the line is read from, so a value the line does not follow leaves
// it stale at that step.
TEST_F(InboxStatusTest, TheFootersLineFollowsEachValueItIsReadFrom) {
    int told = 0;
    const auto subscription = model->status.liveStatusLine.subscribe([&told] { ++told; });
    // The account is both in the error state and has a named issue. The issue is told, because it
    // is looked for before the bare error state.
    const AccountSummary limited = statusAccount("a", AccountSyncState::error, AccountSyncIssue::dailyLimit);
    // Each step builds on what the steps before it left, so their order is part of the test. The
    // name comes last because it shows in the line only once the account has an issue to tell.
    const struct {
        const char* name;
        std::function<void()> change;
        std::optional<std::string> line;
    } steps[] = {
        {"an account appears", [&] { model->sidebar.set(statusSidebar({statusAccount("a")})); }, "Up to date"},
        {"a body loads", [&] { model->threadPane->showsBodyLoading.set(true); }, "Syncing"},
        {"the body is in", [&] { model->threadPane->showsBodyLoading.set(false); }, "Up to date"},
        {"two accounts sync", [&] { model->status.liveSyncCount.set(2); }, "Syncing 2 accounts"},
        {"their syncs end", [&] { model->status.liveSyncCount.set(0); }, "Up to date"},
        {"the list's first sync", [&] { model->phase.set(ListPhase::firstSync()); }, "Getting your mail."},
        {"the list is ready", [&] { model->phase.set(ListPhase::ready(false)); }, "Up to date"},
        {"the account meets a limit", [&] { model->sidebar.set(statusSidebar({limited})); },
         "a@example.com: Google\u2019s daily limit is reached. Trying again later"},
        {"the account is given a name", [&] { model->accountNames.set({{"a", "Work"}}); },
         "Work: Google\u2019s daily limit is reached. Trying again later"},
    };
    EXPECT_EQ(model->status.liveStatusLine.get(), std::nullopt);
    int expectedTold = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(model->status.liveStatusLine.get(), step.line);
        // The right side is worked out afresh and the left is the kept value, so an input missing
        // from the list given to `liveStatusLine` shows up as a difference.
        EXPECT_EQ(model->status.liveStatusLine.get(), model->status.statusLine());
        EXPECT_EQ(told, ++expectedTold) << "told once per change of the line";
    }
    // A change of a value that leaves the line as it was tells nothing.
    model->status.isShowingUpToDate.set(true);
    // The flag is one of the inputs of the derived line, so setting it may cause a new
    // computation. The account's issue is returned before syncStatus() would read the flag, so the
    // text comes out equal.
    EXPECT_EQ(told, expectedTold);
}

TEST_F(InboxStatusTest, AShortSyncDrawsNoLineButStillSaysUpToDateForTwoSeconds) {
    const auto syncing = [](std::int64_t done) {
        return statusSidebar({statusAccount("a", AccountSyncState::initial)}, progress(StatusSyncPhase::inbox, done, 10));
    };
    // The first snapshot the model receives brings no moment, even after a sync.
    model->sidebar.set(syncing(1));
    // The progress before this snapshot was active, which would normally start the moment.
    // noteSyncProgress() also asks for `hasSeenSidebar`, which is still false at this point.
    apply(statusSidebar({statusAccount("a")}));
    EXPECT_FALSE(model->status.isShowingUpToDate.get());
    EXPECT_EQ(model->status.stackStatus(), std::nullopt);

    apply(syncing(2));
    advance(299ms);
    EXPECT_EQ(model->status.syncLine(), std::nullopt);
    // Just the drawn line waits for the delay; the text in the header is there from the first
    // snapshot of the sync.
    EXPECT_EQ(model->status.stackStatus(), "Getting your mail \u00B7 2 of 10");

    apply(statusSidebar({statusAccount("a")}));
    // The sync ended 299 ms in, so its delay was cancelled and cleared. Had it stayed, the line
    // would appear one millisecond later, after the sync was over.
    EXPECT_FALSE(model->status.progressLineTask);
    EXPECT_EQ(model->status.syncStatus(), (SyncStatus{"Up to date", 1.0, true}));
    EXPECT_EQ(model->status.statusNotice(), std::nullopt);  // the moment is the sync status's alone
    EXPECT_EQ(model->status.stackStatus(), "Up to date");
    advance(1ms);
    EXPECT_FALSE(model->status.isProgressLineDue.get());
    // syncStatus() has a value during the moment, but syncLine() also needs `isProgressLineDue`,
    // which this short sync did not reach.
    EXPECT_EQ(model->status.syncLine(), std::nullopt);

    // The moment began when the sync ended, and 1 ms of it has already passed. 1998 ms more make
    // 1999, one short of the two seconds.
    advance(1999ms - 1ms);
    EXPECT_TRUE(model->status.isShowingUpToDate.get());
    advance(1ms);
    EXPECT_FALSE(model->status.isShowingUpToDate.get());
    EXPECT_EQ(model->status.syncStatus(), std::nullopt);
    EXPECT_EQ(model->status.stackStatus(), std::nullopt);
}

// The sync stops at each step while the disk is full: no line says it moves on.
TEST_F(InboxStatusTest, AFullDiskHidesTheProgressOfASyncThatCannotStoreAnything) {
    const auto loading = statusSidebar({statusAccount("a")}, progress(StatusSyncPhase::backfill, 300, 3000));
    apply(loading);
    // 300 * 100 / 3000 = 10. This first proves that the progress shows, so its absence below is
    // due to the full disk.
    ASSERT_EQ(model->status.stackStatus(), "Loading older mail \u00B7 10%");
    apply(fullDisk(loading));
    // syncStatus() checks the disk before it looks at the progress, so a sync that still counts as
    // active gives nothing.
    EXPECT_EQ(model->status.syncStatus(), std::nullopt);
    EXPECT_EQ(model->status.stackStatus(), std::nullopt);
    EXPECT_EQ(model->status.statusLine(), kFullDiskNotice);
    apply(loading);
    // Fullness is read from the current snapshot and kept nowhere else, so the next snapshot
    // without it brings the progress back.
    EXPECT_EQ(model->status.stackStatus(), "Loading older mail \u00B7 10%");
}

// A sync that ends on a failed step says nothing is up to date, in the list's header or the
// footer: not when Gmail was out of reach, nor when an account stopped on an error, nor when the
// failure is told after the moment began.
TEST_F(InboxStatusTest, ASyncThatEndsOnAFailedStepBringsNoUpToDateMoment) {
    const auto syncing =
        statusSidebar({statusAccount("a", AccountSyncState::delta)}, progress(StatusSyncPhase::inbox, 1, 10));
    // Each ending meets a different condition of lastStepFailed(): the disk, offline, the error
    // state and a named issue. The last two are kept apart, an error without an issue and an issue
    // on an idle account, so neither can stand in for the other.
    const SidebarSnapshot endings[] = {
        fullDisk(statusSidebar({statusAccount("a")})),
        statusSidebar({unreachableAccount("a")}),
        statusSidebar({statusAccount("a", AccountSyncState::error)}),
        statusSidebar({statusAccount("a", AccountSyncState::idle, AccountSyncIssue::rateLimited)}),
    };
    for (const SidebarSnapshot& ended : endings) {
        // An untroubled snapshot goes first. It clears the ending of the pass before and, on the
        // first pass, makes sure that a sidebar was seen before the sync ends; otherwise the
        // missing moment would prove nothing.
        apply(statusSidebar({statusAccount("a")}));
        apply(syncing);
        apply(ended);
        EXPECT_FALSE(model->status.isShowingUpToDate.get());
        EXPECT_EQ(model->status.syncStatus(), std::nullopt);
        EXPECT_EQ(model->status.stackStatus(), std::nullopt);
        EXPECT_NE(model->status.statusLine(), "Up to date");
    }
    apply(syncing);
    apply(statusSidebar({statusAccount("a")}));
    ASSERT_EQ(model->status.stackStatus(), "Up to date");
    apply(statusSidebar({unreachableAccount("a")}));
    // The flag for the moment is still set, as noteSyncProgress() leaves it alone between two
    // inactive snapshots. syncStatus() asks about failed steps again on each read, and that hides
    // the text.
    EXPECT_EQ(model->status.stackStatus(), std::nullopt);
    EXPECT_EQ(model->status.statusLine(), "Offline. Showing saved mail.");
}

TEST_F(InboxStatusTest, ALongSyncShowsItsLineFullDuringTheMomentAndANewSyncEndsTheMoment) {
    // With a total of 4 the shares are 0.25 and 0.75, which floating point holds exactly, so they
    // can be compared for equality.
    const auto syncing = [](std::int64_t done) {
        return statusSidebar({statusAccount("a", AccountSyncState::delta)}, progress(StatusSyncPhase::inbox, done, 4));
    };
    apply(statusSidebar({statusAccount("a")}));
    apply(syncing(1));
    advance(300ms);
    EXPECT_EQ(model->status.syncLine(), SyncLine{0.25});

    apply(statusSidebar({statusAccount("a")}));
    // The delay had run out before the sync ended, so `isProgressLineDue` stays true through the
    // moment and the line is drawn full instead of vanishing.
    EXPECT_EQ(model->status.syncLine(), SyncLine{1.0});

    advance(1s);
    apply(syncing(3));
    EXPECT_FALSE(model->status.isShowingUpToDate.get());
    // The line was still due from the sync before, so scheduleProgressLine() returns at once and
    // the new sync is drawn without another 300 ms wait.
    EXPECT_EQ(model->status.syncLine(), SyncLine{0.75});
    // The cancelled moment changes nothing when its time comes.
    advance(5s);
    // The callback of the moment also clears `isProgressLineDue`. If the cancelled one still ran,
    // it would take the line away in the middle of this sync.
    EXPECT_TRUE(model->status.isProgressLineDue.get());
    EXPECT_EQ(model->status.syncLine(), SyncLine{0.75});

    // Once the moment after this sync has run out, the line goes.
    apply(statusSidebar({statusAccount("a")}));
    advance(2s);
    EXPECT_EQ(model->status.syncLine(), std::nullopt);
    EXPECT_FALSE(model->status.isProgressLineDue.get());
}

TEST_F(InboxStatusTest, AnOpenSearchHidesTheHeaderStatus) {
    apply(statusSidebar({statusAccount("a", AccountSyncState::initial)}, progress(StatusSyncPhase::inbox, 1, 2)));
    EXPECT_EQ(model->status.stackStatus(), "Getting your mail \u00B7 1 of 2");
    // Of the status texts, stackStatus() alone looks at the search; the footer's line does not
    // depend on it.
    model->search.session.set(SearchSession{});
    EXPECT_EQ(model->status.stackStatus(), std::nullopt);
}

TEST(StatusHeadline, IsTheTextBeforeItsFirstPart) {
    EXPECT_EQ(statusHeadline(std::nullopt), std::nullopt);
    EXPECT_EQ(statusHeadline("Offline. Showing saved mail."), "Offline. Showing saved mail.");
    // The text has two separators and the cut is made at the first, so both the percentage and the
    // pause are dropped. The full stop in the offline text above is no separator, so that text
    // stays whole.
    EXPECT_EQ(statusHeadline("Loading older mail \u00B7 33% \u00B7 Paused, trying again"), "Loading older mail");
}

}  // namespace
}  // namespace velmo
