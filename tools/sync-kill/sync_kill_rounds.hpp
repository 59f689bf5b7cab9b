#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Syncs one account from a loopback fake Gmail into two file databases with the sync program
// (tools/sync-kill/sync_kill_child.cpp), round after round, the fake's mailbox changing between
// rounds: the first round is the account's initial pass, every later one a delta pass, and each
// also walks older mail and loads every body. One database's runs go through uninterrupted; the
// other's are killed with SIGKILL at moments drawn from a seed (after a random number of requests
// to the fake, then a random fraction of a millisecond), each kill followed by a restart, until a
// run finishes. After every kill the killed database's stored history id is checked against the
// fake: no change at or before it may be missing from the rows.
struct SyncKillOptions {
    std::filesystem::path childProgram{};
    std::filesystem::path folder{};  // an empty folder for the databases and the programs' logs
    std::uint64_t seed = 1;
    int threads = 30;             // of the first mailbox
    int rounds = 2;               // the first one the initial pass
    int killsPerRound = 2;        // tries: a run may finish before its kill moment
    int minimumKills = 0;         // more rounds follow until this many kills struck (at most 4 × rounds)
};

struct SyncKillOutcome {
    int runs = 0;   // of the killed database, kills and finished runs together
    int kills = 0;
    // Kills by the sync's stage when they struck: "initial pass", "delta pass", "walk of older
    // mail", "body loading" (as the request that set the moment off shows).
    std::map<std::string, int> killsByStage{};
    // Each broken promise, described: a failed run, a history id past unwritten changes, a stored
    // position short of the fake's.
    std::vector<std::string> problems{};
    std::string integrity{};  // PRAGMA integrity_check of the killed database at the end
    // Every row of both databases at the end, one line a row, sorted.
    std::vector<std::string> killedRows{};
    std::vector<std::string> uninterruptedRows{};
};

class SyncKillRounds {
public:
    static constexpr std::string_view kAccountID = "0b5e55ed-0000-4000-8000-00000000c1a5";
    static constexpr std::string_view kEmail = "ann@example.com";
    static constexpr std::int64_t kNow = 1767225600000;  // the sync program's wall clock

    [[nodiscard]] static SyncKillOutcome run(const SyncKillOptions& options);
};

}  // namespace velmo
