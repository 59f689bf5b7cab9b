// A sync killed with SIGKILL and restarted, in its short form: two rounds (the initial pass, then a
// delta pass after changes in the fake), each with up to two kills. tools/sync-kill/sync_kill runs
// the full form.
#include <gtest/gtest.h>

#include <random>

#include "platform/files/temporary_directory.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "tools/sync-kill/sync_kill_rounds.hpp"
#include "tools/test-main/test_size.hpp"

namespace velmo {
namespace {

TEST(SyncCrash, AKilledSyncRestartsToTheRowsOfAnUninterruptedOneAndItsHistoryIDNeverRunsAhead) {
    const auto child = syncKillChildPath();
    ASSERT_TRUE(child.has_value()) << "the sync program is built with the core tests";
    const std::uint64_t seed = std::random_device{}();
    std::printf("sync kill seed %llu\n", static_cast<unsigned long long>(seed));

    TemporaryDirectory folder;
    SyncKillOptions options;
    options.childProgram = *child;
    options.folder = folder.path();
    options.seed = seed;
    options.threads = 12;
    options.rounds = bySize(2, 1);
    options.killsPerRound = 2;
    options.minimumKills = 1;  // a drawn moment may fall after the run's last request
    const SyncKillOutcome outcome = SyncKillRounds::run(options);

    EXPECT_GE(outcome.kills, 1) << "seed " << seed;
    EXPECT_EQ(outcome.problems, std::vector<std::string>{}) << "seed " << seed;
    EXPECT_EQ(outcome.integrity, "ok");
    EXPECT_FALSE(outcome.uninterruptedRows.empty());
    EXPECT_EQ(outcome.killedRows, outcome.uninterruptedRows) << "seed " << seed;
}

}  // namespace
}  // namespace velmo
