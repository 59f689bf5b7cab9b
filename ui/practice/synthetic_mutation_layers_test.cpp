/*
 * Walks one SyntheticMutationLayers through a fixed sequence of store, expect and forget calls.
 * After each step the indices it returned are given to show(), and the incrementally kept map is
 * compared with shown(), so an index that a step fails to report appears as a difference. The
 * steps build on each other and cannot be reordered.
 */
#include "ui/practice/synthetic_mutation_layers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace velmo {
namespace {

using Mutation = SyntheticInbox::Mutation;
using Figures = SyntheticMutationLayers::Figures;

const SyntheticInbox::Date kWake = SyntheticInbox::Date(std::chrono::hours(500'000));

// After every step the mailbox's mutations, brought up to date at the indices the step named, equal
// the whole recomputation, and the figures equal a count of the stored mutations.
TEST(SyntheticMutationLayers, KeepsTheShownMutationsAsAWholeRecomputationGivesThem) {
    const Mutation archived{.isGone = true};
    const Mutation snoozed{.snoozedUntil = kWake};
    const Mutation read{.isUnread = false};
    const Mutation unread{.isUnread = true};
    // Differs from archived only in its local state, so replacing one with the other changes index
    // 4 without moving the figures.
    const Mutation pending{.isGone = true, .localState = ThreadLocalState::pending};

    // Both start from the same entry, as show() repairs only the indices it is given.
    SyntheticMutationLayers layers(SyntheticMutationLayers::Shown{{4, unread}});
    SyntheticMutationLayers::Shown shown{{4, unread}};
    // Figures count stored mutations alone, so the expect and forget steps leave them as they
    // were. After the archive is stored, 4, 7 and 12 are gone and 9 is snoozed: {4, 3, 1}.
    const struct {
        const char* name;
        std::function<std::vector<int>()> step;
        Figures figures;
    } steps[] = {
        {"the store holds two more", [&] { return layers.store({{4, unread}, {7, archived}, {9, snoozed}}); }, {3, 1, 1}},
        {"an archive expected", [&] { return layers.expect(1, {{4, archived}, {12, archived}}); }, {3, 1, 1}},
        {"a later expectation over it", [&] { return layers.expect(2, {{12, read}}); }, {3, 1, 1}},
        {"the archive stored, its sync pending",
         [&] { return layers.store({{4, pending}, {7, archived}, {9, snoozed}, {12, archived}}); }, {4, 3, 1}},
        {"the earlier expectation forgotten", [&] { return layers.forget(1); }, {4, 3, 1}},
        {"an unknown expectation forgotten", [&] { return layers.forget(7); }, {4, 3, 1}},
        {"the later one forgotten", [&] { return layers.forget(2); }, {4, 3, 1}},
        {"the sync done, a snooze ended", [&] { return layers.store({{4, archived}, {7, archived}, {12, archived}}); },
         {3, 3, 0}},
        {"an expectation of a thread the store lacks", [&] { return layers.expect(3, {{20, snoozed}}); }, {3, 3, 0}},
        {"three expectations over one thread", [&] { return layers.expect(4, {{12, unread}}); }, {3, 3, 0}},
        {"the second of them", [&] { return layers.expect(5, {{12, snoozed}, {7, read}}); }, {3, 3, 0}},
        {"the third of them", [&] { return layers.expect(6, {{12, read}}); }, {3, 3, 0}},
        {"the middle one forgotten", [&] { return layers.forget(5); }, {3, 3, 0}},
        {"the last one forgotten", [&] { return layers.forget(6); }, {3, 3, 0}},
        {"the first one forgotten", [&] { return layers.forget(4); }, {3, 3, 0}},
        {"the store emptied", [&] { return layers.store({}); }, {0, 0, 0}},
        {"that expectation forgotten", [&] { return layers.forget(3); }, {0, 0, 0}},
    };
    for (const auto& s : steps) {
        // Names the step in a failure, since all steps share the same checks.
        SCOPED_TRACE(s.name);
        const std::vector<int> indices = s.step();
        const SyntheticMutationLayers::Shown before = shown;
        EXPECT_EQ(layers.show(indices, shown), shown != before);
        EXPECT_EQ(shown, layers.shown());
        EXPECT_EQ(layers.figures(), s.figures);
    }
    // The store is empty and ids 1 to 6 have all been forgotten, so no layer has anything left to
    // show.
    EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace velmo
