#pragma once
#include <functional>
#include <optional>
#include <string>

namespace velmo {

// How a mailbox's change markers (history ids) compare. Markers are compared in no other way.
struct MarkerOrder {
    // Whether the first marker is strictly older than the second. Holds no mutable state, so it
    // may be called from any thread.
    std::function<bool(const std::optional<std::string>& a, const std::optional<std::string>& b)> isOlder{};

    // Gmail's history ids are unsigned 64-bit decimal numbers (an optional leading "+" allowed).
    // A marker that is absent or not such a number is never older, and nothing is older than it.
    [[nodiscard]] static const MarkerOrder& gmail() noexcept;
};

}  // namespace velmo
