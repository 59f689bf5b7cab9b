/*
 * Checks the confirmation's timing on a virtual clock, where time passes only through advance and
 * tasks run only when pumped.
 */
#include "ui/reading/copy_confirmation.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

struct ConfirmationFixture {
    ManualMainExecutor main;
    VirtualClock time{main.context()};
    std::vector<bool> heard;
    std::optional<CopyConfirmation> confirmation{std::in_place, main.executor(), time.sleep(),
                                                 [this](bool copied) { heard.push_back(copied); }};

    // Destroys the confirmation first, then moves time far ahead so that remaining sleeps end and
    // their tasks can finish.
    ~ConfirmationFixture() {
        confirmation.reset();
        time.advance(1h);
        main.runUntilNoWork();
    }
    // `elapsed` counts from the previous step, not from the start of the test.
    void at(Duration elapsed, std::function<void()> then = {}) {
        time.advance(elapsed);
        main.runUntilIdle();
        if (then) then();
    }
};

TEST(CopyConfirmation, EndsOnePointTwoSecondsAfterTheLastCopyWithoutAFlashBetween) {
    ConfirmationFixture f;
    EXPECT_FALSE(f.confirmation->isCopied());
    f.confirmation->copied();
    f.main.runUntilIdle();
    EXPECT_TRUE(f.confirmation->isCopied());
    // The second copy comes at 1.0 s, so the end moves from 1.2 s to 2.2 s.
    f.at(1000ms, [&] { f.confirmation->copied(); });
    f.main.runUntilIdle();
    f.at(1199ms);
    EXPECT_TRUE(f.confirmation->isCopied());  // 2.199 s: the first timer's end did not count
    f.at(1ms);
    EXPECT_FALSE(f.confirmation->isCopied());  // 2.2 s
    // The second copy is not heard, as the confirmation was already showing.
    EXPECT_EQ(f.heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(f.confirmation->copies(), 2);
}

TEST(CopyConfirmation, GoneBeforeItsTimerEndsHearsNothingMore) {
    ConfirmationFixture f;
    f.confirmation->copied();
    f.main.runUntilIdle();
    f.confirmation.reset();
    f.at(2s);
    EXPECT_EQ(f.heard, (std::vector<bool>{true}));
}

}  // namespace
}  // namespace velmo
