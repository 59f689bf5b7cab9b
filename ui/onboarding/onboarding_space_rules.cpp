/*
 * Turns the plan of starting spaces into space definitions, then into planned rows, and has the
 * store save the rows and make the spaces. Data runs from the mailbox profile through the team
 * proposals and the user's choices to one definition and one row per planned space. A space's
 * index in the plan ties these together and becomes its sort order, while its id is the key into
 * proposals and choices. The rows must be saved before the spaces are created.
 */
#include "ui/onboarding/onboarding_space_rules.hpp"

#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>

#include "core/queries/mailbox_profile_query.hpp"
#include "core/queries/planned_space_store.hpp"
#include "core/rules/mailbox_profile.hpp"
#include "core/rules/space_templates.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/space_rules.hpp"
#include "core/store/system_labels.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo::OnboardingSpaceRules {
namespace {

// get_if gives null when the source holds another alternative, such as a label, so those spaces
// are simply not team spaces.
bool isTeamSpace(const PlannedSpace& space) {
    const auto* category = std::get_if<PlannedSpace::Category>(&space.source);
    return category && category->category == OnboardingMailCategory::team;
}

// Rules are compared once normalised, so "Acme.com" and "acme.com" from two options are one rule.
std::vector<SpaceRule> distinctRules(const std::vector<SpaceRule>& rules) {
    std::vector<SpaceRule> kept;
    std::unordered_set<SpaceRule> seen;
    for (const SpaceRule& rule : rules) {
        // insert reports false for a rule already seen, so the first spelling is kept and the
        // rules stay in order of first appearance.
        if (seen.insert(rule).second) kept.push_back(rule);
    }
    return kept;
}

}  // namespace

std::optional<SpaceTemplate> spaceTemplate(const PlannedSpace& space) {
    if (isTeamSpace(space)) return SpaceTemplate::myTeam;
    return std::nullopt;
}

// Only `myTeam` leads to rules in the functions below; `fromTools` is reported here but gets no
// proposal from teamProposals.
std::vector<SpaceTemplate> templates(const OnboardingAnswers& answers) {
    std::vector<SpaceTemplate> called;
    if (answers.categories.contains(OnboardingMailCategory::team)) called.push_back(SpaceTemplate::myTeam);
    if (answers.categories.contains(OnboardingMailCategory::toolNotifications)) called.push_back(SpaceTemplate::fromTools);
    return called;
}

Proposals teamProposals(const OnboardingPlan& plan, const MailboxProfile& profile) {
    Proposals proposals;
    for (const PlannedSpace& space : plan.spaces) {
        if (!isTeamSpace(space)) continue;
        SpaceTemplateProposal proposal = SpaceTemplates::proposal(SpaceTemplate::myTeam, profile);
        // A proposal without options leaves no entry, and definition() then gives that space an
        // empty rule list.
        if (!proposal.options.empty()) proposals.emplace(space.id, std::move(proposal));
    }
    return proposals;
}

SpaceDefinition definition(std::size_t position, const PlannedSpace& space, const Proposals& proposals,
                           const Choices& choices) {
    const MailSpace made{.id = space.id,
                         .name = space.name,
                         .icon = std::string(rawValue(space.icon())),
                         .sortOrder = static_cast<std::int64_t>(position)};
    // The label case comes first, so a label space never consults proposals or choices.
    if (const auto* label = std::get_if<PlannedSpace::Label>(&space.source)) {
        return SpaceDefinition(made, std::vector<SpaceRule::Content>{{.kind = SpaceRuleKind::label, .value = label->name}});
    }
    const auto proposal = proposals.find(space.id);
    if (proposal == proposals.end()) return SpaceDefinition(made, std::vector<SpaceRule>{});
    const auto chosen = choices.find(space.id);
    // No entry and an empty entry differ: with no entry for the id, `selecting` is nullopt and the
    // preselected options apply, while an entry holding an empty set is passed on as a selection
    // of nothing.
    const std::optional<std::set<std::string>> selecting =
        chosen == choices.end() ? std::nullopt : std::optional<std::set<std::string>>(chosen->second);
    SpaceDefinition defined = proposal->second.definition(made, selecting);
    // Two chosen options can bring the same rule, so duplicates are dropped after the proposal has
    // merged them.
    defined.rules = distinctRules(defined.rules);
    return defined;
}

