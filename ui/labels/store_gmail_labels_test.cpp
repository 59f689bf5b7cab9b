#include "ui/labels/store_gmail_labels.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "core/actions/mail_actions.hpp"
#include "core/queries/inbox_label_hand_over.hpp"
#include "core/queries/inbox_label_syncing.hpp"
#include "core/sending/schedule_syncing.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/async/async_runtime.hpp"
#include "ui/labels/label_actions_unavailable.hpp"
#include "ui/labels/label_store_fixture.hpp"

namespace velmo {
namespace {

// The one time that both the source's clock and the mail actions' clock give, so a stored time can
// be compared exactly.
constexpr std::int64_t kLabelsNow = 1'767'000'000'000;

// Blocks the test thread while the work runs on the shared workers. A failure of the work is
// thrown here, which the EXPECT_THROW checks depend on.
template <class T>
T labelsRun(asio::awaitable<T> work) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}

// The settings sync's side of the hand-over: every call, in order.
class RecordingLabelSync final : public InboxLabelSyncing {
public:
    asio::awaitable<void> inboxLabelsChanged(std::string email,
                                             std::vector<std::pair<std::string, Stack>> labels) override {
        // Calls arrive on worker threads while the test thread reads the list, hence the mutex. No
        // suspension happens while the lock is held, so it is released on the thread that took it.
        std::lock_guard lock(mutex_);
        calls_.push_back(InboxLabelHandOver{.email = std::move(email), .labels = std::move(labels)});
        co_return;
    }
    // Returns a copy, so the caller can compare it after the lock is gone.
    std::vector<InboxLabelHandOver> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::vector<InboxLabelHandOver> calls_;
};

// Account a1 (ann@example.com, first inbox pass done) with the user labels Work and Bills.
class StoreGmailLabelsTest : public StoreFixture {
protected:
    void SetUp() override {
        write(insertAnnWithWorkAndBills);
    }
    // An empty `clock` is replaced by the fixed time. Without `actions` the source is in its
    // reduced state, which most tests here are content with.
    StoreGmailLabels source(std::shared_ptr<MailActions> actions = nullptr, Clock clock = {}) {
        if (!clock) clock = [] { return WallTime(std::chrono::milliseconds(kLabelsNow)); };
        return StoreGmailLabels(store, SystemLabels::gmail(), sync, std::move(actions), std::move(clock));
    }
    // Shares the fixture's store with the source, so what an action changes is visible to the SQL
    // checks and to the hand-over.
    std::shared_ptr<MailActions> mailActions() {
        return std::make_shared<MailActions>(
            store, ActionLabels::gmail(), ActionClock{.now = [] { return Timestamp{kLabelsNow}; }, .sleep = {}},
            MailActions::standardUndoWindow, MailActions::standardUndoSendDelay, std::make_shared<LocalSchedule>(),
            SystemLabels::gmail(), DraftFiles(std::filesystem::temp_directory_path() / "velmo-labels-drafts"));
    }
    void executeLabelsSQL(const std::string& sql) {
        write([&](Connection& db) { db.execute(sql); });
    }
    // A missing label gives an empty string, so a comparison with an expected name fails instead
    // of dereferencing nothing.
    std::string labelName(const std::string& labelID) {
        return read([&](Connection& db) {
            return db.fetchText("SELECT name FROM label WHERE account_id = 'a1' AND id = :id", {{":id", labelID}})
                .value_or("");
        });
    }
    // Sorted by name, so the tests that use it don't depend on the order of the overviews.
    static std::vector<std::string> namesOf(const std::vector<LabelOverview>& overviews) {
        std::vector<std::string> names;
        for (const LabelOverview& overview : overviews) names.push_back(overview.name);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::shared_ptr<RecordingLabelSync> sync = std::make_shared<RecordingLabelSync>();
};

// Each save hands over the account's whole list, not just the entries that were saved: after Work
// is cleared, the second call still carries Bills. The IDs given to the save come out as label
// names.
TEST_F(StoreGmailLabelsTest, SavedStacksReachTheSyncAsPairsByName) {
    StoreGmailLabels labels = source();
    labelsRun(labels.saveInboxStacks("a1", {{"L_Work", Stack::fyi}, {"L_Bills", Stack::mustSee}}));
    labelsRun(labels.saveInboxStacks("a1", {{"L_Work", std::nullopt}}));

    const std::vector<InboxLabelHandOver> expected = {
        {.email = "ann@example.com", .labels = {{"Bills", Stack::mustSee}, {"Work", Stack::fyi}}},
        {.email = "ann@example.com", .labels = {{"Bills", Stack::mustSee}}},
    };
    EXPECT_EQ(sync->calls(), expected);
    // Reads the stacks back by ID to show that a null stack cleared the stored one and left the
    // other label alone.
    std::map<std::string, std::optional<Stack>> stored;
    for (const LabelOverview& overview : labelsRun(labels.currentLabelOverviews("a1"))) {
        stored[overview.labelID] = overview.inboxStack;
    }
    EXPECT_EQ(stored, (std::map<std::string, std::optional<Stack>>{{"L_Bills", Stack::mustSee}, {"L_Work", std::nullopt}}));
}

TEST_F(StoreGmailLabelsTest, AnUnknownAccountOrAFailedWriteTellsTheSyncNothing) {
    StoreGmailLabels labels = source();
    // The store keeps no inbox label of an unknown account, so only a clearing write succeeds.
    labelsRun(labels.saveInboxStacks("nobody", {{"L_Work", std::nullopt}}));
    EXPECT_THROW(labelsRun(labels.saveInboxStacks("nobody", {{"L_Work", Stack::fyi}})), std::exception);
    // Only the account is filled in: without mail actions the undo reads nothing else from the
    // receipt and goes straight to the hand-over, which finds no such account.
    LabelReceipt elsewhere;
    elsewhere.accountID = "nobody";
    labelsRun(labels.undoLabelAction(elsewhere));
    EXPECT_TRUE(sync->calls().empty());

    // Makes the insert fail for an account that does exist, so the silence of the sync comes from
    // the failed write and not from an unknown account.
    executeLabelsSQL("CREATE TRIGGER labels_refuse BEFORE INSERT ON inbox_label BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(labelsRun(labels.saveInboxStacks("a1", {{"L_Work", Stack::fyi}})), std::exception);
    EXPECT_TRUE(sync->calls().empty());
    // The refused write must not leave a stack behind either.
    for (const LabelOverview& overview : labelsRun(labels.currentLabelOverviews("a1"))) {
        EXPECT_EQ(overview.inboxStack, std::nullopt) << overview.name;
    }
}

TEST_F(StoreGmailLabelsTest, WithoutMailActionsOnlyTheHandOverRuns) {
    StoreGmailLabels labels = source();
    // Held as functions because an awaitable can be run just once and can't be copied; each call
    // in the loop makes a fresh one.
    const std::function<asio::awaitable<LabelReceipt>()> actions[] = {
        [&] { return labels.renameLabel("a1", "L_Work", "Jobs"); },
        [&] { return labels.mergeLabel("a1", "L_Work", "L_Bills", true); },
        [&] { return labels.deleteLabel("a1", "L_Work"); },
    };
    for (const auto& action : actions) EXPECT_THROW(labelsRun(action()), LabelActionsUnavailable);
    EXPECT_EQ(labelName("L_Work"), "Work");
    // The refusal comes before any work, so no action was queued either.
    EXPECT_EQ(read([](Connection& db) { return *db.fetchInt64("SELECT count(*) FROM pending_action"); }), 0);
    EXPECT_TRUE(sync->calls().empty());

    LabelReceipt receipt;
    receipt.accountID = "a1";
    labelsRun(labels.undoLabelAction(receipt));
    // One call with an empty label list: a known account without inbox labels is still reported,
    // whereas an unknown one is not.
    EXPECT_EQ(sync->calls(), (std::vector<InboxLabelHandOver>{{.email = "ann@example.com", .labels = {}}}));

    AsyncStream<std::vector<LabelActionFailure>> failures = labels.failures();
    // None is the end of the stream. With mail actions the first value would be an empty list, as
    // the next test shows.
    EXPECT_EQ(labelsRun(failures.next()), std::nullopt);
    labelsRun(labels.dismissFailures({"f1"}));
}

TEST_F(StoreGmailLabelsTest, LabelActionsRunThroughMailActionsThenHandOver) {
    StoreGmailLabels labels = source(mailActions());
    labelsRun(labels.saveInboxStacks("a1", {{"L_Work", Stack::fyi}}));

    const LabelReceipt receipt = labelsRun(labels.renameLabel("a1", "L_Work", "Jobs"));
    EXPECT_EQ(receipt.title, "Renamed to Jobs");
    EXPECT_EQ(labelName("L_Work"), "Jobs");
    // One call came from saving the stack and one from the rename.
    ASSERT_EQ(sync->calls().size(), 2U);
    // The stack stays with the label: the pair changes from Work to Jobs while its stack is still
    // fyi.
    EXPECT_EQ(sync->calls().back().labels, (std::vector<std::pair<std::string, Stack>>{{"Jobs", Stack::fyi}}));

    // The undo puts the old name back and then makes a hand-over of its own, the third call.
    labelsRun(labels.undoLabelAction(receipt));
    EXPECT_EQ(labelName("L_Work"), "Work");
    ASSERT_EQ(sync->calls().size(), 3U);
    EXPECT_EQ(sync->calls().back().labels, (std::vector<std::pair<std::string, Stack>>{{"Work", Stack::fyi}}));

    // A check that fails leaves the sync untold.
    EXPECT_THROW(labelsRun(labels.renameLabel("a1", "L_Work", "Bills")), std::exception);
    EXPECT_EQ(sync->calls().size(), 3U);

    AsyncStream<std::vector<LabelActionFailure>> failures = labels.failures();
    EXPECT_EQ(labelsRun(failures.next()), std::vector<LabelActionFailure>{});
}

// Follows one stream through its first list, an update and a failed fetch, where the reader must
// see an end and no exception.
TEST_F(StoreGmailLabelsTest, OverviewsFollowTheStoreAndEndQuietlyWhenTheReadFails) {
    StoreGmailLabels labels = source();
    AsyncStream<std::vector<LabelOverview>> overviews = labels.labelOverviews("a1");
    EXPECT_EQ(namesOf(labelsRun(overviews.next()).value_or(std::vector<LabelOverview>{})),
              (std::vector<std::string>{"Bills", "Work"}));

    executeLabelsSQL("INSERT INTO label (account_id, id, name, type) VALUES ('a1', 'L_Home', 'Home', 'user')");
    EXPECT_EQ(namesOf(labelsRun(overviews.next()).value_or(std::vector<LabelOverview>{})),
              (std::vector<std::string>{"Bills", "Home", "Work"}));

    // The dropped table makes the next fetch fail, and the insert into an observed table is what
    // sets that fetch off.
    write([](Connection& db) {
        db.execute("DROP TABLE label_order");
        db.execute("INSERT INTO label (account_id, id, name, type) VALUES ('a1', 'L_Trips', 'Trips', 'user')");
    });
    std::optional<std::vector<LabelOverview>> afterFailure;
    EXPECT_NO_THROW(afterFailure = labelsRun(overviews.next()));
    // None here means that the stream has ended; an empty list would have been a value.
    EXPECT_EQ(afterFailure, std::nullopt);
    // The one-off read fails for the same reason and gives an empty list instead of throwing.
    EXPECT_EQ(labelsRun(labels.currentLabelOverviews("a1")), std::vector<LabelOverview>{});
}

TEST_F(StoreGmailLabelsTest, ReleasingAnOverviewsReaderStopsItsObservation) {
    // The observation holds the clock it reads at every fetch; once the observation has stopped,
    // nothing holds it any more.
    auto token = std::make_shared<int>(0);
    // Watches the token without keeping it alive, so it expires when the last copy of the clock is
    // gone.
    const std::weak_ptr<int> observed = token;
    std::optional<AsyncStream<std::vector<LabelOverview>>> overviews;
    {
        // The clock's lambda holds its own copy of the token. The inner scope then destroys the
        // source and the clock copy it keeps, which leaves the observation as the remaining
        // holder.
        StoreGmailLabels labels = source(nullptr, [token] { return WallTime(std::chrono::milliseconds(kLabelsNow)); });
        token.reset();
        overviews.emplace(labels.labelOverviews("a1"));
    }
    ASSERT_TRUE(labelsRun(overviews->next()).has_value());
    // Shows that the observation still holds its clock, without which the expiry checked below
    // would prove nothing.
    EXPECT_FALSE(observed.expired());

    overviews.reset();
    // The observation is torn down on another thread after the reader has gone, so the test polls
    // every 5 ms and gives up after 10 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!observed.expired() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(observed.expired());
}

TEST_F(StoreGmailLabelsTest, PassesTheStoreOperationsThroughAtTheClocksTime) {
    StoreGmailLabels labels = source();
    EXPECT_EQ(labelsRun(labels.email("a1")), "ann@example.com");
    EXPECT_EQ(labelsRun(labels.email("nobody")), std::nullopt);

    AsyncStream<std::vector<std::string>> awaiting = labels.awaitingReview();
    EXPECT_EQ(labelsRun(awaiting.next()), (std::vector<std::string>{"a1"}));
    labelsRun(labels.markReviewed("a1"));
    // Marking the only waiting account reviewed makes the open observation deliver an empty list.
    EXPECT_EQ(labelsRun(awaiting.next()), std::vector<std::string>{});
    EXPECT_EQ(read([](Connection& db) { return db.fetchInt64("SELECT reviewed_at FROM label_review"); }), kLabelsNow);

    labelsRun(labels.makeSpace("a1", "L_Work"));
    labelsRun(labels.saveLabelOrder("a1", {"L_Work", "L_Bills"}));
    // Collects for each label whether it has a space and its place in the saved order. Work was
    // listed first and given a space, so it reads {true, 0}; Bills reads {false, 1}.
    std::map<std::string, std::pair<bool, std::optional<std::int64_t>>> lines;
    for (const LabelOverview& overview : labelsRun(labels.currentLabelOverviews("a1"))) {
        lines[overview.labelID] = {overview.hasSpace, overview.position};
    }
    EXPECT_EQ(lines, (std::map<std::string, std::pair<bool, std::optional<std::int64_t>>>{
                         {"L_Bills", {false, 1}}, {"L_Work", {true, 0}}}));
    // Neither label holds a thread.
    std::vector<std::string> findings;
    for (const LabelCheckFinding& finding : labelsRun(labels.checkLabels("a1"))) findings.push_back(finding.message());
    EXPECT_EQ(findings, (std::vector<std::string>{"Bills has no threads.", "Work has no threads."}));
}

}  // namespace
}  // namespace velmo
