/*
 * Checks the planner through its two public functions, with small fixed notices built by the
 * helpers below. Most tests fill an Input, run plan and split the result into withdrawals and
 * posts; the wording test calls post directly, which leaves switches and authorization out of it.
 * No presenter or database is involved, so an expected value follows from the input written beside
 * it.
 */
#include "core/notifications/outgoing_notice_planner.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/notifications/notification_wording.hpp"

namespace velmo {
namespace {

using PlannerNotice = OutgoingNotice;
using PlannerTarget = NotificationTarget;

// Account id first, then thread id, which is why the follow-up for it is named "followup/x/t".
const ThreadRef kPlannerThread{"x", "t"};
const MailAddress kPlannerAnn{.name = "A", .email = "a@example.org"};
const MailAddress kPlannerBo{.name = "B", .email = "b@example.org"};

std::string plannerRepeated(char c, int times) { return std::string(static_cast<std::size_t>(times), c); }

// Settings and authorization stay at their defaults, so a test that expects a post has to
// authorize it first.
OutgoingNoticePlanner::Input plannerInput(std::vector<PlannerNotice> notices = {}) {
    return {.notices = std::move(notices), .calendar = *Calendar::gregorian("UTC")};
}

// Keeps the order of the plan, so comparing the result with a list checks the order of the
// withdrawals too.
std::vector<std::string> plannerWithdrawn(const std::vector<NotificationOperation>& operations) {
    std::vector<std::string> identifiers;
    for (const NotificationOperation& operation : operations) {
        if (const auto* withdraw = std::get_if<NotificationOperation::Withdraw>(&operation.value)) {
            identifiers.push_back(withdraw->identifier);
        }
    }
    return identifiers;
}

// The counterpart for posts, also in plan order; withdrawals in between are skipped.
std::vector<NotificationPost> plannerPosted(const std::vector<NotificationOperation>& operations) {
    std::vector<NotificationPost> posts;
    for (const NotificationOperation& operation : operations) {
        if (const auto* post = std::get_if<NotificationOperation::Post>(&operation.value)) posts.push_back(post->post);
    }
    return posts;
}

// The action id is fixed at "s1", so two of these in one plan would share the identifier
// "sent/s1". The failed notices use "f1" in the same way.
PlannerNotice plannerSentNotice(std::vector<MailAddress> to, std::string subject, std::optional<Timestamp> lateAt = std::nullopt) {
    return {PlannerNotice::ScheduledSent{.actionID = "s1", .thread = kPlannerThread, .to = std::move(to),
                                  .subject = std::move(subject), .lateAt = lateAt}};
}
PlannerNotice plannerFailedNotice(std::vector<MailAddress> to, std::string subject) {
    return {PlannerNotice::SendFailed{.actionID = "f1", .thread = kPlannerThread, .to = std::move(to),
                               .subject = std::move(subject)}};
}
PlannerNotice plannerNoReplyNotice(std::vector<MailAddress> to, std::string subject) {
    return {PlannerNotice::NoReply{.thread = kPlannerThread, .to = std::move(to), .subject = std::move(subject)}};
}

TEST(OutgoingNoticePlanner, NamesEachNoticeByItsKindsPrefix) {
    // Empty recipients and subject show that neither has a part in the identifier.
    EXPECT_EQ(plannerSentNotice({}, "").identifier(), "sent/s1");
    EXPECT_EQ(plannerFailedNotice({}, "").identifier(), "sendfailed/f1");
    EXPECT_EQ(plannerNoReplyNotice({}, "").identifier(), "followup/x/t");
}

TEST(OutgoingNoticePlanner, WithdrawsOnlyItsOwnConditionsThatNoLongerStandInIdentifierOrder) {
    OutgoingNoticePlanner::Input input = plannerInput();
    // One identifier of each sort: "sent/a" stays although nothing stands for it, "sendfailed/b"
    // stays because it still holds, and the last three carry prefixes this planner must leave
    // alone. That leaves the follow-up.
    input.delivered = {"sent/a", "sendfailed/b", "followup/x/t", "thread/x/u", "todo/d", "summary/all"};
    input.standing = {"sendfailed/b"};
    EXPECT_EQ(OutgoingNoticePlanner::plan(input), (std::vector<NotificationOperation>{
                                                      {NotificationOperation::Withdraw{"followup/x/t"}}}));

    // Given out of order on purpose. Bytes decide: "f" sorts before "s", and the accented letter
    // starts with the byte 0xC3 in UTF-8, above "z" at 0x7A, so it comes last.
    input.delivered = {"sendfailed/z", "followup/b/1", "sendfailed/a", "followup/a/2", "sendfailed/\u00e9"};
    input.standing = {};
    EXPECT_EQ(plannerWithdrawn(OutgoingNoticePlanner::plan(input)),
              (std::vector<std::string>{"followup/a/2", "followup/b/1", "sendfailed/a", "sendfailed/z",
                                        "sendfailed/\u00e9"}));
}

TEST(OutgoingNoticePlanner, PostsOnlyWithNotificationsOnAndAuthorizedButWithdrawsAlways) {
    NotificationSettings off;
    off.isEnabled = false;
    // Each row offers one failed send and one outdated follow-up. The withdrawal is expected in
    // all five rows, the post only in the two authorized ones, and the badge flag must make no
    // difference.
    const struct {
        const char* name;
        NotificationSettings settings;
        NotificationAuthorization authorization;
        bool posts;
    } cases[] = {
        {"master switch off", off, NotificationAuthorization::authorized(true), false},
        {"denied", {}, NotificationAuthorization::denied(), false},
        {"undetermined", {}, NotificationAuthorization::undetermined(), false},
        {"authorized without badge", {}, NotificationAuthorization::authorized(false), true},
        {"authorized with badge", {}, NotificationAuthorization::authorized(true), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed send serves here because its kind is switched on by default; a scheduled send
        // would post nothing even when authorized.
        OutgoingNoticePlanner::Input input = plannerInput({plannerFailedNotice({kPlannerAnn}, "Q3")});
        input.settings = c.settings;
        input.authorization = c.authorization;
        input.delivered = {"followup/x/gone"};
        const std::vector<NotificationOperation> operations = OutgoingNoticePlanner::plan(input);
        EXPECT_EQ(plannerWithdrawn(operations), std::vector<std::string>{"followup/x/gone"});
        EXPECT_EQ(plannerPosted(operations).size(), c.posts ? 1U : 0U);
        // With both operations in the plan, the withdrawal has to come before the post.
        if (c.posts) EXPECT_EQ(operations.front(), (NotificationOperation{NotificationOperation::Withdraw{"followup/x/gone"}}));
    }
}

TEST(OutgoingNoticePlanner, PostsEachKindOnlyWithItsSwitchInNoticeOrder) {
    // This order is neither that of the variant nor that of the identifiers: sorting would put
    // "sendfailed/f1" before "sent/s1", so the second expectation fails if the planner reorders
    // posts.
    const std::vector<PlannerNotice> notices{plannerNoReplyNotice({}, "c"), plannerSentNotice({}, "a"), plannerFailedNotice({}, "b")};
    // Runs the same three notices under the given settings, always authorized, so that a
    // difference in the result comes from the switches alone.
    const auto identifiers = [&](const NotificationSettings& settings) {
        OutgoingNoticePlanner::Input input = plannerInput(notices);
        input.settings = settings;
        input.authorization = NotificationAuthorization::authorized(true);
        std::vector<std::string> found;
        for (const NotificationPost& post : plannerPosted(OutgoingNoticePlanner::plan(input))) found.push_back(post.identifier);
        return found;
    };
    using V = std::vector<std::string>;
    // By default a scheduled mail that went out posts nothing.
    EXPECT_EQ(identifiers({}), (V{"followup/x/t", "sendfailed/f1"}));
    NotificationSettings every;
    every.notifiesScheduledSend = true;
    EXPECT_EQ(identifiers(every), (V{"followup/x/t", "sent/s1", "sendfailed/f1"}));
    // The master switch stays on, so the empty result comes from the three kind switches and not
    // from the early return.
    NotificationSettings none = every;
    none.notifiesScheduledSend = false;
    none.notifiesSendFailure = false;
    none.notifiesFollowUp = false;
    EXPECT_EQ(identifiers(none), V{});
}

// The texts are made by NotificationWording; what is checked here is that post hands it the right
// fields for each kind and copies title, subtitle and body to their places.
TEST(OutgoingNoticePlanner, WritesEachNoticesTexts) {
    const Calendar berlin = *Calendar::gregorian("Europe/Berlin");
    // Handed over as lateAt directly: the planner takes a time here as late and does not compare
    // it with a schedule.
    const Timestamp nineOhFive{1768464300000};  // 08:05 UTC in winter, 9:05 in Berlin
    const std::vector<MailAddress> two{kPlannerAnn, kPlannerBo};
    // Two recipients are named and the rest counted: five give "3 others", while the list of three
    // below gives the singular "1 other".
    const std::vector<MailAddress> five{kPlannerAnn, kPlannerBo, {.email = "c@x"}, {.email = "d@x"}, {.email = "e@x"}};
    const std::vector<MailAddress> three{kPlannerAnn, kPlannerBo, {.email = "c@x"}};
    // Long enough to be cut: the expected body is 139 letters and an ellipsis, 140 characters in
    // all.
    const std::string longSubject = plannerRepeated('s', 200);
    NotificationSettings shown;
    NotificationSettings hidden;
    hidden.showsContent = false;
    const struct {
        const char* name;
        PlannerNotice notice;
        // A reference to one of the two settings above, which outlive the table.
        const NotificationSettings& settings;
        NotificationText expected;
    } cases[] = {
        {"on time", plannerSentNotice(two, "Q3"), shown, {"Sent to A and B", std::nullopt, "Q3"}},
        {"late", plannerSentNotice(two, "Q3", nineOhFive), shown, {"Sent late, at 9:05", "To A and B", "Q3"}},
        {"late, content hidden", plannerSentNotice(two, "Q3", nineOhFive), hidden, {"Sent late, at 9:05", std::nullopt, ""}},
        {"on time, content hidden", plannerSentNotice(two, "Q3"), hidden, {"Scheduled mail sent", std::nullopt, ""}},
        {"on time to nobody", plannerSentNotice({}, "Q3"), shown, {"Scheduled mail sent", std::nullopt, "Q3"}},
        {"five recipients", plannerFailedNotice(five, "Q3"), shown,
         {"Couldn\u2019t send. Try again", "To A, B and 3 others", "Q3"}},
        {"three recipients", plannerFailedNotice(three, "Q3"), shown,
         {"Couldn\u2019t send. Try again", "To A, B and 1 other", "Q3"}},
        {"a blank name shows the address", plannerFailedNotice({{.name = " \n ", .email = "zoe@x"}}, "Q3"), shown,
         {"Couldn\u2019t send. Try again", "To zoe@x", "Q3"}},
        {"a blank subject", plannerFailedNotice({}, "  \n \r\n "), shown,
         {"Couldn\u2019t send. Try again", std::nullopt, "No subject"}},
        {"a long subject", plannerFailedNotice(two, longSubject), shown,
         {"Couldn\u2019t send. Try again", "To A and B", plannerRepeated('s', 139) + "\u2026"}},
        {"failed, content hidden", plannerFailedNotice(two, "Q3"), hidden, {"Couldn\u2019t send. Try again", std::nullopt, ""}},
        {"no reply", plannerNoReplyNotice(two, "Q3"), shown, {"No reply from A and B", std::nullopt, "Q3"}},
        {"no reply from nobody", plannerNoReplyNotice({}, ""), shown, {"No reply yet", std::nullopt, "No subject"}},
        {"no reply, content hidden", plannerNoReplyNotice(two, "Q3"), hidden, {"No reply yet", std::nullopt, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NotificationPost post = OutgoingNoticePlanner::post(c.notice, c.settings, berlin);
        // Put back together as one NotificationText, so a single comparison covers all three and a
        // failure names the row through the trace.
        EXPECT_EQ((NotificationText{post.title, post.subtitle, post.body}), c.expected);
    }
}

TEST(OutgoingNoticePlanner, EveryPostIsAnOutgoingAlertWithItsTargetAndButtons) {
    // A mail outside any thread must reach the target with an empty thread, not with a made-up
    // one.
    const PlannerNotice withoutThread{PlannerNotice::ScheduledSent{.actionID = "s2", .thread = std::nullopt, .to = {kPlannerAnn}}};
    const PlannerNotice failedWithoutThread{PlannerNotice::SendFailed{.actionID = "f2", .thread = std::nullopt}};
    const struct {
        const char* name;
        PlannerNotice notice;
        PlannerTarget target;
        // The buttons expected on the post: retry for a failed send, a new reminder for a missing
        // reply, none for a mail that went out.
        std::vector<NotificationAction> actions;
    } cases[] = {
        {"sent", plannerSentNotice({}, ""), {PlannerTarget::Sent{kPlannerThread}}, {}},
        {"sent without a thread", withoutThread, {PlannerTarget::Sent{std::nullopt}}, {}},
        {"failed", plannerFailedNotice({}, ""), {PlannerTarget::SendFailure{"f1", kPlannerThread}}, {NotificationAction::retrySend}},
        {"failed without a thread", failedWithoutThread, {PlannerTarget::SendFailure{"f2", std::nullopt}},
         {NotificationAction::retrySend}},
        {"no reply", plannerNoReplyNotice({}, ""), {PlannerTarget::FollowUp{kPlannerThread}}, {NotificationAction::remindAgain}},
    };
    for (const bool sound : {false, true}) {
        NotificationSettings settings;
        settings.playsSound = sound;
        // Off by default; without it the two sent rows would plan no post and stop at the size
        // check.
        settings.notifiesScheduledSend = true;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (sound ? " with sound" : " silent"));
            OutgoingNoticePlanner::Input input = plannerInput({c.notice});
            input.settings = settings;
            input.authorization = NotificationAuthorization::authorized(false);
            const std::vector<NotificationPost> posts = plannerPosted(OutgoingNoticePlanner::plan(input));
            // An assertion that ends the test, since posts[0] below must not be read from an empty
            // vector.
            ASSERT_EQ(posts.size(), 1U);
            const NotificationPost& post = posts[0];
            EXPECT_EQ(post.identifier, c.notice.identifier());
            EXPECT_EQ(post.groupID, "outgoing");
            EXPECT_EQ(post.presentation, NotificationPost::Presentation::alert);
            EXPECT_EQ(post.playsSound, sound);
            EXPECT_EQ(post.loginSecret, std::nullopt);
            EXPECT_EQ(post.target, c.target);
            // The planner sets no buttons itself; the post answers for them through actions(), so
            // this checks that the finished post leads to the right ones.
            EXPECT_EQ(std::vector<NotificationAction>(post.actions().begin(), post.actions().end()), c.actions);
        }
    }
}

}  // namespace
}  // namespace velmo
