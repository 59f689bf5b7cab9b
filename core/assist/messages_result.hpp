#pragma once
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/assist/assist_decline.hpp"
#include "core/assist/assist_incomplete.hpp"
#include "core/assist/assist_usage.hpp"

namespace velmo {

// What one answer stream said of itself besides its text.
struct MessagesResponseInfo {
    AssistUsage usage{};
    std::optional<std::string> model{};      // the model that answered
    std::optional<std::string> requestID{};  // the "request-id" header of the answer

    bool operator==(const MessagesResponseInfo&) const = default;
};

// How one finished answer stream ended.
struct MessagesResult {
    struct Completed {
        std::string text;
        MessagesResponseInfo info;
        bool operator==(const Completed&) const = default;
    };
    // The model refused; the decline carries the stop details' category and explanation.
    struct Declined {
        AssistDecline decline;
        MessagesResponseInfo info;
        bool operator==(const Declined&) const = default;
    };
    // The answer was cut: outputLimit or contextWindow.
    struct Truncated {
        AssistIncomplete reason;
        MessagesResponseInfo info;
        bool operator==(const Truncated&) const = default;
    };
    using Value = std::variant<Completed, Declined, Truncated>;

    Value value;

    [[nodiscard]] static MessagesResult completed(std::string text, MessagesResponseInfo info) {
        return {Completed{std::move(text), std::move(info)}};
    }
    [[nodiscard]] static MessagesResult declined(AssistDecline decline, MessagesResponseInfo info) {
        return {Declined{std::move(decline), std::move(info)}};
    }
    [[nodiscard]] static MessagesResult truncated(AssistIncomplete reason, MessagesResponseInfo info) {
        return {Truncated{reason, std::move(info)}};
    }

    // The info of whichever case this is.
    [[nodiscard]] const MessagesResponseInfo& info() const noexcept {
        return std::visit([](const auto& result) -> const MessagesResponseInfo& { return result.info; }, value);
    }

    bool operator==(const MessagesResult&) const = default;
};

}  // namespace velmo
