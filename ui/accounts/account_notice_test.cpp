/*
 * Checks the choice of the account notice in two layers. The AccountNotice tests call the pure
 * functions with inputs built by hand; the AccountNoticesModelTest ones drive the model that adds
 * time, closing and following of the inbox. There a virtual clock and a hand-run main executor
 * replace real waiting, so each test first delivers a list, then moves time, then reads the notice
 * shown.
 */
#include "ui/accounts/account_notice.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/accounts/account_notices_model.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

AccountSummary noticeAccount(std::string id, AccountSyncState state) {
    return {.id = id, .email = id + "@example.com", .syncState = state};
}

const AccountsController::Failure kFailure{"Couldn’t sign in.", "Google did not answer as expected. Nothing was changed.",
                                           "ann"};

// Reduces the notice to its id, or nothing when none shows, which is all the table of cases
// compares.
std::optional<std::string> shownID(const AccountNoticeInputs& inputs, const std::optional<std::string>& lasting = {},
                                   const std::set<std::string>& dismissed = {}) {
    const auto notice = currentNotice(inputs, lasting, dismissed);
    return notice ? std::optional(notice->id) : std::nullopt;
}

TEST(AccountNotice, ChoosesTheProblemThatMattersMost) {
    // All three problems hold at once: a failure, ann needing a sign-in and bob in error. Taking
    // away the top one at each step uncovers the next.
    const AccountNoticeInputs both{kFailure, false, true,
                                   {noticeAccount("ann", AccountSyncState::needsReauth), noticeAccount("bob", AccountSyncState::error)},
                                   true};
    const auto failure = currentNotice(both, "bob", {});
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, (AccountNotice{"failure.Couldn’t sign in.", "Couldn’t sign in.",
                                       "Google did not answer as expected. Nothing was changed.", "Try again",
                                       AccountNoticeAction::retryFailure}));

    // The failure is cleared in the input, since it cannot be dismissed by id.
    AccountNoticeInputs noFailure = both;
    noFailure.failure.reset();
    const auto reauth = currentNotice(noFailure, "bob", {});
    ASSERT_TRUE(reauth);
    EXPECT_EQ(*reauth, (AccountNotice{"reauth.ann", "ann@example.com needs you to sign in again.",
                                      "Its mail stays here. New mail arrives once you have signed in.", "Sign in again",
                                      AccountNoticeAction::signInAgain, "ann"}));

    // Closing the sign-in notice leaves the lasting sync failure to show.
    const auto sync = currentNotice(noFailure, "bob", {"reauth.ann"});
    ASSERT_TRUE(sync);
    EXPECT_EQ(*sync, (AccountNotice{"sync.bob", "Couldn’t sync bob@example.com.",
                                    "Saved mail still shows. Velmo keeps trying.", "Try again",
                                    AccountNoticeAction::syncAll}));
}

TEST(AccountNotice, HoldsBackWhatTheMomentRulesOut) {
    const std::vector<AccountSummary> accounts{noticeAccount("ann", AccountSyncState::needsReauth),
                                               noticeAccount("bob", AccountSyncState::error)};
    struct Case {
        const char* name;
        AccountNoticeInputs inputs;
        std::optional<std::string> lasting;
        std::set<std::string> dismissed;
        std::optional<std::string> shown;
    };
    // The two flags after the failure are isSigningIn and canSignIn; the one after the accounts is
    // listShowsThreads. The rows with accounts[1] alone leave out ann, so no sign-in notice can
    // hide the reason the sync notice is absent.
    const Case cases[]{
        {"a sign-in runs: only a failure shows", {kFailure, true, true, accounts, true}, "bob", {},
         "failure.Couldn’t sign in."},
        {"a sign-in runs: no sign-in or sync notice", {std::nullopt, true, true, accounts, true}, "bob", {}, std::nullopt},
        {"nothing can sign in", {std::nullopt, false, false, {accounts[0]}, true}, std::nullopt, {}, std::nullopt},
        {"nothing can sign in, the sync notice still shows", {std::nullopt, false, false, accounts, true}, "bob", {},
         "sync.bob"},
        {"the list shows its own state", {std::nullopt, false, true, {accounts[1]}, false}, "bob", {}, std::nullopt},
        {"the failure has not lasted", {std::nullopt, false, true, {accounts[1]}, true}, std::nullopt, {}, std::nullopt},
        {"lasting names another account", {std::nullopt, false, true, {accounts[1]}, true}, "ann", {}, std::nullopt},
        {"the sync notice was closed", {std::nullopt, false, true, {accounts[1]}, true}, "bob", {"sync.bob"},
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownID(c.inputs, c.lasting, c.dismissed), c.shown) << c.name;
    }
}

