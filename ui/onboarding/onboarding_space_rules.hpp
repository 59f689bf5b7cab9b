#pragma once
// The first run's plan of starting spaces in the spaces store's terms: per planned space a space
// with its rules and a planned row. Only two kinds of planned space have rules from the start: a
// Gmail label space its label, and the team space the domains of the my-team proposal.
#include <asio/awaitable.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/queries/planned_space_record.hpp"
#include "core/rules/space_template.hpp"
#include "core/rules/space_template_proposal.hpp"
#include "core/store/space_definition.hpp"
#include "ui/onboarding/onboarding_answers.hpp"
#include "ui/onboarding/onboarding_plan.hpp"
#include "ui/onboarding/planned_space.hpp"

namespace velmo {

class Store;
struct MailboxProfile;
struct SystemLabels;

namespace OnboardingSpaceRules {

// Planned space id to the ids of the options the user chose from that space's proposal; a space
// without an entry takes the proposal's preselected options.
using Choices = std::map<std::string, std::set<std::string>>;
// Planned space id to the proposal its rules come from.
using Proposals = std::map<std::string, SpaceTemplateProposal>;

// `myTeam` for the space of the team category; none for every other.
[[nodiscard]] std::optional<SpaceTemplate> spaceTemplate(const PlannedSpace& space);
// The templates the answers' categories call for: `myTeam` for team, then `fromTools` for
// notifications from tools.
[[nodiscard]] std::vector<SpaceTemplate> templates(const OnboardingAnswers& answers);
// The my-team proposal of the profile for each team space of the plan, unless it has no options.
[[nodiscard]] Proposals teamProposals(const OnboardingPlan& plan, const MailboxProfile& profile);

// The space at `position` of the plan: its icon when the icon name names one, else `label`; a label
// space's one label rule; the rules of the chosen options of its proposal, each once; else none.
[[nodiscard]] SpaceDefinition definition(std::size_t position, const PlannedSpace& space, const Proposals& proposals,
                                         const Choices& choices);
[[nodiscard]] std::vector<SpaceDefinition> definitions(const OnboardingPlan& plan, const MailboxProfile& profile,
                                                       const Choices& choices);
// The pending row of the space: its definition's rules, and the template until its options are
// chosen.
[[nodiscard]] PlannedSpaceRecord record(std::size_t position, const PlannedSpace& space,
                                        const SpaceDefinition& definition, const Choices& choices);
[[nodiscard]] std::vector<PlannedSpaceRecord> records(const OnboardingPlan& plan, const MailboxProfile& profile,
                                                      const Choices& choices);

// Replaces the stored plan of spaces with the plan's rows, in one write. Throws the store's errors.
asio::awaitable<void> keepPlannedSpaces(OnboardingPlan plan, Store& store, SystemLabels labels, Choices choices);
// Keeps the plan's rows, then makes their spaces: a row stays pending until every space is saved,
// so after a failure part way the next call joins the spaces saved before it by name and makes
// each space once. Throws the store's errors.
asio::awaitable<std::vector<CreatedPlannedSpace>> createSpaces(OnboardingPlan plan, Store& store, SystemLabels labels,
                                                               Choices choices);

}  // namespace OnboardingSpaceRules

}  // namespace velmo
