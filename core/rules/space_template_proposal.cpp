#include "core/rules/space_template_proposal.hpp"

#include <unordered_set>

#include "core/store/space_definition.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

std::vector<SpaceRule::Content> SpaceTemplateProposal::rules(
    const std::optional<std::set<std::string>>& selecting) const {
    std::vector<SpaceRule::Content> chosen;
    std::unordered_set<SpaceRule::Content> seen;
    for (const Option& option : options) {
        if (selecting ? !selecting->contains(option.id) : !option.isPreselected) continue;
        for (const SpaceRule::Content& rule : option.rules) {
            if (seen.insert(rule).second) chosen.push_back(rule);
        }
    }
    return chosen;
}

SpaceDefinition SpaceTemplateProposal::definition(const MailSpace& space,
                                                  const std::optional<std::set<std::string>>& selecting) const {
    return SpaceDefinition(space, rules(selecting));
}

}  // namespace velmo

std::size_t std::hash<velmo::SpaceTemplateProposal::Option>::operator()(
    const velmo::SpaceTemplateProposal::Option& o) const noexcept {
    return velmo::hashFields(o.id, o.title, o.detail, o.rules, o.volume, o.isPreselected);
}

std::size_t std::hash<velmo::SpaceTemplateProposal>::operator()(
    const velmo::SpaceTemplateProposal& p) const noexcept {
    return velmo::hashFields(p.spaceTemplate, p.options);
}
