#include "core/gmail/gmail_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace velmo {
namespace {

using namespace std::chrono_literals;

TEST(GmailClock, SystemClockIsMadeOnceAndNeverGoesBack) {
    const GmailClock first = GmailClock::system();
    const Duration before = first.now();
    const GmailClock second = GmailClock::system();
    const Duration after = second.now();
    // One origin: a clock read later never reads earlier, and both count from the same instant.
    EXPECT_GE(before, Duration::zero());
    EXPECT_GE(after, before);
    EXPECT_LT(after - before, 1s);
    // The operands of "-" are unsequenced: read the clock under test first.
    const WallTime readByClock = first.wallNow();
    const auto wallGap = std::chrono::system_clock::now() - readByClock;
    EXPECT_GE(wallGap, Duration::zero());
    EXPECT_LT(wallGap, 1s);
}

}  // namespace
}  // namespace velmo
