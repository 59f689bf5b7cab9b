/*
 * Checks the button list of a post for each kind of target, in order, since the expected and
 * actual lists are compared as sequences. The login secret is varied too: for a thread it puts one
 * extra button in front, and for a summary it changes nothing.
 */
#include "core/notifications/notification_post.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velmo {
namespace {

using PostTarget = NotificationTarget;

// A code adds copyCode and a link adds openLink ahead of the same three thread buttons, so those
// keep their relative order.
TEST(NotificationPost, OffersTheButtonsOfItsTarget) {
    const ThreadRef ref{"a", "t"};
    const struct {
        const char* name;
        PostTarget target;
        std::optional<LoginSecret::Kind> secret;
        std::vector<NotificationAction> expected;
    } cases[] = {
        {"thread",
         {PostTarget::Thread{ref}},
         std::nullopt,
         {NotificationAction::archive, NotificationAction::markRead, NotificationAction::reply}},
        {"thread with a code",
         {PostTarget::Thread{ref}},
         LoginSecret::Kind::code,
         {NotificationAction::copyCode, NotificationAction::archive, NotificationAction::markRead,
          NotificationAction::reply}},
        {"thread with a link",
         {PostTarget::Thread{ref}},
         LoginSecret::Kind::link,
         {NotificationAction::openLink, NotificationAction::archive, NotificationAction::markRead,
          NotificationAction::reply}},
        {"space summary", {PostTarget::Space{"s"}}, std::nullopt, {}},
        {"all summary, a secret ignored", {PostTarget::Space{std::nullopt}}, LoginSecret::Kind::code, {}},
        {"sent", {PostTarget::Sent{ref}}, std::nullopt, {}},
        {"send failure", {PostTarget::SendFailure{"act", ref}}, std::nullopt, {NotificationAction::retrySend}},
        {"follow-up", {PostTarget::FollowUp{ref}}, std::nullopt, {NotificationAction::remindAgain}},
        {"to-do", {PostTarget::Todo{"d"}}, std::nullopt, {NotificationAction::markTodoDone}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NotificationPost post{.identifier = "x", .target = c.target, .loginSecret = c.secret};
        // The result is a span, which has no equality operator, so it is copied into a vector for
        // the comparison.
        const auto actions = post.actions();
        EXPECT_EQ((std::vector<NotificationAction>{actions.begin(), actions.end()}), c.expected);
    }
}

}  // namespace
}  // namespace velmo
