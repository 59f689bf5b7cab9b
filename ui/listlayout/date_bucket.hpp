#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace velmo {

// The date groups of a stack's threads, newest first; the raw value is the group's position.
enum class DateBucket { today = 0, yesterday = 1, thisWeek = 2, earlier = 3 };

inline constexpr std::array<DateBucket, 4> kDateBuckets{DateBucket::today, DateBucket::yesterday,
                                                        DateBucket::thisWeek, DateBucket::earlier};

// 0 to 3 give their group; any other value none.
[[nodiscard]] constexpr std::optional<DateBucket> dateBucket(int rawValue) noexcept {
    if (rawValue < 0 || rawValue > 3) return std::nullopt;
    return static_cast<DateBucket>(rawValue);
}

[[nodiscard]] constexpr int rawValue(DateBucket bucket) noexcept { return static_cast<int>(bucket); }

// The date header's text: "Today", "Yesterday", "This week", "Earlier".
[[nodiscard]] std::string_view title(DateBucket bucket) noexcept;

}  // namespace velmo
