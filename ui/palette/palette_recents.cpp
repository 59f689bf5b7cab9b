/*
 * Converts places to and from the texts kept in user defaults and maintains the recents list. The
 * constructor reads the stored array once; from then on the list in memory leads, and a recording
 * that changes it writes the whole array back. A change of place heard through the subscription
 * becomes two recordings.
 */
#include "ui/palette/palette_recents.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/defaults/user_defaults.hpp"

namespace velmo {
namespace {

constexpr std::string_view kSpacePrefix = "space:";
constexpr std::string_view kAccountPrefix = "account:";
constexpr std::string_view kAllPlaces = "all";

// Matching is exact and the id is whatever follows the prefix: "space:a:b" gives the id "a:b", and
// "space:" a space with an empty id.
std::optional<Place> placeFromText(std::string_view text) {
    if (text == kAllPlaces) return Place::all();
    if (text.starts_with(kSpacePrefix)) return Place::space(std::string(text.substr(kSpacePrefix.size())));
    if (text.starts_with(kAccountPrefix)) return Place::account(std::string(text.substr(kAccountPrefix.size())));
    return std::nullopt;
}

std::string textOfPlace(const Place& place) {
    if (const auto* space = std::get_if<Place::Space>(&place.value)) return std::string(kSpacePrefix) + space->id;
    if (const auto* account = std::get_if<Place::Account>(&place.value)) {
        return std::string(kAccountPrefix) + account->id;
    }
    return std::string(kAllPlaces);
}

std::vector<Place> storedPlaces(const UserDefaults* defaults, const std::string& key) {
    std::vector<Place> places;
    const auto stored = defaults ? defaults->value(key) : std::nullopt;
    if (!stored || !stored->is_array()) return places;
    for (const auto& entry : *stored) {
        if (!entry.is_string()) continue;
        if (auto place = placeFromText(entry.get<std::string>())) places.push_back(std::move(*place));
    }
    return places;
}

}  // namespace

// `places_` is declared first and so initialised first: it reads `defaults` and `key` before the
// later initialisers move them away.
PaletteRecents::PaletteRecents(std::shared_ptr<UserDefaults> defaults, std::string key, std::size_t limit)
    : places_(storedPlaces(defaults.get(), key)), defaults_(std::move(defaults)), key_(std::move(key)), limit_(limit) {}

void PaletteRecents::record(const Place& place) {
    if (!places_.empty() && places_.front() == place) return;
    // Erasing before the insert keeps the place from being listed twice.
    std::erase(places_, place);
    places_.insert(places_.begin(), place);
    // With limit 3, recording b over [s1, all, s1, a] makes five entries, cut to [b, s1, all].
    if (places_.size() > limit_) places_.resize(limit_);
    if (!defaults_) return;
    nlohmann::json texts = nlohmann::json::array();
    for (const Place& kept : places_) texts.push_back(textOfPlace(kept));
    defaults_->setValue(key_, texts);
}

void PaletteRecents::placeDidChange(const Place& from, const Place& to) {
    record(from);
    record(to);
}

void PaletteRecents::attach(ObserverList<Place, Place>& placeChanges) {
    // The subscription ends with the recents, so `this` is never called once they have gone.
    placeChanges_ = placeChanges.subscribe([this](const Place& from, const Place& to) { placeDidChange(from, to); });
}

std::optional<std::size_t> PaletteRecents::firstIndex(const Place& place) const {
    const auto found = std::find(places_.begin(), places_.end(), place);
    if (found == places_.end()) return std::nullopt;
    return static_cast<std::size_t>(found - places_.begin());
}

}  // namespace velmo
