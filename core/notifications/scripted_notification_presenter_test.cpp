/*
 * Checks the scripted presenter by running its coroutines to completion on a hand-driven main
 * executor. Each test has its own presenter, so state builds up only from step to step within a
 * test. Applied operations and a refusal are read back both through the delivered set and through
 * the recorded calls, and a scripted answer is then laid over them.
 */
#include "core/notifications/scripted_notification_presenter.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/async/manual_main_executor.hpp"

namespace velmo {
namespace {

NotificationOperation presenterPost(const std::string& identifier) {
    return {NotificationOperation::Post{NotificationPost{.identifier = identifier}}};
}
NotificationOperation presenterWithdraw(const std::string& identifier) {
    return {NotificationOperation::Withdraw{identifier}};
}

TEST(ScriptedNotificationPresenter, ShowsWhatWasAppliedInOrderAndNothingOfARefusedApply) {
    ManualMainExecutor main;
    ScriptedNotificationPresenter presenter;
    main.run(presenter.apply({presenterPost("thread/a/1"), presenterPost("thread/a/2"), presenterWithdraw("thread/a/1")}));
    EXPECT_EQ(main.run(presenter.deliveredIdentifiers()), std::set<std::string>{"thread/a/2"});

    presenter.setApplyFailure(std::make_exception_ptr(std::runtime_error("refused")));
    EXPECT_THROW(main.run(presenter.apply({presenterWithdraw("thread/a/2")})), std::runtime_error);
    EXPECT_EQ(presenter.delivered(), std::set<std::string>{"thread/a/2"});
    const auto calls = presenter.calls();
    // The first apply, the deliveredIdentifiers() query and the refused apply are recorded; the
    // plain getter delivered() adds no entry, so the refused apply sits at index 2.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2], ScriptedNotificationPresenter::Call(
                            ScriptedNotificationPresenter::Applied{{presenterWithdraw("thread/a/2")}, true}));
    EXPECT_EQ(presenter.applied().size(), 2u);

    // This replaces the set outright, so thread/a/2 from the first apply is gone too.
    presenter.setDelivered({"summary/all"});
    EXPECT_EQ(main.run(presenter.deliveredIdentifiers()), std::set<std::string>{"summary/all"});
}

TEST(ScriptedNotificationPresenter, AnswersAuthorizedUntilScriptedAndARequestDecidesTheVerdict) {
    ManualMainExecutor main;
    ScriptedNotificationPresenter presenter;
    EXPECT_EQ(main.run(presenter.authorization()), NotificationAuthorization::authorized(true));
    const struct {
        const char* name;
        bool grants;
        NotificationAuthorization after;
    } cases[] = {{"granted", true, NotificationAuthorization::authorized(true)},
                 {"refused", false, NotificationAuthorization::denied()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting each round from undetermined makes the verdict come from the request: the
        // default is already authorized, which would let the granted case pass by itself.
        presenter.setAuthorization(NotificationAuthorization::undetermined());
        presenter.setGrantsRequest(c.grants);
        EXPECT_EQ(main.run(presenter.requestAuthorization()), c.grants);
        EXPECT_EQ(main.run(presenter.authorization()), c.after);
    }
    main.run(presenter.setBadge(3));
    EXPECT_EQ(presenter.badge(), 3);
}

}  // namespace
}  // namespace velmo
