#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmo {

// What was blocked in one message: its tracking pixels and its tracked links, worded for the
// line under the message. Counts are never negative.
struct TrackingReport {
    static constexpr std::string_view title = "Tracking blocked";

    int pixels = 0;
    int links = 0;

    TrackingReport() = default;
    // A negative count is stored as 0.
    TrackingReport(int pixels, int links) noexcept;

    // The reading pane shows no tracking line for an empty report.
    [[nodiscard]] bool isEmpty() const noexcept { return pixels == 0 && links == 0; }
    // "3 tracking pixels, 1 tracked link"; plain digits, never grouped; empty for an empty report.
    [[nodiscard]] std::string summary() const;
    [[nodiscard]] std::string accessibilityLabel() const;

    bool operator==(const TrackingReport&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::TrackingReport> {
    std::size_t operator()(const velmo::TrackingReport& report) const noexcept;
};
