/*
 * Runs the planner over small mailboxes and checks the operations it returns and the ledger it
 * leaves behind. Most scenarios edit the harness's thread map and settings, call a pass, and
 * compare the plan; the ledger of each pass feeds the next, so the order of the passes and their
 * times are part of every such scenario. A thread must be dated after its account's floor to count
 * as new, which is why the minute offsets matter. The badge, first-floor and determinism tests
 * call the planner directly, with a ledger they choose themselves.
 */
#include "core/notifications/notification_planner.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmo {
namespace {

// Both constants are in milliseconds, the unit of Timestamp here, so the floor lag of 600'000
// equals ten kMinute.
constexpr std::int64_t kStart = 1'768'464'900'000;
constexpr std::int64_t kMinute = 60'000;

using Presentation = NotificationPost::Presentation;

// A mailbox seen by the planner pass after pass: each pass plans over the current threads and
// keeps the returned ledger, as the engine does. The first pass, at kStart, sets the floors.
class PlannerHarness {
public:
    // Ends with a pass over no threads so that the accounts are already known when a test adds
    // mail. Without it the first pass of a test would be the account's first, which posts nothing.
    explicit PlannerHarness(std::vector<std::string> accounts = {"a"}) {
        input.accountIDs = std::move(accounts);
        input.authorization = NotificationAuthorization::authorized(true);
        pass(kStart);
    }

    // An unread Must-see inbox thread in no space, dated `minutes` after the start.
    NotifiableThread& arrive(const std::string& id, std::int64_t minutes, const std::string& account = "a") {
        // Creates the thread or, for an id used before, resets every field to these defaults. The
        // reference points into a std::map, so it stays valid while other threads arrive, until
        // this one is erased.
        NotifiableThread& thread = threads[ThreadRef{account, id}];
        thread = NotifiableThread{.ref = {account, id},
                                  .stack = Stack::mustSee,
                                  .isUnread = true,
                                  .inInbox = true,
                                  .lastDate = Timestamp{kStart + minutes * kMinute},
                                  .subject = "Subject " + id,
                                  .sender = MailAddress{.name = "Sender " + id, .email = id + "@example.com"},
                                  .preview = "Preview of " + id};
        return thread;
    }

    // Plans at the given time and advances the ledger. Tests must change `threads`, not
    // `input.threads`, because the latter is rebuilt here on each call.
    NotificationPlan pass(std::int64_t at) {
        input.now = Timestamp{at};
        input.threads.clear();
        // Copies in map order, by ThreadRef and not by arrival, so the planner's input does not
        // depend on the order in which a test adds threads.
        for (const auto& entry : threads) input.threads.push_back(entry.second);
        NotificationPlan plan = NotificationPlanner::plan(input, ledger);
        ledger = plan.ledger;
        // Restore and rewrite are requests for one pass. Left set, they would cause quiet posts in
        // later passes that a test expects to be empty.
        input.restore.clear();
        input.rewritesDisplayed = false;
        return plan;
    }
    // A pass an hour after the start, later than every thread of these scenarios.
    NotificationPlan pass() { return pass(kStart + 60 * kMinute); }