TEST(AccountNotice, TheCandidateIsTheFirstAccountInErrorWhileThreadsShow) {
    AccountNoticeInputs inputs{std::nullopt, false, true,
                               {noticeAccount("ann", AccountSyncState::idle), noticeAccount("bob", AccountSyncState::error),
                                noticeAccount("cy", AccountSyncState::error)},
                               true};
    // ann is idle and passed over, and cy is in error too but comes after bob.
    EXPECT_EQ(syncFailureCandidate(inputs)->id, "bob");
    inputs.accounts[0].syncState = AccountSyncState::needsReauth;
    // An account needing a sign-in is not in error, so ann and bob each give one id; cy gives
    // none, since only the first account in error counts.
    EXPECT_EQ(applicableNoticeIDs(inputs), (std::set<std::string>{"reauth.ann", "sync.bob"}));
    // Each flag switches off one kind: canSignIn the sign-in notice, listShowsThreads the sync
    // notice.
    inputs.canSignIn = false;
    inputs.listShowsThreads = false;
    EXPECT_FALSE(syncFailureCandidate(inputs));
    EXPECT_TRUE(applicableNoticeIDs(inputs).empty());
}

// The notices of a run without accounts that could sign in, on a virtual clock.
struct AccountNoticesModelTest : ::testing::Test {
    // The clock, controller and model are built on this executor, so it is declared first and
    // destroyed last.
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<AccountsController> controller =
        AccountsController::make(std::nullopt, AccountsController::Environment{.main = main.executor()});
    // Held in an optional so that a test can end the model while the clock and executor live on.
    std::optional<AccountNoticesModel> model{std::in_place, controller, main.executor(), clock.sleep()};

    // The model goes first, then the work it leaves behind runs out while the executor and clock
    // still exist.
    ~AccountNoticesModelTest() override {
        model.reset();
        main.runUntilNoWork();
    }

    // Running until idle lets the model start its sleep before a test advances the clock;
    // otherwise the ten seconds would be counted from a later moment.
    void show(std::vector<AccountSummary> accounts, bool threads = true) {
        model->setList({std::move(accounts), threads});
        main.runUntilIdle();
    }
    // Advancing the clock wakes the sleeps that are due, and the executor then runs what follows
    // them.
    void wait(Duration duration) {
        clock.advance(duration);
        main.runUntilIdle();
    }
    [[nodiscard]] std::optional<std::string> shown() const {
        return model->notice.get() ? std::optional(model->notice.get()->id) : std::nullopt;
    }
};

TEST_F(AccountNoticesModelTest, ASyncFailureShowsOnlyOnceItHasLastedTenSeconds) {
    show({noticeAccount("ann", AccountSyncState::error)});
    wait(9900ms);
    EXPECT_EQ(shown(), std::nullopt);
    show({noticeAccount("ann", AccountSyncState::idle)});  // recovers at 9.9 s
    // Goes well past the ten seconds counted from the first error, so a sleep left over from it
    // would show the notice here.
    wait(10s);
    EXPECT_EQ(shown(), std::nullopt);
    EXPECT_EQ(model->lastingError(), std::nullopt);

    show({noticeAccount("ann", AccountSyncState::error)});
    // One millisecond short of the limit, then exactly on it: 9999 + 1 = 10000 ms.
    wait(9999ms);
    EXPECT_EQ(shown(), std::nullopt);
    wait(1ms);
    EXPECT_EQ(shown(), "sync.ann");
    // The list leaving its threads takes the notice away at once.
    show({noticeAccount("ann", AccountSyncState::error)}, false);
    EXPECT_EQ(shown(), std::nullopt);
}

TEST_F(AccountNoticesModelTest, AClosedSyncNoticeReturnsOnlyAfterTheAccountFailsAgain) {
    show({noticeAccount("ann", AccountSyncState::error)});
    wait(10s);
    ASSERT_EQ(shown(), "sync.ann");
    // The error itself goes on, so the notice is now hidden by its closed id alone.
    model->dismiss("sync.ann");
    EXPECT_EQ(shown(), std::nullopt);
    // Another account changing state keeps it closed while ann stays in error.
    show({noticeAccount("ann", AccountSyncState::error), noticeAccount("bob", AccountSyncState::delta)});
    wait(30s);
    EXPECT_EQ(shown(), std::nullopt);

    // The recovery makes the model forget that the notice was closed. The new error then has to
    // last its own ten seconds: nothing at 9 s, the notice at 10 s.
    show({noticeAccount("ann", AccountSyncState::idle), noticeAccount("bob", AccountSyncState::delta)});
    show({noticeAccount("ann", AccountSyncState::error), noticeAccount("bob", AccountSyncState::delta)});
    wait(9s);
    EXPECT_EQ(shown(), std::nullopt);
    wait(1s);
    EXPECT_EQ(shown(), "sync.ann");
}

