#include "ui/onboarding/gmail_label_offer.hpp"

#include <algorithm>
#include <iterator>

#include <nlohmann/json.hpp>

#include "core/queries/label_space.hpp"
#include "core/store/json_fields.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/text/text_collation.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/onboarding/detail/space_names.hpp"

namespace velmo {
namespace {

constexpr std::size_t kLabelSpaceLimit = 4;

}  // namespace

bool detail::namesSpaceOrLabel(const PlannedSpace& space, std::string_view name) {
    const std::string wanted = lowercased(name);
    if (lowercased(space.name) == wanted) return true;
    const auto* label = std::get_if<PlannedSpace::Label>(&space.source);
    return label && lowercased(label->name) == wanted;
}

bool GmailLabelOffer::precedes(const GmailLabelOffer& first, const GmailLabelOffer& second) noexcept {
    if (first.recentCount != second.recentCount) return first.recentCount > second.recentCount;
    if (first.threadCount != second.threadCount) return first.threadCount > second.threadCount;
    return compareLocalizedStandard(first.name, second.name) < 0;
}

std::vector<PlannedSpace> GmailLabelOffer::plannedSpaces(std::vector<GmailLabelOffer> offers,
                                                         const std::vector<PlannedSpace>& besides) {
    // Stable, so offers that only differ in letter case keep the order they came in.
    std::stable_sort(offers.begin(), offers.end(), &GmailLabelOffer::precedes);
    std::vector<PlannedSpace> made;
    for (const GmailLabelOffer& offer : offers) {
        if (made.size() == kLabelSpaceLimit) break;
        const std::string spaceName = LabelSpaceName::spaceName(offer.name);
        const std::string_view trimmedName = trimSpacesAndTabs(offer.name);
        const std::string_view trimmedSpaceName = trimSpacesAndTabs(spaceName);
        const auto repeats = [&](const PlannedSpace& space) {
            return detail::namesSpaceOrLabel(space, trimmedName) || detail::namesSpaceOrLabel(space, trimmedSpaceName);
        };
        if (std::any_of(besides.begin(), besides.end(), repeats) || std::any_of(made.begin(), made.end(), repeats)) {
            continue;
        }
        made.push_back(PlannedSpace{.id = "label-" + offer.name,
                                    .name = spaceName,
                                    .iconName = std::string(rawValue(Icon::label)),
                                    .source = PlannedSpace::Label{.name = offer.name}});
    }
    return made;
}

void to_json(nlohmann::json& json, const GmailLabelOffer& offer) {
    json = nlohmann::json{{"name", offer.name}, {"recentCount", offer.recentCount}, {"threadCount", offer.threadCount}};
}

void from_json(const nlohmann::json& json, GmailLabelOffer& offer) {
    offer = GmailLabelOffer{.name = JSONFields::string(JSONFields::member(json, "name")),
                            .recentCount = JSONFields::int64(JSONFields::member(json, "recentCount")),
                            .threadCount = JSONFields::int64(JSONFields::member(json, "threadCount"))};
}

}  // namespace velmo

std::size_t std::hash<velmo::GmailLabelOffer>::operator()(const velmo::GmailLabelOffer& offer) const noexcept {
    return velmo::hashFields(offer.name, offer.recentCount, offer.threadCount);
}
