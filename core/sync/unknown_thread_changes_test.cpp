/*
 * Follows the fetch count and the markers through the locked class, then checks the rule for
 * replacing a marker on the plain State.
 */
#include "core/sync/unknown_thread_changes.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(UnknownThreadChanges, KeepsTheNewestMarkerOnlyWhileFetchesRun) {
    const MarkerOrder& order = MarkerOrder::gmail();
    UnknownThreadChanges changes;
    changes.record({{"t1", "50"}}, order);
    EXPECT_EQ(changes.marker("t1"), std::nullopt) << "no fetch running";

    changes.fetchStarted();
    changes.fetchStarted();
    changes.record({{"t1", "50"}, {"t2", "7"}}, order);
    // Given out of order on purpose: the older 40 must not replace the 50.
    changes.record({{"t1", "40"}}, order);
    EXPECT_EQ(changes.marker("t1"), "50");
    changes.record({{"t1", "60"}}, order);
    EXPECT_EQ(changes.marker("t1"), "60");

    changes.fetchEnded();
    EXPECT_EQ(changes.marker("t2"), "7") << "another fetch still runs";
    changes.fetchEnded();
    EXPECT_EQ(changes.marker("t1"), std::nullopt);
    EXPECT_EQ(changes.marker("t2"), std::nullopt);

    // One end more than there were starts. A count of -1 would become 0 with the next start, and
    // the record after it would be lost.
    changes.fetchEnded();
    changes.fetchStarted();
    changes.record({{"t3", "1"}}, order);
    EXPECT_EQ(changes.marker("t3"), "1") << "an extra end never leaves the count below zero";
}

TEST(UnknownThreadChanges, StateKeepsAMarkerNothingIsOlderThan) {
    // One fetch is set by hand, since record() does nothing at zero. The held text is not ranked
    // older than 90, so it stays.
    UnknownThreadChanges::State state{.fetches = 1};
    state.record({{"t1", "junk"}}, MarkerOrder::gmail());
    state.record({{"t1", "90"}}, MarkerOrder::gmail());
    EXPECT_EQ(state.markers.at("t1"), "junk");
}

}  // namespace
}  // namespace velmo