TEST_F(AccountNoticesModelTest, TheSecondAccountInErrorFollowsTenSecondsAfterTheFirstRecovers) {
    show({noticeAccount("ann", AccountSyncState::error), noticeAccount("bob", AccountSyncState::error)});
    wait(10s);
    ASSERT_EQ(shown(), "sync.ann");
    // bob has been in error for ten seconds already, but his time counts only from when he becomes
    // the first account in error. His notice therefore comes at 20 s, not at once.
    show({noticeAccount("ann", AccountSyncState::idle), noticeAccount("bob", AccountSyncState::error)});
    EXPECT_EQ(shown(), std::nullopt);
    wait(10s);
    EXPECT_EQ(shown(), "sync.bob");
}

TEST_F(AccountNoticesModelTest, ClosingAFailureClearsTheControllersFailure) {
    show({noticeAccount("ann", AccountSyncState::error)});
    wait(10s);
    // The notice changes with the controller's value, without the executor being run in between.
    controller->failure().set(kFailure);
    ASSERT_EQ(shown(), "failure.Couldn’t sign in.");
    model->dismiss(*shown());
    EXPECT_EQ(controller->failure().get(), std::nullopt);
    // A failure's id is not kept among the closed ones, so the same failure can show again later.
    EXPECT_TRUE(model->dismissed().empty());
    EXPECT_EQ(shown(), "sync.ann");  // the lasting failure was kept meanwhile
}

TEST_F(AccountNoticesModelTest, TryAgainOnAFailureRunsTheAttemptAgainThroughTheController) {
    controller->failure().set(kFailure);
    // A copy, because the new attempt replaces the model's notice while this one is being
    // performed.
    const AccountNotice shown = *model->notice.get();
    model->perform(shown);
    main.runUntilIdle();
    // A run without accounts cannot sign in: the new attempt's own failure replaces the old one.
    ASSERT_TRUE(controller->failure().get());
    // The title is part of the id, so the new failure also gives a notice with a new id.
    EXPECT_EQ(controller->failure().get()->title, "This build cannot sign in.");
    EXPECT_EQ(model->notice.get()->id, "failure.This build cannot sign in.");
}

TEST_F(AccountNoticesModelTest, FollowsTheInboxSidebarAndWhetherItsListShowsThreads) {
    const Calendar calendar = *Calendar::gregorian("America/New_York", "en_US");
    const auto inbox = InboxModel::make(InboxModel::Options{
        .source = std::make_shared<ScriptedInboxSource>(),
        .calendar = calendar,
        .locale = *Locale::named("en_US"),
        .clock = [this] { return clock.now(); },
        .actionClock = [this] { return clock.now(); },
        .mainExecutor = main.executor(),
    });
    // The inbox is filled before the model follows it, so the model has to take up the present
    // state and not just later changes.
    SidebarSnapshot sidebar;
    sidebar.accounts = {noticeAccount("ann", AccountSyncState::error)};
    inbox->sidebar.set(sidebar);
    inbox->phase.set(ListPhase::ready(false));
    ThreadSummary thread;
    thread.id = {"ann", "t1"};
    thread.lastDate = clock.now();
    inbox->sections.set(
        {{ThreadSection::ID::stack(StackKind::mustSee), "Must see", ThreadSlice(std::vector<ThreadSummary>{thread})}});
    inbox->rebuildLayout();

    model->follow(inbox);
    // The account was in error before, but the ten seconds run from the moment the model follows
    // the inbox.
    wait(10s);
    EXPECT_EQ(shown(), "sync.ann");
    inbox->phase.set(ListPhase::failed());  // the list shows its own failure
    EXPECT_EQ(shown(), std::nullopt);
    // Threads show again and the account recovers before any time passes, so the wait below must
    // end without a notice.
    inbox->phase.set(ListPhase::ready(false));
    sidebar.accounts[0].syncState = AccountSyncState::idle;
    inbox->sidebar.set(sidebar);
    wait(10s);
    EXPECT_EQ(shown(), std::nullopt);
    // Ends the model before the inbox it follows goes out of scope.
    model.reset();
}

// The error starts a ten-second sleep and the model is destroyed while it is pending. Advancing
// the full ten seconds would wake that sleep if it were still there; a sleeper count of zero shows
// that none is left on the clock.
TEST_F(AccountNoticesModelTest, ASleepEndingAfterTheModelWentWritesNothing) {
    show({noticeAccount("ann", AccountSyncState::error)});
    model.reset();
    wait(10s);  // the cancelled task ends without touching the gone model
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

}  // namespace
}  // namespace velmo
