/*
 * Runs the relay against scripted actions that hold each call until the test answers it, then
 * checks both the call and how the coroutine ended.
 */
#include "ui/notifications/thread_action_relay.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>

#include "core/notifications/thread_action_error.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
namespace {

TEST(ThreadActionRelay, PerformsTheButtonAsTriageAndThrowsWhenItCouldNotBeDone) {
    // The two rows pair each button with one ending: an Unchanged outcome counts as done, an
    // Unavailable one throws.
    const struct {
        const char* name;
        bool archive;
        ThreadActionOutcome outcome;
        bool throws;
    } cases[] = {
        {"archive done", true, ThreadActionOutcome{ThreadActionOutcome::Unchanged{}}, false},
        {"mark read unavailable", false, ThreadActionOutcome{ThreadActionOutcome::Unavailable{"The thread is gone."}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualMainExecutor main;
        const auto actions = std::make_shared<ScriptedThreadActions>();
        ThreadActionRelay relay(actions);
        const ThreadRef ref{"a1", "t1"};
        // Empty until the coroutine ends; then it holds a null pointer for a normal end, or the
        // exception thrown.
        std::optional<std::exception_ptr> ended;
        asio::co_spawn(main.executor(), c.archive ? relay.archive(ref) : relay.markRead(ref),
                       [&](std::exception_ptr error) { ended = error; });
        // Goes as far as the call, which waits for its answer below.
        main.runUntilIdle();
        ASSERT_EQ(actions->calls.size(), 1u);
        EXPECT_EQ(actions->calls[0].action, c.archive ? ThreadAction::archive() : ThreadAction::markRead());
        EXPECT_EQ(actions->calls[0].threads, (std::vector<ThreadID>{{.accountID = "a1", .threadID = "t1"}}));
        actions->answer(0, c.outcome);
        main.runUntilIdle();
        ASSERT_TRUE(ended);
        if (!c.throws) {
            EXPECT_FALSE(*ended);
            continue;
        }
        ASSERT_TRUE(*ended);
        try {
            // The type can only be told by rethrowing; an exception of another type passes the
            // catch and fails the test.
            std::rethrow_exception(*ended);
        } catch (const ThreadActionError& error) {
            EXPECT_EQ(error, ThreadActionError::threadNotFound(ref));
        }
    }
}

}  // namespace
}  // namespace velmo
