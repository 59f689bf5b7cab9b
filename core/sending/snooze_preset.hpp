#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// A ready-made time of the snooze, remind-me and thread-reminder trays.
struct SnoozePreset {
    enum class ID { laterToday, tomorrow, weekend, nextWeek };

    ID id{};
    std::string title{};  // English, shown as is
    std::chrono::system_clock::time_point date{};

    bool operator==(const SnoozePreset&) const = default;
};

template <>
struct RawNames<SnoozePreset::ID> {
    static constexpr std::pair<SnoozePreset::ID, std::string_view> table[] = {
        {SnoozePreset::ID::laterToday, "laterToday"},
        {SnoozePreset::ID::tomorrow, "tomorrow"},
        {SnoozePreset::ID::weekend, "weekend"},
        {SnoozePreset::ID::nextWeek, "nextWeek"},
    };
};

// A ready-made time of the send-later tray; `id` is "evening", "tomorrow", "monday" or "twoHours".
struct TimePreset {
    std::string id{};
    std::string title{};
    std::chrono::system_clock::time_point date{};

    bool operator==(const TimePreset&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SnoozePreset> {
    std::size_t operator()(const velmo::SnoozePreset& preset) const noexcept;
};

template <>
struct std::hash<velmo::TimePreset> {
    std::size_t operator()(const velmo::TimePreset& preset) const noexcept;
};
