#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/store/sync_progress.hpp"

namespace velmo {

// The sidebar's sync progress line, one summary over all accounts.
struct SyncProgressSummary {
    // The core's phases in the order the sync moves through them, so `idle` compares greater than
    // every other phase. Their integer raw values are 0 (labels) to 4 (idle).
    using Phase = SyncProgress::Phase;

    Phase phase = Phase::idle;  // the earliest phase any account is in
    std::int64_t done = 0;      // threads stored so far by the accounts still syncing
    std::optional<std::int64_t> total{};  // threads expected for them, when known
    bool isRetrying = false;              // retrying after a failure

    [[nodiscard]] static SyncProgressSummary idle() noexcept { return {}; }

    [[nodiscard]] static int rawValue(Phase phase) noexcept { return static_cast<int>(phase); }
    // A phase for 0 to 4, none otherwise.
    [[nodiscard]] static std::optional<Phase> phaseFromRaw(int raw) noexcept;

    [[nodiscard]] bool isActive() const noexcept { return phase != Phase::idle; }
    // 1 when idle; none without a positive total; otherwise done / total capped at 0.99, so a
    // running sync never shows as complete.
    [[nodiscard]] std::optional<double> fraction() const noexcept {
        return SyncProgress::fraction(phase, done, total);
    }

    bool operator==(const SyncProgressSummary&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SyncProgressSummary> {
    std::size_t operator()(const velmo::SyncProgressSummary& summary) const noexcept;
};