    // Left open to the tests: accounts, settings and authorization persist from pass to pass until
    // a test changes them.
    NotificationPlanner::Input input;
    NotificationLedger ledger;
    std::map<ThreadRef, NotifiableThread> threads;
};

// Lists posts only, in plan order; a test that cares about withdrawals has to check them
// separately.
std::vector<std::string> identifiers(const NotificationPlan& plan) {
    std::vector<std::string> result;
    for (const NotificationPost& post : plan.posts()) result.push_back(post.identifier);
    return result;
}

// The name differs from the id so that a test can tell which of the two a text uses: "w" gives "w
// space".
NotificationSpace plannedSpace(const std::string& id) { return {.id = id, .name = id + " space"}; }

TEST(NotificationPlanner, AccountsWithoutThreadsOnlySetTheirFloors) {
    NotificationPlanner::Input input{.accountIDs = {"a", "b"}, .now = Timestamp{kStart}};
    const NotificationPlan plan = NotificationPlanner::plan(input, {});
    EXPECT_TRUE(plan.operations.empty());
    NotificationLedger expected;
    // With an empty ledger both accounts are new, and each floor is the time of the pass itself,
    // with no lag subtracted.
    expected.floors = {{"a", Timestamp{kStart}}, {"b", Timestamp{kStart}}};
    EXPECT_EQ(plan.ledger, expected);
    EXPECT_EQ(plan.suppressed, 0);
    EXPECT_TRUE(plan.awaitingSummary.empty());
}

// The harness already knows account "a"; "b" joins later, so its first pass falls in the middle of
// the ledger's life.
TEST(NotificationPlanner, ANewAccountsFirstPassPostsNothingAndItsMailStaysSilent) {
    PlannerHarness mailbox;
    mailbox.input.accountIDs.push_back("b");
    mailbox.arrive("before", -5, "b");
    mailbox.arrive("after", 5, "b");
    const NotificationPlan first = mailbox.pass(kStart + kMinute);
    EXPECT_TRUE(first.operations.empty());
    // The floor alone would not silence "after": it is dated minute 5, later than the floor at
    // minute 1. The decided entry with its date is what keeps the next pass quiet.
    EXPECT_EQ(mailbox.ledger.floors.at("b"), Timestamp{kStart + kMinute});
    EXPECT_EQ(mailbox.ledger.decided.at(ThreadRef{"b", "after"}), Timestamp{kStart + 5 * kMinute});
    EXPECT_TRUE(mailbox.pass().operations.empty());
    // Minute 30 is past the floor and the thread has no decided entry, so the account now notifies
    // normally.
    mailbox.arrive("later", 30, "b");
    EXPECT_EQ(identifiers(mailbox.pass()), std::vector<std::string>{"thread/b/later"});
}

// The limit of three counts the new threads of all groups together. Four threads split three and
// one exceed it, so the three become a summary, while the one left in its group still gets its own
// post. In the five-thread case "w" precedes "h" although "h" sorts first, so the groups are not
// in order of id.
TEST(NotificationPlanner, GroupsNewThreadsIntoSinglesOrSummaries) {
    const struct {
        const char* name;
        std::vector<std::string> spaceOfThread;  // "" for no space
        std::vector<std::string> expected;
    } cases[] = {
        {"three in all mail", {"", "", ""}, {"thread/a/t0", "thread/a/t1", "thread/a/t2"}},
        {"four in all mail", {"", "", "", ""}, {"summary/all"}},
        {"three and one across two spaces", {"w", "w", "h", "w"}, {"summary/space/w", "thread/a/t2"}},
        {"three and two", {"w", "h", "w", "h", "w"}, {"summary/space/w", "summary/space/h"}},
        {"the single's group first: summaries still come first", {"h", "w", "w", "w"}, {"summary/space/w", "thread/a/t0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlannerHarness mailbox;
        for (const char* id : {"w", "h"}) mailbox.input.settings.spaces[id].stacks = {Stack::mustSee};
        for (std::size_t i = 0; i < c.spaceOfThread.size(); ++i) {
            // Starts at minute 1 because the floor is at minute 0 and a thread dated exactly on
            // the floor does not notify.
            NotifiableThread& thread = mailbox.arrive("t" + std::to_string(i), static_cast<std::int64_t>(i) + 1);
            if (!c.spaceOfThread[i].empty()) thread.spaces = {plannedSpace(c.spaceOfThread[i])};
        }
        const NotificationPlan plan = mailbox.pass();
        EXPECT_EQ(identifiers(plan), c.expected);
        EXPECT_TRUE(plan.withdrawals().empty());
        for (const NotificationPost& post : plan.posts()) EXPECT_EQ(post.presentation, Presentation::alert);
    }
}

// Three threads stay within the single-post limit, so each gets its own post and its fields can be
// checked one by one.
TEST(NotificationPlanner, ASinglePostCarriesItsThreadAndWaitsForItsSummaryLine) {
    PlannerHarness mailbox;
    mailbox.input.settings.playsSound = true;
    mailbox.arrive("plain", 1);
    mailbox.arrive("summed", 2).summaryLine = "They want a date";
    mailbox.arrive("code", 3).loginSecret = LoginSecret::Kind::code;
    const NotificationPlan plan = mailbox.pass();
    const std::vector<NotificationPost> posts = plan.posts();
    ASSERT_EQ(posts.size(), 3u);
    // Sender, subject and preview become title, subtitle and body; the preview stands in because
    // this thread has no summary line.
    EXPECT_EQ(posts[0], (NotificationPost{.identifier = "thread/a/plain",
                                          .groupID = "all",
                                          .title = "Sender plain",
                                          .subtitle = "Subject plain",
                                          .body = "Preview of plain",
                                          .target = {NotificationTarget::Thread{{"a", "plain"}}},
                                          .presentation = Presentation::alert,
                                          .playsSound = true}));
    EXPECT_EQ(posts[1].body, "They want a date");
    EXPECT_EQ(posts[2].loginSecret, LoginSecret::Kind::code);
    // "summed" is absent because its post already shows its summary line. A login code does not
    // exempt a thread from waiting.
    EXPECT_EQ(plan.awaitingSummary, (std::vector<ThreadRef>{{"a", "plain"}, {"a", "code"}}));
    EXPECT_TRUE(mailbox.ledger.posted.at({"a", "summed"}).withSummary);
    EXPECT_FALSE(mailbox.ledger.posted.at({"a", "plain"}).withSummary);

    // The three earlier posts stand unchanged, as no rewrite is requested, so only "hidden" is
    // posted. With content off there is nothing to summarize, and it is not listed as waiting.
    mailbox.input.settings.showsContent = false;
    mailbox.arrive("hidden", 40);
    const NotificationPlan hidden = mailbox.pass();
    ASSERT_EQ(hidden.posts().size(), 1u);
    EXPECT_EQ(hidden.posts()[0].title, "New mail");
    EXPECT_EQ(hidden.posts()[0].body, "");
    EXPECT_TRUE(hidden.awaitingSummary.empty());
}

TEST(NotificationPlanner, ASummaryNamesItsNewestSendersOnceAndOpensItsSpace) {
    PlannerHarness mailbox;
    mailbox.input.settings.spaces["w"].stacks = {Stack::mustSee};
    for (int i = 0; i < 4; ++i) mailbox.arrive("t" + std::to_string(i), i + 1).spaces = {plannedSpace("w")};
    // Newest first the senders are now t2 (from t3), t2 again, t1 and none. The repeated name is
    // dropped and the missing one skipped, which leaves "Sender t2 and Sender t1", while the title
    // still counts four threads.
    mailbox.threads[{"a", "t3"}].sender = mailbox.threads[{"a", "t2"}].sender;
    mailbox.threads[{"a", "t0"}].sender.reset();
    const std::vector<NotificationPost> posts = mailbox.pass().posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], (NotificationPost{.identifier = "summary/space/w",
                                          .groupID = "space/w",
                                          .title = "4 new threads in w space",
                                          .body = "Sender t2 and Sender t1",
                                          .target = {NotificationTarget::Space{"w"}},
                                          .presentation = Presentation::alert}));

    // With content off the count moves from the title to the body and no sender is named. These
    // threads are in no space, so the target is a Space without an id.
    PlannerHarness hidden;
    hidden.input.settings.showsContent = false;
    for (int i = 0; i < 4; ++i) hidden.arrive("t" + std::to_string(i), i + 1);
    const std::vector<NotificationPost> all = hidden.pass().posts();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].title, "New mail");
    EXPECT_EQ(all[0].body, "4 new threads");
    EXPECT_EQ(all[0].target, (NotificationTarget{NotificationTarget::Space{}}));
}

