// The full crash-safety run of the mail actions: a plan of 120 steps taken by the action program,
// killed with SIGKILL 36 times at drawn moments and restarted, then run to its end. Prints the seed
// (give it back as the first argument to repeat a run), the steps by kind and outcome, and every
// broken promise; exits 1 on one, or with fewer than 30 kills.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/files/temporary_directory.hpp"
#include "tools/action-kill/action_kill_rounds.hpp"

int main(int argc, char** argv) {
    using namespace velmo;
    const std::uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : std::random_device{}();
    std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
    std::fflush(stdout);

    TemporaryDirectory folder;
    ActionKillOptions options;
    options.childProgram = std::filesystem::path(argv[0]).parent_path() / "velmo_action_kill_child";
    options.folder = folder.path();
    options.seed = seed;
    options.steps = 120;
    options.kills = 36;
    const ActionKillOutcome outcome = ActionKillRounds::run(options);

    std::printf("runs %d, kills %d\n", outcome.runs, outcome.kills);
    for (const auto& [kind, steps] : outcome.stepsByKind) std::printf("  %s: %d steps\n", kind.c_str(), steps);
    std::printf("steps taken %d, undone %d, cut off before the user heard back %d; mails sent %d\n",
                outcome.acknowledged, outcome.undone, outcome.unknown, outcome.sent);
    for (const std::string& problem : outcome.problems) std::printf("PROBLEM %s\n", problem.c_str());
    std::printf("integrity_check: %s\n", outcome.integrity.c_str());
    const bool sound = outcome.problems.empty() && outcome.integrity == "ok" && outcome.kills >= 30;
    return sound ? 0 : 1;
}
