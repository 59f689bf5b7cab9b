#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/assist/json_value.hpp"
#include "platform/http/http_request.hpp"

namespace velmo {

struct AssistConfiguration;

// The body of one request to the provider's Messages API, asking for a streamed answer. Prompt
// assembly chooses the values; nothing here checks them, the server rejects what it cannot use.
struct MessagesRequest {
    struct Thinking {
        std::string type{};  // "adaptive"
        bool operator==(const Thinking&) const = default;
    };
    struct Format {
        std::string type{};  // "json_schema"
        JSONValue schema{};
        bool operator==(const Format&) const = default;
    };
    struct OutputConfig {
        std::string effort{};  // a raw value of AssistEffort
        Format format{};
        bool operator==(const OutputConfig&) const = default;
    };
    struct CacheControl {
        std::string type{};  // "ephemeral", on a block that ends a cacheable prefix
        bool operator==(const CacheControl&) const = default;
    };
    struct TextBlock {
        std::string type{};  // "text"
        std::string text{};
        std::optional<CacheControl> cacheControl{};
        bool operator==(const TextBlock&) const = default;
    };
    struct Message {
        std::string role{};  // "user"
        std::vector<TextBlock> content{};
        bool operator==(const Message&) const = default;
    };

    std::string model{};
    std::int64_t maxTokens = 0;
    bool stream = true;
    Thinking thinking{};
    OutputConfig outputConfig{};
    // The provider's server-side fallback when the model refuses ("default"); present, it also
    // sends the fallback beta header.
    std::optional<std::string> fallbacks{};
    std::vector<TextBlock> system{};
    std::vector<Message> messages{};

    // Compact JSON with every object's keys in ascending order and "/" as itself, so equal
    // requests give equal bytes and a cached prefix stays byte-identical between requests. Text
    // that is not UTF-8 is sent with U+FFFD in place of each bad sequence; an absent optional is
    // left out, never null.
    [[nodiscard]] std::string encodedBody() const;

    bool operator==(const MessagesRequest&) const = default;
};

// The HTTP request of one attempt: a POST of the encoded body to the configuration's endpoint as
// given, idle for at most 60 seconds, asking for an event stream. The credential goes as given into
// "x-api-key" when it is an API key, else as "Bearer <credential>" into "authorization" (a relay
// token). "anthropic-workspace-id" is the trimmed workspace id when that is not blank;
// "anthropic-beta" carries the fallback beta only when the request has fallbacks.
[[nodiscard]] HttpRequest messagesHttpRequest(std::string body, std::string_view credential, bool isAPIKey,
                                              bool hasFallbacks, const AssistConfiguration& configuration);

}  // namespace velmo