// One new thread is below the single-post limit, yet it gets no post of its own, because a summary
// for its group already stands.
TEST(NotificationPlanner, AnArrivalJoinsAStandingSummaryAsAnAlert) {
    PlannerHarness mailbox;
    for (int i = 0; i < 4; ++i) mailbox.arrive("t" + std::to_string(i), i + 1);
    ASSERT_EQ(identifiers(mailbox.pass()), std::vector<std::string>{"summary/all"});
    mailbox.arrive("t4", 50);
    const NotificationPlan plan = mailbox.pass(kStart + 61 * kMinute);
    ASSERT_EQ(identifiers(plan), std::vector<std::string>{"summary/all"});
    EXPECT_EQ(plan.posts()[0].title, "5 new threads");
    EXPECT_EQ(plan.posts()[0].presentation, Presentation::alert);
    // A thread is held either as a single post or within a summary. Joining the summary adds it to
    // that set of threads and leaves `posted` untouched.
    EXPECT_FALSE(mailbox.ledger.posted.contains({"a", "t4"}));
    EXPECT_EQ(mailbox.ledger.summaries.at("all").threads.size(), 5u);
}

// The same change, a message at minute 30 after the thread was announced, has two outcomes: a
// single is posted again under its identifier, while a summary's text counts threads and its count
// has not changed.
TEST(NotificationPlanner, ANewerMessageRealertsASingleButNotASummary) {
    PlannerHarness mailbox;
    mailbox.arrive("single", 1);
    mailbox.pass();
    mailbox.threads[{"a", "single"}].lastDate = Timestamp{kStart + 30 * kMinute};
    const NotificationPlan realert = mailbox.pass(kStart + 61 * kMinute);
    ASSERT_EQ(identifiers(realert), std::vector<std::string>{"thread/a/single"});
    EXPECT_EQ(realert.posts()[0].presentation, Presentation::alert);
    EXPECT_EQ(mailbox.ledger.posted.at({"a", "single"}).lastDate, Timestamp{kStart + 30 * kMinute});

    PlannerHarness summary;
    for (int i = 0; i < 4; ++i) summary.arrive("t" + std::to_string(i), i + 1);
    summary.pass();
    summary.threads[{"a", "t1"}].lastDate = Timestamp{kStart + 30 * kMinute};
    EXPECT_TRUE(summary.pass(kStart + 61 * kMinute).operations.empty());
}