std::vector<SpaceDefinition> definitions(const OnboardingPlan& plan, const MailboxProfile& profile,
                                         const Choices& choices) {
    // Built once for the whole plan and then shared by every space in the loop.
    const Proposals proposals = teamProposals(plan, profile);
    std::vector<SpaceDefinition> defined;
    defined.reserve(plan.spaces.size());
    for (std::size_t position = 0; position < plan.spaces.size(); ++position) {
        defined.push_back(definition(position, plan.spaces[position], proposals, choices));
    }
    return defined;
}

// The id comes from `space` but the name, icon and rules from `definition`, so both must describe
// the same planned space, and `choices` must be the map the definition was built with. An entry in
// `choices` removes the template even when its set is empty.
PlannedSpaceRecord record(std::size_t position, const PlannedSpace& space, const SpaceDefinition& definition,
                          const Choices& choices) {
    std::vector<SpaceRule::Content> rules;
    rules.reserve(definition.rules.size());
    for (const SpaceRule& rule : definition.rules) {
        // Rules are stored in normalised form, so the row does not depend on which of two equal
        // spellings distinctRules kept.
        rules.push_back({.kind = rule.kind, .value = SpaceRules::normalizedValue(rule.value, rule.kind)});
    }
    return PlannedSpaceRecord{
        .id = space.id,
        .name = definition.space.name,
        .icon = definition.space.icon,
        .sortOrder = static_cast<std::int64_t>(position),
        // Once its options are chosen the team space is its rules; until then the template lets the
        // space be made from the mailbox as it stands when it is created.
        .spaceTemplate = choices.contains(space.id) ? std::nullopt : spaceTemplate(space),
        .rules = std::move(rules),
        .spaceID = std::nullopt,
    };
}

std::vector<PlannedSpaceRecord> records(const OnboardingPlan& plan, const MailboxProfile& profile,
                                        const Choices& choices) {
    // definitions() returns exactly one entry per planned space in plan order, which is what lets
    // the loop pair both lists by index.
    const std::vector<SpaceDefinition> defined = definitions(plan, profile, choices);
    std::vector<PlannedSpaceRecord> rows;
    rows.reserve(defined.size());
    for (std::size_t position = 0; position < defined.size(); ++position) {
        rows.push_back(record(position, plan.spaces[position], defined[position], choices));
    }
    return rows;
}

// Plan, labels and choices are taken by value so that they live in the coroutine across its
// suspensions. The store is held by reference and must outlive the operation.
asio::awaitable<void> keepPlannedSpaces(OnboardingPlan plan, Store& store, SystemLabels labels, Choices choices) {
    const MailboxProfile profile = co_await MailboxProfileQuery::load(store, std::move(labels));
    // All rows are built before the write begins, so an error while loading the profile leaves the
    // stored plan as it was.
    std::vector<PlannedSpaceRecord> rows = records(plan, profile, choices);
    co_await savePlannedSpaces(store, std::move(rows));
}

asio::awaitable<std::vector<CreatedPlannedSpace>> createSpaces(OnboardingPlan plan, Store& store, SystemLabels labels,
                                                               Choices choices) {
    // Saving the definitions one by one would leave the spaces saved before a failure with nothing
    // to finish them; the planned rows stay pending until every space is made.
    co_await keepPlannedSpaces(std::move(plan), store, labels, std::move(choices));
    // Creation receives only the store and the labels, not the plan, so it depends on the rows
    // saved just above. That is also why `labels` is copied into the first call and moved only
    // here.
    co_return co_await createPlannedSpaces(store, std::move(labels));
}

}  // namespace velmo::OnboardingSpaceRules
