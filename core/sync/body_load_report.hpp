#pragma once
#include <chrono>
#include <string_view>

#include "core/sync/sync_priority.hpp"

namespace velmo {

// What one round of body loading did. The engine folds the reports of a round's batches with `+`.
struct BodyLoadReport {
    int threads = 0;
    int messages = 0;
    int attachments = 0;
    int inlineImages = 0;
    int failed = 0;
    std::chrono::nanoseconds duration{};

    // The round's line in the sync log, naming the round's priority.
    void log(std::string_view accountID, SyncPriority priority) const;

    bool operator==(const BodyLoadReport&) const = default;
};

// Field by field: the counts and the durations summed.
[[nodiscard]] BodyLoadReport operator+(const BodyLoadReport& left, const BodyLoadReport& right) noexcept;

}  // namespace velmo