// Reading, archiving and answering each end a notification on their own. The thread's decided date
// outlives the withdrawal, which is what the second half relies on.
TEST(NotificationPlanner, WithdrawsWhatStopsQualifying) {
    PlannerHarness mailbox;
    mailbox.arrive("read", 1);
    mailbox.arrive("archived", 2);
    mailbox.arrive("answered", 3);
    mailbox.pass();
    mailbox.threads[{"a", "read"}].isUnread = false;
    mailbox.threads[{"a", "archived"}].inInbox = false;
    mailbox.threads[{"a", "answered"}].newestIsFromUser = true;
    const NotificationPlan plan = mailbox.pass(kStart + 61 * kMinute);
    // The order is that of the thread refs, not the order of arrival, which was read, archived,
    // answered.
    EXPECT_EQ(plan.withdrawals(), (std::vector<std::string>{"thread/a/answered", "thread/a/archived", "thread/a/read"}));
    EXPECT_TRUE(plan.posts().empty());
    EXPECT_TRUE(mailbox.ledger.posted.empty());

    // Unread again without a newer message: decided already; a newer message notifies.
    mailbox.threads[{"a", "read"}].isUnread = true;
    EXPECT_TRUE(mailbox.pass(kStart + 62 * kMinute).operations.empty());
    // The date moves from minute 1 to minute 62, past the date already decided, so the thread
    // counts as new again.
    mailbox.threads[{"a", "read"}].lastDate = Timestamp{kStart + 62 * kMinute};
    EXPECT_EQ(identifiers(mailbox.pass(kStart + 63 * kMinute)), std::vector<std::string>{"thread/a/read"});
}

