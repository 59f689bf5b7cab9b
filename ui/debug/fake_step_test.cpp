#include "ui/debug/fake_step.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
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
    // The sync the word starts stores the arrival where the shown mailbox reads it. The store is
    // read on a thread of its own while the main executor runs: a read blocking the main thread
    // can wait on store work that itself waits for the main thread.
    const Store store = accounts->mail()->store();
    std::int64_t arrived = 0;
    for (const auto deadline = std::chrono::steady_clock::now() + 20s;
         arrived != 1 && std::chrono::steady_clock::now() < deadline;) {
        auto count = std::async(std::launch::async, [store] {
            return sessionCount(store, "SELECT COUNT(*) FROM thread WHERE id = 'arrival-1'");
        });
        ASSERT_TRUE(main.runUntil([&] { return count.wait_for(0s) == std::future_status::ready; }, 20s));
        arrived = count.get();
    }
    EXPECT_EQ(arrived, 1);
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
