/*
 * Supplies the two ends of a rewrite's exchange with the model: the schema that describes the
 * answer, and the decoder that checks an answer against that shape. Both name the "alternatives"
 * key themselves, so a change to one has to be made in the other.
 */
#include "core/assist/alternatives_payload.hpp"

#include <nlohmann/json.hpp>

namespace velmo {

const JSONValue& AlternativesPayload::schema() {
    // A function-local static is initialized once even when several threads arrive together.
    static const JSONValue schema = JSONValue::object({
        {"type", JSONValue::string("object")},
        {"properties",
         JSONValue::object({{"alternatives", JSONValue::object({
                                                 {"type", JSONValue::string("array")},
                                                 {"items", JSONValue::object({{"type", JSONValue::string("string")}})},
                                             })}})},
        {"required", JSONValue::array({JSONValue::string("alternatives")})},
        {"additionalProperties", JSONValue::boolean(false)},
    });
    return schema;
}

std::optional<AlternativesPayload> AlternativesPayload::decode(std::string_view text) {
    // With exceptions off, malformed text gives a discarded value, which is no object and so fails
    // the next check.
    const auto document = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return std::nullopt;
    const auto found = document.find("alternatives");
    if (found == document.end() || !found->is_array()) return std::nullopt;
    AlternativesPayload payload;
    payload.alternatives.reserve(found->size());
    for (const auto& element : *found) {
        // One wrong element rejects the whole answer; no partial list is returned.
        if (!element.is_string()) return std::nullopt;
        payload.alternatives.push_back(element.get<std::string>());
    }
    return payload;
}

}  // namespace velmo
