/*
 * Turns label lines into ranked offers, and offers into planned spaces. `offers` filters the
 * lines, merges them by name and sorts the sums; `plannedSpaces` sorts again, since its caller may
 * pass any order, then skips repeats. Both sorts share `precedes`, so the ranking has to change
 * there.
 */
#include "ui/onboarding/gmail_label_offer.hpp"

#include <algorithm>
#include <iterator>

#include <nlohmann/json.hpp>

#include "core/queries/label_overview.hpp"
#include "core/queries/label_space.hpp"
#include "core/store/json_fields.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/text/text_collation.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/onboarding/detail/space_names.hpp"

namespace velmo {
namespace {

// Counts spaces made, not offers looked at: a skipped repeat leaves its place to the next offer.
constexpr std::size_t kLabelSpaceLimit = 4;

}  // namespace

bool detail::namesSpaceOrLabel(const PlannedSpace& space, std::string_view name) {
    const std::string wanted = lowercased(name);
    if (lowercased(space.name) == wanted) return true;
    // Only a label source has a second name to compare; for other sources the space's name decides
    // alone.
    const auto* label = std::get_if<PlannedSpace::Label>(&space.source);
    return label && lowercased(label->name) == wanted;
}

const std::set<std::string_view> GmailLabelOffer::systemLabelNames = {
    "INBOX", "SENT", "DRAFT", "SPAM", "TRASH", "UNREAD", "STARRED", "IMPORTANT", "CHAT", "OPENED",
};

bool GmailLabelOffer::isOfferable(std::string_view name) {
    const std::string_view trimmed = trimSpacesAndTabs(name);
    // These checks come before lowercasing because capitals matter here: "INBOX" is refused,
    // "Inbox" is not.
    if (trimmed.empty() || systemLabelNames.contains(trimmed) || trimmed.starts_with("CATEGORY_")) return false;
    const std::string lowered = lowercased(trimmed);
    if (lowered == "snoozed") return false;
    return std::none_of(std::begin(spacePrefixes), std::end(spacePrefixes),
                        [&](std::string_view prefix) { return lowered.starts_with(lowercased(prefix)); });
}

std::vector<GmailLabelOffer> GmailLabelOffer::offers(const std::vector<LabelOverview>& lines) {
    std::vector<GmailLabelOffer> made;
    for (const LabelOverview& line : lines) {
        // Filtering happens per line, before merging, so a line with 0 recent and 10 threads adds
        // no threads to another account's offer of the same name.
        if (!isOfferable(line.name) || line.inboxStack || line.hasSpace || line.recentCount < 1) continue;
        const auto same = std::find_if(made.begin(), made.end(), [&](const GmailLabelOffer& offer) { return offer.name == line.name; });
        if (same == made.end()) {
            made.push_back(GmailLabelOffer{.name = line.name, .recentCount = line.recentCount, .threadCount = line.threadCount});
        } else {
            // Lines of 2 recent and 10 threads, then 3 and 20, make one offer of 5 and 30. Sorting
            // waits until the loop ends because these sums change the rank.
            same->recentCount += line.recentCount;
            same->threadCount += line.threadCount;
        }
    }
    std::stable_sort(made.begin(), made.end(), &GmailLabelOffer::precedes);
    return made;
}

// A full tie gives false both ways, as the strict ordering that `std::stable_sort` needs requires.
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
        // Kept in a named string because `trimmedSpaceName` is a view into it and is read by
        // `repeats` below.
        const std::string spaceName = LabelSpaceName::spaceName(offer.name);
        const std::string_view trimmedName = trimSpacesAndTabs(offer.name);
        const std::string_view trimmedSpaceName = trimSpacesAndTabs(spaceName);
        const auto repeats = [&](const PlannedSpace& space) {
            return detail::namesSpaceOrLabel(space, trimmedName) || detail::namesSpaceOrLabel(space, trimmedSpaceName);
        };
        // Checking `made` as well stops two offers of this run from clashing: "Clients/Acme" and
        // "Vendors/ACME" yield one space, for the higher-ranked offer.
        if (std::any_of(besides.begin(), besides.end(), repeats) || std::any_of(made.begin(), made.end(), repeats)) {
            continue;
        }
        // The id and the source keep the full label name, though the space shows only its shorter
        // name.
        made.push_back(PlannedSpace::make("label-" + offer.name, spaceName, Icon::label, PlannedSpace::Label{.name = offer.name}));
    }
    return made;
}

void to_json(nlohmann::json& json, const GmailLabelOffer& offer) {
    json = nlohmann::json{{"name", offer.name}, {"recentCount", offer.recentCount}, {"threadCount", offer.threadCount}};
}

void from_json(const nlohmann::json& json, GmailLabelOffer& offer) {
    // The new offer is built completely before it is assigned, so a field that throws leaves
    // `offer` as it was.
    offer = GmailLabelOffer{.name = JSONFields::string(JSONFields::member(json, "name")),
                            .recentCount = JSONFields::int64(JSONFields::member(json, "recentCount")),
                            .threadCount = JSONFields::int64(JSONFields::member(json, "threadCount"))};
}

}  // namespace velmo

// Hashes the same three fields that equality compares, so equal offers get equal hashes.
std::size_t std::hash<velmo::GmailLabelOffer>::operator()(const velmo::GmailLabelOffer& offer) const noexcept {
    return velmo::hashFields(offer.name, offer.recentCount, offer.threadCount);
}
