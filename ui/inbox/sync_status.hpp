#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// What the sync status says: the progress line's text, how far the running sync is (none when it
// cannot be told) and whether this is the short "Up to date" moment after a sync.
struct SyncStatus {
    std::string line;
    std::optional<double> fraction{};
    bool isSettled = false;

    bool operator==(const SyncStatus&) const = default;
};

// The thin line over the list: determinate with a fraction, a busy line without one. No line at
// all is an absent `SyncLine`.
struct SyncLine {
    std::optional<double> fraction{};

    bool operator==(const SyncLine&) const = default;
};

// The part of a status text before its first " · ", so counts and percentages that change while
// a sync runs are not read out again; none for none.
[[nodiscard]] std::optional<std::string> statusHeadline(const std::optional<std::string>& text);

}  // namespace velmo
