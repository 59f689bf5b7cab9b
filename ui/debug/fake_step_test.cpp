#include "ui/debug/fake_step.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

LaunchOptions fakeStepOptions() {
    LaunchOptions options;
    options.fakeAccount = "two";
    options.keepsOffUserData = true;
    return options;
}

using FakeStepTest = AppSessionTest;

TEST_F(FakeStepTest, DeliversThroughTheSessionsFixtureAccountsIntoTheShownMailboxWithoutARestart) {
    const auto accounts = fakeStack("two");
    const auto session = make(fakeStepOptions(), environment(accounts));
    ASSERT_TRUE(main.runUntil([&] { return session->generation.get() == 1; }, 20s));

    applyFakeStep(session, "deliver");
    EXPECT_EQ(accounts->fake()->arrivals(), 1);
    // The sync the word starts stores the arrival where the shown mailbox reads it.
    const auto stored = [&] {
        return sessionCount(accounts->mail()->store(), "SELECT COUNT(*) FROM thread WHERE id = 'arrival-1'");
    };
    EXPECT_TRUE(main.runUntil([&] { return stored() == 1; }, 20s));
    EXPECT_EQ(session->generation.get(), 1);
}

TEST_F(FakeStepTest, DoesNothingOnceTheSessionIsGoneOrWithoutFixtureAccounts) {
    const auto accounts = fakeStack("two");
    std::weak_ptr<AppSession> gone;
    {
        const auto session = make(fakeStepOptions(), environment(accounts));
        gone = session;
    }
    applyFakeStep(gone, "deliver");
    EXPECT_EQ(accounts->fake()->arrivals(), 0);

    // A session without an account stack, and one over the user's own accounts.
    for (const auto& other : {noStack(), realStack(0, "")}) {
        const auto session = make(LaunchOptions{}, environment(other));
        ASSERT_EQ(other->fake(), nullptr);
        applyFakeStep(session, "deliver");
    }
}

}  // namespace
}  // namespace velmo
