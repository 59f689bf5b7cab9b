#pragma once
// A Gmail label the user already keeps, offered as a starting space when the first account is
// connected, with the counts that rank it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/store/space_rules.hpp"
#include "ui/onboarding/planned_space.hpp"

namespace velmo {

struct LabelOverview;

struct GmailLabelOffer {
    std::string name{};  // the label's full Gmail name, "/" nesting kept
    std::int64_t recentCount = 0;  // summed over the label lines merged into the offer
    std::int64_t threadCount = 0;

    // Gmail's own labels, which are never offered.
    static const std::set<std::string_view> systemLabelNames;
    // Labels under these already stand for spaces.
    static constexpr std::string_view spacePrefixes[] = {SpaceRules::labelPrefix, "Rooms/"};

    // One offer per label name (exactly as Gmail spells it, so lines of several accounts add up),
    // in the order `precedes` gives. A line is passed over when its name is not offerable, when
    // it already feeds an inbox stack or a space, or when it holds no recent mail.
    [[nodiscard]] static std::vector<GmailLabelOffer> offers(const std::vector<LabelOverview>& lines);
    // False for a name that, spaces and tabs trimmed, is empty, a system label, a Gmail category
    // ("CATEGORY_" in capitals), "Snoozed" in any case, or under a space prefix in any case.
    [[nodiscard]] static bool isOfferable(std::string_view name);

    // Busier recent mail first, then more threads, then the names in listing order ("Project 9"
    // before "Project 10", letter case aside).
    [[nodiscard]] static bool precedes(const GmailLabelOffer& first, const GmailLabelOffer& second) noexcept;

    // At most four new spaces, from the offers in the order `precedes` gives, each skipped when
    // its name or its space's name (spaces and tabs trimmed) is, letter case aside, the name or
    // the Gmail label of one of `besides` or of a space made before it.
    [[nodiscard]] static std::vector<PlannedSpace> plannedSpaces(std::vector<GmailLabelOffer> offers,
                                                                 const std::vector<PlannedSpace>& besides);

    bool operator==(const GmailLabelOffer&) const = default;
};

// The stored form: an object with "name", "recentCount" and "threadCount", all required.
void to_json(nlohmann::json& json, const GmailLabelOffer& offer);
void from_json(const nlohmann::json& json, GmailLabelOffer& offer);

}  // namespace velmo

template <>
struct std::hash<velmo::GmailLabelOffer> {
    std::size_t operator()(const velmo::GmailLabelOffer& offer) const noexcept;
};
