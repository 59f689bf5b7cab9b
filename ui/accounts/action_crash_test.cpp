// The mail actions killed with SIGKILL and restarted, in their short form: a plan of 16 steps,
// the action program killed four times along it. tools/action-kill/action_kill runs the full form.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "platform/files/temporary_directory.hpp"
#include "tools/action-kill/action_kill_rounds.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "tools/test-main/test_size.hpp"

namespace velmo {
namespace {

TEST(ActionCrash, EveryAcknowledgedStepReachesGmailOnceAndNoUndoneOneDoesAcrossKills) {
    const auto child = actionKillChildPath();
    ASSERT_TRUE(child.has_value()) << "the action program is built with the interface tests";
    const std::uint64_t seed = std::random_device{}();
    std::printf("action kill seed %llu\n", static_cast<unsigned long long>(seed));

    TemporaryDirectory folder;
    ActionKillOptions options;
    options.childProgram = *child;
    options.folder = folder.path();
    options.seed = seed;
    options.steps = bySize(16, 10);
    options.kills = bySize(4, 2);
    const ActionKillOutcome outcome = ActionKillRounds::run(options);
    std::printf("runs %d, kills %d; steps taken %d, undone %d, cut off %d\n", outcome.runs, outcome.kills,
                outcome.acknowledged, outcome.undone, outcome.unknown);

    EXPECT_GE(outcome.kills, 1) << "seed " << seed;
    EXPECT_EQ(outcome.problems, std::vector<std::string>{}) << "seed " << seed;
    EXPECT_EQ(outcome.integrity, "ok");
    EXPECT_EQ(outcome.acknowledged + outcome.undone + outcome.unknown, options.steps) << "seed " << seed;
}

}  // namespace
}  // namespace velmo
