// The full crash-safety run: 40 threads synced over at least eight rounds (the initial pass, then
// delta passes after changes in the fake, more of them until 30 kills struck), the sync program
// killed with SIGKILL up to six times a round and restarted, beside an uninterrupted run of the
// same rounds. Prints the seed (give it
// back as the first argument to repeat a run), the kills by stage and every broken promise; exits 1
// on one, or with fewer than 30 kills.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/files/temporary_directory.hpp"
#include "tools/sync-kill/sync_kill_rounds.hpp"

int main(int argc, char** argv) {
    using namespace velmo;
    const std::uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : std::random_device{}();
    std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
    std::fflush(stdout);

    TemporaryDirectory folder;
    SyncKillOptions options;
    options.childProgram = std::filesystem::path(argv[0]).parent_path() / "velmo_sync_kill_child";
    options.folder = folder.path();
    options.seed = seed;
    options.threads = 40;
    options.rounds = 8;
    options.killsPerRound = 6;
    options.minimumKills = 30;
    const SyncKillOutcome outcome = SyncKillRounds::run(options);

    std::printf("runs %d, kills %d\n", outcome.runs, outcome.kills);
    for (const auto& [stage, kills] : outcome.killsByStage) std::printf("  killed during %s: %d\n", stage.c_str(), kills);
    for (const std::string& problem : outcome.problems) std::printf("PROBLEM %s\n", problem.c_str());
    std::printf("integrity_check: %s\n", outcome.integrity.c_str());
    const bool equal = outcome.killedRows == outcome.uninterruptedRows;
    std::printf("rows: %zu killed, %zu uninterrupted, %s\n", outcome.killedRows.size(), outcome.uninterruptedRows.size(),
                equal ? "equal" : "DIFFERENT");
    if (!equal) {
        for (const std::string& row : outcome.killedRows) {
            if (!std::binary_search(outcome.uninterruptedRows.begin(), outcome.uninterruptedRows.end(), row)) {
                std::printf("  only killed: %s\n", row.c_str());
            }
        }
        for (const std::string& row : outcome.uninterruptedRows) {
            if (!std::binary_search(outcome.killedRows.begin(), outcome.killedRows.end(), row)) {
                std::printf("  only uninterrupted: %s\n", row.c_str());
            }
        }
    }
    const bool sound = outcome.problems.empty() && outcome.integrity == "ok" && equal && outcome.kills >= 30;
    return sound ? 0 : 1;
}
