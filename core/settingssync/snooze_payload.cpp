/*
 * Writes a snooze as JSON text and reads it back, refusing the whole text when one part has the
 * wrong shape.
 */
#include "core/settingssync/snooze_payload.hpp"

#include <nlohmann/json.hpp>

#include "core/settingssync/detail/sync_json.hpp"

namespace velmo {

std::string SnoozePayload::encoded() const {
    nlohmann::json object = {{"w", w}};
    if (l) object["l"] = *l;
    return detail::syncJSONEncoded(object);
}

std::optional<SnoozePayload> SnoozePayload::decoded(std::string_view text) {
    // With exceptions off, malformed text parses to a discarded value, which is no object, so the
    // next check covers it.
    const auto object = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const auto wake = object.find("w");
    if (wake == object.end()) return std::nullopt;
    const auto at = detail::syncJSONInt64(*wake);
    if (!at) return std::nullopt;
    SnoozePayload payload{.w = *at, .l = std::nullopt};
    // Null and missing both leave `l` without a value, while [] gives an engaged empty list; the
    // two compare unequal.
    if (const auto labels = object.find("l"); labels != object.end() && !labels->is_null()) {
        if (!labels->is_array()) return std::nullopt;
        std::vector<std::string> ids;
        for (const auto& id : *labels) {
            if (!id.is_string()) return std::nullopt;
            ids.push_back(id.get<std::string>());
        }
        payload.l = std::move(ids);
    }
    return payload;
}

}  // namespace velmo
