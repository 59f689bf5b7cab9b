/*
 * Builds immutable JSON values, compares them and converts them to the library's own type. The
 * factories pick the variant's alternative by index, copies share one payload, and conversion
 * recurses through nested values by way of to_json.
 */
#include "core/assist/json_value.hpp"

#include <utility>

#include <nlohmann/json.hpp>

namespace velmo {

JSONValue::JSONValue() : JSONValue(Value(Object{})) {}

JSONValue::JSONValue(Value value) : value_(std::make_shared<const Value>(std::move(value))) {}

// The index must match the order of alternatives in Value: 0 text, 1 boolean, 2 array, 3 object.
JSONValue JSONValue::string(std::string text) { return JSONValue(Value(std::in_place_index<0>, std::move(text))); }

JSONValue JSONValue::boolean(bool value) { return JSONValue(Value(std::in_place_index<1>, value)); }

JSONValue JSONValue::array(Array elements) { return JSONValue(Value(std::in_place_index<2>, std::move(elements))); }

JSONValue JSONValue::object(Object members) { return JSONValue(Value(std::in_place_index<3>, std::move(members))); }

// Copies share a pointer and compare equal at once; otherwise the payloads are compared, nested
// values included.
bool JSONValue::operator==(const JSONValue& other) const { return value_ == other.value_ || *value_ == *other.value_; }

void to_json(nlohmann::json& json, const JSONValue& value) {
    std::visit(
        [&json](const auto& payload) {
            using Payload = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<Payload, JSONValue::Array>) {
                // The kind is set before the loop, so an empty list gives [] and not null.
                json = nlohmann::json::array();
                for (const auto& element : payload) json.push_back(element);
            } else if constexpr (std::is_same_v<Payload, JSONValue::Object>) {
                json = nlohmann::json::object();
                for (const auto& [key, member] : payload) json[key] = member;
            } else {
                json = payload;
            }
        },
        value.value());
}

}  // namespace velmo
