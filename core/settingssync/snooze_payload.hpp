#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// A snooze as an account's "snoozes" document carries it: {"l"?, "w"}.
struct SnoozePayload {
    std::int64_t w = 0;  // wake time, milliseconds since 1970
    // The label ids the thread gets back when it wakes; left out when absent.
    std::optional<std::vector<std::string>> l;

    bool operator==(const SnoozePayload&) const = default;

    [[nodiscard]] std::string encoded() const;
    // None unless the text is an object with "w" an integer within 64 bits; "l" may be an array
    // of strings, null or missing. Other keys are ignored.
    [[nodiscard]] static std::optional<SnoozePayload> decoded(std::string_view text);
};

}  // namespace velmo
