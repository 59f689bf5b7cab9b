#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "core/sync/sync_report.hpp"

namespace velmo {

// Times the steps of one pass on the monotonic clock; the pass hands `phases` to its report.
struct PhaseTimer {
    std::chrono::steady_clock::time_point mark = std::chrono::steady_clock::now();
    std::vector<SyncPhase> phases{};

    // Ends the step that began at `mark`: one reading of the clock both closes it and starts the next.
    void lap(std::string name) {
        const auto now = std::chrono::steady_clock::now();
        phases.push_back(SyncPhase{std::move(name), now - mark});
        mark = now;
    }
};

}  // namespace velmo
