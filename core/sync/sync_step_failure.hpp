#pragma once
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// How a body-loading or backfill step that stopped on an error is recorded: the label stored in
// the account row's `sync_error`, and a detail that goes only to the log.
struct SyncStepFailure {
    // a SyncProblem raw text, "needsReauth", "offline", "incomplete", "diskFull" or "failed"
    std::string label{};
    std::optional<std::string> detail{};

    // The label and detail of `error`: SyncError's needsReauth, offline, provider and incomplete
    // by their names; a Gmail error by the refusal it stands for, else "failed", detailed by its
    // log label; a database error for want of space "diskFull"; anything else "failed", detailed
    // by the name of its type, never by its text.
    [[nodiscard]] static SyncStepFailure of(const std::exception_ptr& error);

    bool operator==(const SyncStepFailure&) const = default;
};

// Logs a step that the sync goes on without ("settle the sync state"), its failure named as
// SyncStepFailure::of names it; a cancellation, as when the engine stops, only at debug level.
void logDroppedSyncStep(std::string_view accountID, std::string_view step, const std::exception_ptr& error);

}  // namespace velmo
