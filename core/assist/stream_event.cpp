/*
 * Turns the data of one stream event into a StreamEvent, or into nothing when it does not decode.
 * decode parses the text once and hands the document to the helpers; each looks up its own part
 * and returns nullopt when that part is absent. A value that cannot be decoded leaves the helpers
 * as an exception, which they let pass to the one catch in decode, so the caller gets a complete
 * event or none.
 */
#include "core/assist/stream_event.hpp"

#include <nlohmann/json.hpp>

#include "core/assist/detail/assist_json_fields.hpp"

namespace velmo {
namespace {

using nlohmann::json;
using detail::assistOptionalInteger;
using detail::assistOptionalObject;
using detail::assistOptionalText;

// The key is a parameter because usage is read in two places: inside "message" and at the top
// level of the event. A usage object with none of the four counts still gives a Usage, with its
// fields empty.
std::optional<StreamEvent::Usage> streamUsage(const json& object, const char* key) {
    const json* usage = assistOptionalObject(object, key);
    if (!usage) return std::nullopt;
    return StreamEvent::Usage{
        .inputTokens = assistOptionalInteger(*usage, "input_tokens"),
        .outputTokens = assistOptionalInteger(*usage, "output_tokens"),
        .cacheCreationInputTokens = assistOptionalInteger(*usage, "cache_creation_input_tokens"),
        .cacheReadInputTokens = assistOptionalInteger(*usage, "cache_read_input_tokens"),
    };
}

std::optional<StreamEvent::Message> streamMessage(const json& object) {
    const json* message = assistOptionalObject(object, "message");
    if (!message) return std::nullopt;
    return StreamEvent::Message{assistOptionalText(*message, "model"), streamUsage(*message, "usage")};
}

std::optional<StreamEvent::ContentBlock> streamContentBlock(const json& object) {
    const json* block = assistOptionalObject(object, "content_block");
    if (!block) return std::nullopt;
    std::optional<StreamEvent::ModelReference> to;
    if (const json* reference = assistOptionalObject(*block, "to")) {
        to = StreamEvent::ModelReference{assistOptionalText(*reference, "model")};
    }
    // The type is required here, unlike the other nested fields: a content block without it fails
    // the whole event, not just the block.
    return StreamEvent::ContentBlock{detail::assistRequiredText(*block, "type"), assistOptionalText(*block, "text"),
                                     std::move(to)};
}

std::optional<StreamEvent::Delta> streamDelta(const json& object) {
    const json* delta = assistOptionalObject(object, "delta");
    if (!delta) return std::nullopt;
    std::optional<StreamEvent::StopDetails> details;
    if (const json* stop = assistOptionalObject(*delta, "stop_details")) {
        details = StreamEvent::StopDetails{assistOptionalText(*stop, "category"), assistOptionalText(*stop, "explanation")};
    }
    return StreamEvent::Delta{assistOptionalText(*delta, "type"), assistOptionalText(*delta, "text"),
                              assistOptionalText(*delta, "stop_reason"), std::move(details)};
}

}  // namespace

std::optional<StreamEvent> StreamEvent::decode(std::string_view data) {
    // With exceptions off, malformed text gives a discarded value. That is not an object either,
    // so the next check turns it away along with arrays and bare numbers.
    const json document = json::parse(data.begin(), data.end(), nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return std::nullopt;
    try {
        std::optional<APIErrorBody> error;
        if (const json* body = assistOptionalObject(document, "error")) error = detail::assistAPIErrorBody(*body);
        // One bad value costs the whole event: {"type":"x","index":1.5} has a valid type, yet the
        // fraction makes the result nullopt.
        return StreamEvent{
            .type = detail::assistRequiredText(document, "type"),
            .index = assistOptionalInteger(document, "index"),
            .message = streamMessage(document),
            .contentBlock = streamContentBlock(document),
            .delta = streamDelta(document),
            .usage = streamUsage(document, "usage"),
            .error = std::move(error),
        };
    } catch (const detail::UndecodableAssistJSON&) {
        // The stream's rule: an event that does not decode is skipped, and the stream goes on.
        return std::nullopt;
    }
}

}  // namespace velmo