// A summary is not broken up into singles when it falls to the limit or below: two of four threads
// remain and it is still one summary.
TEST(NotificationPlanner, ASummaryShrinksQuietlyAndGoesWithItsLastThread) {
    PlannerHarness mailbox;
    for (int i = 0; i < 4; ++i) mailbox.arrive("t" + std::to_string(i), i + 1);
    mailbox.pass();
    mailbox.threads[{"a", "t0"}].isUnread = false;
    // A thread that disappears from the input leaves its summary just as a read one does.
    mailbox.threads.erase({"a", "t1"});
    const NotificationPlan shrunk = mailbox.pass(kStart + 61 * kMinute);
    ASSERT_EQ(identifiers(shrunk), std::vector<std::string>{"summary/all"});
    EXPECT_TRUE(shrunk.withdrawals().empty());
    EXPECT_EQ(shrunk.posts()[0].title, "2 new threads");
    EXPECT_EQ(shrunk.posts()[0].presentation, Presentation::quiet);
    EXPECT_FALSE(shrunk.posts()[0].playsSound);

    mailbox.threads[{"a", "t2"}].isUnread = false;
    mailbox.threads[{"a", "t3"}].inInbox = false;
    const NotificationPlan gone = mailbox.pass(kStart + 62 * kMinute);
    // With no threads left the summary is withdrawn rather than posted with a count of zero, and
    // its ledger entry goes too.
    EXPECT_EQ(gone.withdrawals(), std::vector<std::string>{"summary/all"});
    EXPECT_TRUE(gone.posts().empty());
    EXPECT_TRUE(mailbox.ledger.summaries.empty());
}

