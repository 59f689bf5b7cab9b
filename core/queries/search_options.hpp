#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

// What a search covers and how many threads it returns.
struct SearchOptions {
    // Whether the mail search also asks Gmail's own search; the local search ignores it.
    enum class Remote { never, whenIncomplete, always };

    std::int64_t limit = 0;  // most hits; 0 or less returns none
    // Absent: every account; empty: none.
    std::optional<std::vector<std::string>> accountIDs{};
    Remote remote = Remote::never;
    // Present: only threads carrying this label qualify.
    std::optional<std::string> requiredLabelID{};
    bool includesTrash = false;
    // With no other criterion, list the newest threads instead of nothing.
    bool listsNewest = false;

    bool operator==(const SearchOptions&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SearchOptions> {
    std::size_t operator()(const velmo::SearchOptions& options) const noexcept;
};
