/*
 * Converts a space to and from the JSON text that sync carries. nlohmann::json sorts object keys
 * by itself but keeps an array as given, so the rules need an order of their own. Encoding does
 * not sort, so a caller that wants comparable text sorts the rules first. Decoding keeps them in
 * the order they arrived.
 */
#include "core/settingssync/space_payload.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "core/settingssync/detail/sync_json.hpp"
#include "core/settingssync/sync_string_order.hpp"

namespace velmo {
namespace {

// Puts U+0001 between parts only: {"sender", "x"} gives sender, U+0001, x, and an empty rule gives
// an empty key.
std::string spacePayloadRuleKey(const std::vector<std::string>& rule) {
    std::string key;
    for (std::size_t index = 0; index < rule.size(); ++index) {
        if (index > 0) key += '\x01';
        key += rule[index];
    }
    return key;
}

std::optional<std::string> spacePayloadText(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

void SpacePayload::sortRules() {
    // Stable, so rules with equal keys keep their relative order.
    std::stable_sort(r.begin(), r.end(), [](const auto& a, const auto& b) {
        return settingsSyncOrder(spacePayloadRuleKey(a), spacePayloadRuleKey(b)) < 0;
    });
}

std::string SpacePayload::encoded() const {
    nlohmann::json object = {{"i", i}, {"n", n}, {"o", o}, {"r", r}};
    // An empty colour and none encode alike, although == tells the two payloads apart.
    if (c && !c->empty()) object["c"] = *c;
    return detail::syncJSONEncoded(object);
}

std::optional<SpacePayload> SpacePayload::decoded(std::string_view text) {
    const auto object = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!object.is_object()) return std::nullopt;
    auto name = spacePayloadText(object, "n");
    auto icon = spacePayloadText(object, "i");
    const auto position = object.find("o");
    const auto rules = object.find("r");
    if (!name || !icon || position == object.end() || rules == object.end() || !rules->is_array()) return std::nullopt;
    const auto order = detail::syncJSONInt64(*position);
    if (!order) return std::nullopt;
    SpacePayload payload{.n = std::move(*name), .i = std::move(*icon), .o = *order, .r = {}, .c = std::nullopt};
    // The type of each part is checked here but not the number of parts, so a rule of one or three
    // strings passes.
    for (const auto& rule : *rules) {
        if (!rule.is_array()) return std::nullopt;
        std::vector<std::string> pair;
        for (const auto& part : rule) {
            if (!part.is_string()) return std::nullopt;
            pair.push_back(part.get<std::string>());
        }
        payload.r.push_back(std::move(pair));
    }
    if (const auto colour = object.find("c"); colour != object.end() && !colour->is_null()) {
        if (!colour->is_string()) return std::nullopt;
        payload.c = colour->get<std::string>();
    }
    return payload;
}

}  // namespace velmo
