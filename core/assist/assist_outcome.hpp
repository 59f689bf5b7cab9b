#pragma once
#include <utility>
#include <variant>

#include "core/assist/assist_decline.hpp"
#include "core/assist/assist_incomplete.hpp"
#include "core/assist/assist_input_size.hpp"

namespace velmo {

// How one writing-help call ended, unless it failed with an AssistError. `Result` is what a usable
// answer gives (RewriteResult, DraftResult, ...); equal outcomes are the same case with equal payloads.
template <class Result>
struct AssistOutcome {
    // The model answered and the answer was usable.
    struct Completed {
        Result result;
        bool operator==(const Completed&) const = default;
    };
    // Nothing was sent: the prompt's counted text exceeds its limit.
    struct InputTooLong {
        AssistInputSize size;
        bool operator==(const InputTooLong&) const = default;
    };
    // The model refused to answer.
    struct Declined {
        AssistDecline decline;
        bool operator==(const Declined&) const = default;
    };
    // The model answered, but the answer cannot be used.
    struct Incomplete {
        AssistIncomplete reason;
        bool operator==(const Incomplete&) const = default;
    };
    // Nothing was sent: the writing help is not set up.
    struct NotConfigured {
        bool operator==(const NotConfigured&) const = default;
    };
    using Value = std::variant<Completed, InputTooLong, Declined, Incomplete, NotConfigured>;

    Value value;

    [[nodiscard]] static AssistOutcome completed(Result result) { return {Completed{std::move(result)}}; }
    [[nodiscard]] static AssistOutcome inputTooLong(AssistInputSize size) { return {InputTooLong{size}}; }
    [[nodiscard]] static AssistOutcome declined(AssistDecline decline) { return {Declined{std::move(decline)}}; }
    [[nodiscard]] static AssistOutcome incomplete(AssistIncomplete reason) { return {Incomplete{reason}}; }
    [[nodiscard]] static AssistOutcome notConfigured() { return {NotConfigured{}}; }

    bool operator==(const AssistOutcome&) const = default;
};

}  // namespace velmo
