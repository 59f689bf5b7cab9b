#pragma once
#include <cstdint>
#include <functional>
#include <variant>

namespace velmo {

// What a writing-help call reports while it runs.
struct AssistProgress {
    // Answer text has arrived: the characters (grapheme clusters) received so far in this attempt.
    struct Writing {
        std::int64_t characters = 0;
        bool operator==(const Writing&) const = default;
    };
    // An attempt's request is going out; a retry reports it again and counts characters afresh.
    struct Sent {
        bool operator==(const Sent&) const = default;
    };
    using Value = std::variant<Writing, Sent>;

    Value value;

    [[nodiscard]] static AssistProgress writing(std::int64_t characters) { return {Writing{characters}}; }
    [[nodiscard]] static AssistProgress sent() { return {Sent{}}; }

    bool operator==(const AssistProgress&) const = default;
};

// Called on the task that runs the call, never on the main thread by itself; empty: no reports.
using AssistProgressCallback = std::function<void(const AssistProgress&)>;

}  // namespace velmo
