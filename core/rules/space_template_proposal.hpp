#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/rules/space_template.hpp"
#include "core/store/space_rule.hpp"

namespace velmo {

struct MailSpace;
struct SpaceDefinition;

// What a template offers for this mailbox: options the user ticks, whose rules then make a space.
struct SpaceTemplateProposal {
    struct Option {
        std::string id{};  // unique within the proposal: a domain, an address or an organisation
        std::string title{};
        std::optional<std::string> detail{};  // a second line under the title
        std::vector<SpaceRule::Content> rules{};
        std::int64_t volume = 0;  // how much mail the option concerns
        bool isPreselected = false;

        bool operator==(const Option&) const = default;
    };

    SpaceTemplate spaceTemplate = SpaceTemplate::myTeam;
    std::vector<Option> options{};

    // The rules of the chosen options, options and their rules in order, each rule the first time
    // it occurs. With a set, the options whose id it holds (an empty set chooses none); without
    // one, the preselected options.
    [[nodiscard]] std::vector<SpaceRule::Content> rules(const std::optional<std::set<std::string>>& selecting) const;

    // The space with the chosen options' rules, each normalised and given the space's id.
    [[nodiscard]] SpaceDefinition definition(const MailSpace& space,
                                             const std::optional<std::set<std::string>>& selecting) const;

    bool operator==(const SpaceTemplateProposal&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SpaceTemplateProposal::Option> {
    std::size_t operator()(const velmo::SpaceTemplateProposal::Option& option) const noexcept;
};
template <>
struct std::hash<velmo::SpaceTemplateProposal> {
    std::size_t operator()(const velmo::SpaceTemplateProposal& proposal) const noexcept;
};
