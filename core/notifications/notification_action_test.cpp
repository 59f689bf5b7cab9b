/*
 * Pins down the identifiers, labels and order of the notification actions, the exact reading of an
 * identifier, and the button lists for threads with and without a sign-in secret.
 */
#include "core/notifications/notification_action.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo {
namespace {

// std::span has no equality operator, so the lists are copied into vectors that EXPECT_EQ can
// compare.
std::vector<NotificationAction> actionList(std::span<const NotificationAction> actions) {
    return {actions.begin(), actions.end()};
}

TEST(NotificationAction, NamesEachCaseByItsIdentifierAndTitle) {
    const struct {
        NotificationAction action;
        std::string_view identifier, title;
    } cases[] = {
        {NotificationAction::archive, "velmo.archive", "Archive"},
        {NotificationAction::markRead, "velmo.markRead", "Mark as read"},
        {NotificationAction::reply, "velmo.reply", "Reply"},
        {NotificationAction::retrySend, "velmo.retrySend", "Retry"},
        {NotificationAction::remindAgain, "velmo.remindAgain", "Remind again"},
        {NotificationAction::copyCode, "velmo.copyCode", "Copy code"},
        {NotificationAction::openLink, "velmo.openLink", "Open link"},
        {NotificationAction::markTodoDone, "velmo.todoDone", "Done"},
    };
    // An assertion and not an expectation, because the loop below indexes allCases by the table's
    // positions; a differing count stops the test first.
    ASSERT_EQ(allCases<NotificationAction>().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(std::string(c.identifier));
        // The rows above must therefore stand in the enum's own order, not merely cover its cases.
        EXPECT_EQ(allCases<NotificationAction>()[i], c.action) << "declaration order";
        EXPECT_EQ(rawValue(c.action), c.identifier);
        EXPECT_EQ(fromRaw<NotificationAction>(c.identifier), c.action);
        EXPECT_EQ(title(c.action), c.title);
        EXPECT_EQ(opensApp(c.action), c.action == NotificationAction::reply);
    }
}

TEST(NotificationAction, ReadsOnlyTheExactIdentifier) {
    for (const char* identifier :
         {"velmo.markTodoDone", "Velmo.archive", "velmo.Archive", "archive", "velmo.archive ", ""}) {
        EXPECT_EQ(fromRaw<NotificationAction>(identifier), std::nullopt) << identifier;
    }
}

TEST(NotificationAction, PutsTheSignInSecretsButtonFirst) {
    const std::vector<NotificationAction> plain{NotificationAction::archive, NotificationAction::markRead,
                                                NotificationAction::reply};
    EXPECT_EQ(actionList(NotificationActions::threadActions()), plain);
    // No secret has to give the same list as the overload without an argument, which is a separate
    // function.
    EXPECT_EQ(actionList(NotificationActions::threadActions(std::nullopt)), plain);
    // The secret's button is added in front and the three plain ones keep their order behind it.
    EXPECT_EQ(actionList(NotificationActions::threadActions(LoginSecret::Kind::code)),
              (std::vector<NotificationAction>{NotificationAction::copyCode, NotificationAction::archive,
                                               NotificationAction::markRead, NotificationAction::reply}));
    EXPECT_EQ(actionList(NotificationActions::threadActions(LoginSecret::Kind::link)),
              (std::vector<NotificationAction>{NotificationAction::openLink, NotificationAction::archive,
                                               NotificationAction::markRead, NotificationAction::reply}));
}

}  // namespace
}  // namespace velmo
