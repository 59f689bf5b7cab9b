#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/assist/api_error_body.hpp"

namespace velmo {

// One event's data in the Messages API's answer stream: a step of the answer (its start, a text
// piece, the stop reason, usage) or an error. Keys are matched exactly; keys not named here are
// ignored.
struct StreamEvent {
    struct Usage {
        std::optional<std::int64_t> inputTokens{};
        std::optional<std::int64_t> outputTokens{};
        std::optional<std::int64_t> cacheCreationInputTokens{};
        std::optional<std::int64_t> cacheReadInputTokens{};
        bool operator==(const Usage&) const = default;
    };
    struct Message {
        std::optional<std::string> model{};
        std::optional<Usage> usage{};
        bool operator==(const Message&) const = default;
    };
    struct ModelReference {
        std::optional<std::string> model{};
        bool operator==(const ModelReference&) const = default;
    };
    struct ContentBlock {
        std::string type{};  // "text", "fallback", ...
        std::optional<std::string> text{};
        std::optional<ModelReference> to{};  // a fallback block's model
        bool operator==(const ContentBlock&) const = default;
    };
    struct StopDetails {
        std::optional<std::string> category{};
        std::optional<std::string> explanation{};
        bool operator==(const StopDetails&) const = default;
    };
    struct Delta {
        std::optional<std::string> type{};
        std::optional<std::string> text{};
        std::optional<std::string> stopReason{};
        std::optional<StopDetails> stopDetails{};
        bool operator==(const Delta&) const = default;
    };

    std::string type{};
    std::optional<std::int64_t> index{};
    std::optional<Message> message{};
    std::optional<ContentBlock> contentBlock{};
    std::optional<Delta> delta{};
    std::optional<Usage> usage{};
    std::optional<APIErrorBody> error{};

    // Absent when the data is not a JSON object, has no string "type", or holds a value of the
    // wrong type at any key named here (an optional key may be missing or null). Integers are
    // signed 64-bit: a fraction or a number beyond that range is of the wrong type.
    [[nodiscard]] static std::optional<StreamEvent> decode(std::string_view data);

    bool operator==(const StreamEvent&) const = default;
};

}  // namespace velmo