// Taking part lifts an fyi or low thread in no space to a stack that notifies. A thread that has
// spaces depends on them alone: a must-see thread whose only space takes fyi is silent and does
// not fall back to "all".
TEST(NotificationPlanner, TheUserTakingPartDecidesTheStackButSpacesDecideTheGroup) {
    // Space "w" notifies for fyi only; "none" has no entry, so it notifies for Must see only.
    const struct {
        const char* name;
        Stack stack;
        bool tookPart, newestFromUser;
        std::vector<NotificationSpace> spaces;
        std::optional<std::string> group;  // none: no post
    } cases[] = {
        {"fyi in no space, took part, answered by someone else", Stack::fyi, true, false, {}, "all"},
        {"low in no space, took part", Stack::low, true, false, {}, "all"},
        {"fyi in no space, did not take part", Stack::fyi, false, false, {}, std::nullopt},
        {"must see in a space that notifies for fyi only", Stack::mustSee, false, false, {plannedSpace("w")}, std::nullopt},
        {"must see in a space without settings", Stack::mustSee, false, false, {plannedSpace("none")}, "space/none"},
        {"fyi in a space without settings", Stack::fyi, false, false, {plannedSpace("none")}, std::nullopt},
        {"fyi in the second of two spaces", Stack::fyi, false, false, {plannedSpace("none"), plannedSpace("w")},
         "space/w"},
        {"must see: the first space that takes it", Stack::mustSee, false, false,
         {plannedSpace("w"), plannedSpace("none")}, "space/none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlannerHarness mailbox;
        mailbox.input.settings.spaces["w"].stacks = {Stack::fyi};
        NotifiableThread& thread = mailbox.arrive("t", 1);
        thread.stack = c.stack;
        thread.userTookPart = c.tookPart;
        thread.newestIsFromUser = c.newestFromUser;
        thread.spaces = c.spaces;
        const std::vector<NotificationPost> posts = mailbox.pass().posts();
        // A failed ASSERT leaves the test here, so the next line reads posts[0] only when there is
        // one.
        ASSERT_EQ(posts.size(), c.group ? 1u : 0u);
        if (c.group) EXPECT_EQ(posts[0].groupID, *c.group);
    }
}

// "seen" is dated minute 30, which puts the floor at minute 20. A late thread dated exactly minute
// 20 is silent; one millisecond later it notifies, so the comparison with the floor is strict.
TEST(NotificationPlanner, TheFloorTrailsTheNewestDateByTheLag) {
    const struct {
        const char* name;
        std::int64_t beforeNewest;
        bool notifies;
    } cases[] = {
        {"exactly the lag before", 600'000, false},
        {"one millisecond inside the lag", 599'999, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlannerHarness mailbox;
        mailbox.arrive("seen", 30);
        const Timestamp seen = mailbox.threads[{"a", "seen"}].lastDate;
        mailbox.pass();
        EXPECT_EQ(mailbox.ledger.floors.at("a"), Timestamp{seen.milliseconds - 600'000});
        // Replaces the date set by arrive, since the boundary needs millisecond precision.
        mailbox.arrive("late", 0).lastDate = Timestamp{seen.milliseconds - c.beforeNewest};
        EXPECT_EQ(identifiers(mailbox.pass(kStart + 61 * kMinute)).size(), c.notifies ? 1u : 0u);
    }
    // A thread dated after now moves the floor only up to now less the lag.
    PlannerHarness future;
    // Dated minute 600 but planned at minute 10: the cap gives 10 - 10 = 0, the start. Without it
    // the floor would be at minute 590 and would silence ordinary mail until then.
    future.arrive("ahead", 600);
    future.pass(kStart + 10 * kMinute);
    EXPECT_EQ(future.ledger.floors.at("a"), Timestamp{kStart});
    // The earliest date there is leaves the floor where it was.
    PlannerHarness damaged;
    // Subtracting the lag from the smallest 64-bit value would overflow, which is undefined for
    // signed integers. The date must neither wrap round into a late floor nor pull the floor back.
    damaged.arrive("epoch", 0).lastDate = Timestamp{std::numeric_limits<std::int64_t>::min()};
    damaged.pass();
    EXPECT_EQ(damaged.ledger.floors.at("a"), Timestamp{kStart});
}

TEST(NotificationPlanner, WithoutDeliveryWithdrawsEverythingAndCountsArrivals) {
    const struct {
        const char* name;
        bool enabled;
        NotificationAuthorization authorization;
    } cases[] = {
        {"disabled", false, NotificationAuthorization::authorized(true)},
        {"denied", true, NotificationAuthorization::denied()},
        {"undetermined", true, NotificationAuthorization::undetermined()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlannerHarness mailbox;
        // Two passes are needed to have both kinds standing: "single" is posted alone, then four
        // more exceed the limit and form a summary. All five in one pass would have become one
        // summary.
        mailbox.arrive("single", 1);
        mailbox.pass(kStart + 20 * kMinute);
        for (int i = 0; i < 4; ++i) mailbox.arrive("s" + std::to_string(i), 21 + i);
        mailbox.pass(kStart + 30 * kMinute);
        ASSERT_EQ(mailbox.ledger.summaries.size(), 1u);
        mailbox.input.settings.isEnabled = c.enabled;
        mailbox.input.authorization = c.authorization;
        mailbox.arrive("n1", 40);
        mailbox.arrive("n2", 41);
        const NotificationPlan plan = mailbox.pass();
        // Thread notifications are withdrawn before summaries. The two new threads do not appear,
        // as they were not posted.
        EXPECT_EQ(plan.withdrawals(), (std::vector<std::string>{"thread/a/single", "summary/all"}));
        EXPECT_TRUE(plan.posts().empty());
        // Only n1 and n2 count; the five threads announced earlier are withdrawn but not counted
        // as arrivals.
        EXPECT_EQ(plan.suppressed, 2);
        // Counted once: they are decided and never announced later.
        mailbox.input.settings.isEnabled = true;
        mailbox.input.authorization = NotificationAuthorization::authorized(true);
        EXPECT_TRUE(mailbox.pass(kStart + 61 * kMinute).operations.empty());
    }
}

// Four new threads in two groups give one single and one summary of three, so a rewrite has one of
// each kind to handle.
TEST(NotificationPlanner, RewritesRepostEverythingStandingQuietly) {
    PlannerHarness mailbox;
    mailbox.input.settings.playsSound = true;
    mailbox.input.settings.spaces["w"].stacks = {Stack::mustSee};
    mailbox.arrive("single", 1).summaryLine = "A short summary";
    for (int i = 0; i < 3; ++i) mailbox.arrive("w" + std::to_string(i), 2 + i).spaces = {plannedSpace("w")};
    mailbox.pass();
    ASSERT_EQ(mailbox.ledger.posted.size(), 1u);
    mailbox.input.rewritesDisplayed = true;
    mailbox.input.settings.showsContent = false;
    const NotificationPlan plan = mailbox.pass(kStart + 61 * kMinute);
    // Standing singles are rewritten before summaries, unlike newly announced mail, where
    // summaries come first.
    EXPECT_EQ(identifiers(plan), (std::vector<std::string>{"thread/a/single", "summary/space/w"}));
    for (const NotificationPost& post : plan.posts()) {
        EXPECT_EQ(post.presentation, Presentation::quiet);
        // Sound is on in the settings, so this shows that a quiet post overrides it.
        EXPECT_FALSE(post.playsSound);
        EXPECT_EQ(post.title, "New mail");
    }
    // A rewrite updates the posting time in the ledger, from minute 60 to 61, even though the
    // thread has no newer message.
    EXPECT_EQ(mailbox.ledger.posted.at({"a", "single"}).postedAt, Timestamp{kStart + 61 * kMinute});
}

// The five refs cover one case each: a standing single, a member of a standing summary, a
// withdrawn thread that qualifies again, a read thread, and a ref with no thread. Only the first
// and third give a post.
TEST(NotificationPlanner, RestorePutsBackWhatStillQualifies) {
    PlannerHarness mailbox;
    mailbox.arrive("single", 1).summaryLine = "Summary line";
    mailbox.pass(kStart + 20 * kMinute);
    for (int i = 0; i < 4; ++i) mailbox.arrive("s" + std::to_string(i), 21 + i);
    mailbox.pass(kStart + 30 * kMinute);
    // Withdrawn once it was read; restored after the read was undone. In a space of its own, so
    // that it does not join the standing summary.
    mailbox.input.settings.spaces["w"].stacks = {Stack::mustSee};
    NotifiableThread& gone = mailbox.arrive("gone", 31);
    gone.summaryLine = "Its summary";
    gone.spaces = {plannedSpace("w")};
    mailbox.pass(kStart + 40 * kMinute);
    mailbox.threads[{"a", "gone"}].isUnread = false;
    mailbox.pass(kStart + 41 * kMinute);
    // Its date is still minute 31, already decided, so being unread again would not bring it back
    // without the restore request.
    mailbox.threads[{"a", "gone"}].isUnread = true;
    mailbox.arrive("read", 45).isUnread = false;

    mailbox.input.restore = {{"a", "single"}, {"a", "s1"}, {"a", "gone"}, {"a", "read"}, {"a", "missing"}};
    const NotificationPlan plan = mailbox.pass();
    // The standing post comes before the withdrawn one although "gone" sorts before "single".
    ASSERT_EQ(identifiers(plan), (std::vector<std::string>{"thread/a/single", "thread/a/gone"}));
    for (const NotificationPost& post : plan.posts()) EXPECT_EQ(post.presentation, Presentation::quiet);
    EXPECT_EQ(plan.posts()[0].body, "Summary line");
    // "gone" has a summary line but returns with its preview and is recorded as posted without a
    // summary, whereas the post that was still standing keeps its line. Restored posts are not
    // listed as awaiting a summary either.
    EXPECT_EQ(plan.posts()[1].body, "Preview of gone");
    EXPECT_FALSE(mailbox.ledger.posted.at({"a", "gone"}).withSummary);
    EXPECT_TRUE(plan.awaitingSummary.empty());
}

// The summary goes from four threads to three when s0 is read, then back to four with s4. Keeping
// both posts would present it twice; keeping the first position would place it ahead of the
// single.
TEST(NotificationPlanner, AnIdentifierDecidedTwiceKeepsOnlyTheLaterPostAtTheEnd) {
    // A summary shrinks quietly in stage 1, then takes a new arrival as an alert in stage 3,
    // after a single decided between them.
    PlannerHarness mailbox;
    for (int i = 0; i < 4; ++i) mailbox.arrive("s" + std::to_string(i), 1 + i);
    mailbox.pass(kStart + 20 * kMinute);
    mailbox.input.settings.spaces["w"].stacks = {Stack::mustSee};
    mailbox.arrive("single", 21).spaces = {plannedSpace("w")};
    mailbox.pass(kStart + 30 * kMinute);
    mailbox.threads[{"a", "s0"}].isUnread = false;
    mailbox.threads[{"a", "single"}].lastDate = Timestamp{kStart + 31 * kMinute};
    mailbox.arrive("s4", 32);
    const NotificationPlan plan = mailbox.pass();
    ASSERT_EQ(identifiers(plan), (std::vector<std::string>{"thread/a/single", "summary/all"}));
    EXPECT_EQ(plan.posts()[1].presentation, Presentation::alert);
    EXPECT_EQ(plan.posts()[1].title, "4 new threads");
}

// The badge needs both the setting and an authorization that includes badges. Turning
// notifications off does not clear it, and neither does a rewrite pass change it.
TEST(NotificationPlanner, ShowsTheBadgeOnlyWhenAskedForAndAllowed) {
    using Badge = NotificationSettings::Badge;
    const struct {
        const char* name;
        Badge badge;
        NotificationAuthorization authorization;
        bool enabled;
        std::int64_t expected;
    } cases[] = {
        {"unread must see, badges allowed", Badge::unreadMustSee, NotificationAuthorization::authorized(true), true, 7},
        {"badges allowed, notifications off", Badge::unreadMustSee, NotificationAuthorization::authorized(true), false,
         7},
        {"badge setting none", Badge::none, NotificationAuthorization::authorized(true), true, 0},
        {"authorized without badges", Badge::unreadMustSee, NotificationAuthorization::authorized(false), true, 0},
        {"denied", Badge::unreadMustSee, NotificationAuthorization::denied(), true, 0},
        {"undetermined", Badge::unreadMustSee, NotificationAuthorization::undetermined(), true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool rewrites : {false, true}) {
            // No threads are given, so the expected 7 can come only from `unreadMustSee` and not
            // from a count of threads.
            NotificationPlanner::Input input{.accountIDs = {"a"},
                                             .unreadMustSee = 7,
                                             .authorization = c.authorization,
                                             .now = Timestamp{kStart},
                                             .rewritesDisplayed = rewrites};
            input.settings.badge = c.badge;
            input.settings.isEnabled = c.enabled;
            EXPECT_EQ(NotificationPlanner::plan(input, {}).badge, c.expected);
        }
    }
}

TEST(NotificationPlanner, PlansTheSameForTheSameInput) {
    PlannerHarness mailbox({"a", "b"});
    // Threads share dates on purpose: t0, t2 and t4 in "b" are at minute 1, t1 and t3 in "a" at
    // minute 2, so ties also have to be ordered the same way in each run.
    for (int i = 0; i < 5; ++i) mailbox.arrive("t" + std::to_string(i), 1 + i % 2, i % 2 ? "a" : "b");
    mailbox.input.now = Timestamp{kStart + 60 * kMinute};
    mailbox.input.threads.clear();
    for (const auto& entry : mailbox.threads) mailbox.input.threads.push_back(entry.second);
    // Calls the planner directly because a harness pass would store the new ledger, and the second
    // plan would then start from different memory.
    const NotificationPlan first = NotificationPlanner::plan(mailbox.input, mailbox.ledger);
    EXPECT_EQ(NotificationPlanner::plan(mailbox.input, mailbox.ledger), first);
    EXPECT_EQ(std::hash<NotificationPlan>{}(NotificationPlanner::plan(mailbox.input, mailbox.ledger)),
              std::hash<NotificationPlan>{}(first));
}

}  // namespace
}  // namespace velmo
