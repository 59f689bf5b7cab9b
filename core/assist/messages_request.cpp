#include "core/assist/messages_request.hpp"

#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/assist/assist_configuration.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

using nlohmann::json;

json textBlockJSON(const MessagesRequest::TextBlock& block) {
    json object = {{"type", block.type}, {"text", block.text}};
    if (block.cacheControl) object["cache_control"] = {{"type", block.cacheControl->type}};
    return object;
}

json textBlocksJSON(const std::vector<MessagesRequest::TextBlock>& blocks) {
    json array = json::array();
    for (const auto& block : blocks) array.push_back(textBlockJSON(block));
    return array;
}

}  // namespace

std::string MessagesRequest::encodedBody() const {
    json messagesJSON = json::array();
    for (const auto& message : messages) {
        messagesJSON.push_back({{"role", message.role}, {"content", textBlocksJSON(message.content)}});
    }
    // json's object is a sorted map: the keys come out in ascending byte order at every level,
    // which for these ASCII keys is the order a sorting encoder of any language gives.
    json body = {
        {"model", model},
        {"max_tokens", maxTokens},
        {"stream", stream},
        {"thinking", {{"type", thinking.type}}},
        {"output_config",
         {{"effort", outputConfig.effort},
          {"format", {{"type", outputConfig.format.type}, {"schema", outputConfig.format.schema}}}}},
        {"system", textBlocksJSON(system)},
        {"messages", std::move(messagesJSON)},
    };
    if (fallbacks) body["fallbacks"] = *fallbacks;
    // The serializer writes "/" unescaped and never escapes non-ASCII; `replace` puts U+FFFD where
    // a text is not UTF-8, where the default would throw.
    return body.dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

HttpRequest messagesHttpRequest(std::string body, std::string_view credential, bool isAPIKey, bool hasFallbacks,
                                const AssistConfiguration& configuration) {
    HttpRequest request;
    request.url = configuration.endpoint.text();
    request.idleTimeout = std::chrono::seconds(60);
    request.method = "POST";
    request.body = std::move(body);
    request.headers.push_back({"content-type", "application/json"});
    request.headers.push_back({"accept", "text/event-stream"});
    if (isAPIKey) {
        request.headers.push_back({"x-api-key", std::string(credential)});
    } else {
        request.headers.push_back({"authorization", "Bearer " + std::string(credential)});
    }
    request.headers.push_back({"anthropic-version", configuration.apiVersion});
    if (configuration.workspaceID) {
        const auto workspace = trimWhitespaceAndNewlines(*configuration.workspaceID);
        if (!workspace.empty()) request.headers.push_back({"anthropic-workspace-id", std::string(workspace)});
    }
    if (hasFallbacks) request.headers.push_back({"anthropic-beta", configuration.fallbackBeta});
    return request;
}

}  // namespace velmo
