/*
 * Turns a space planned during onboarding into a practice space whose rules select generated
 * threads. `planned` visits the source, and each alternative leads to a fixed rule list, with one
 * lookup function per enum for purposes, categories and ideas. The rules are plain values, so
 * nothing here looks at a thread; a thread belongs to the space as soon as one rule matches it.
 */
#include "ui/practice/synthetic_space.hpp"

#include <type_traits>
#include <utility>

namespace velmo {
namespace {

using PlannedRules = std::vector<SyntheticSpace::Rule>;

// An empty set would match no sender, whereas `nullopt` takes the whole stack; callers that want
// the whole stack build `Senders` directly.
SyntheticSpace::Rule plannedSenders(StackKind stack, std::set<int> senders) {
    return SyntheticSpace::Senders{stack, std::move(senders)};
}

SyntheticSpace::Rule plannedSample(std::uint64_t percent, std::uint64_t shift) {
    return SyntheticSpace::Sample{percent, shift, std::nullopt};
}

// Account numbers are rows of the practice accounts table; sender numbers index a stack's pool.
PlannedRules purposeRules(MailPurpose purpose) {
    switch (purpose) {
        case MailPurpose::work:
            return {SyntheticSpace::Accounts{{1, 4}}};
        case MailPurpose::clients:
            return {SyntheticSpace::Accounts{{2, 6}}};
        case MailPurpose::company:
            return {SyntheticSpace::Accounts{{3, 5}}};
        case MailPurpose::personal:
            return {SyntheticSpace::Accounts{{0, 8}}};
        case MailPurpose::studies:
            return {SyntheticSpace::Accounts{{9}}};
        case MailPurpose::sideProjects:
            break;
    }
    // `sideProjects` leaves the switch by `break` and ends here, as would a value outside the
    // enum, so every path returns a rule.
    return {SyntheticSpace::Accounts{{7}}};
}

PlannedRules categoryRules(OnboardingMailCategory category) {
    switch (category) {
        case OnboardingMailCategory::newsletters:
            return {SyntheticSpace::Senders{StackKind::low, std::nullopt}};
        case OnboardingMailCategory::receipts:
            return {plannedSenders(StackKind::fyi, {0, 4, 6, 8})};
        case OnboardingMailCategory::toolNotifications:
            return {plannedSenders(StackKind::fyi, {5, 9})};
        case OnboardingMailCategory::clients:
            return purposeRules(MailPurpose::clients);
        case OnboardingMailCategory::team:
            return {plannedSenders(StackKind::mustSee, {6, 7, 8, 9, 10, 11, 12, 13})};
        case OnboardingMailCategory::invitations:
            return {plannedSenders(StackKind::fyi, {7})};
        // Rules widen the space rather than narrow it: a thread from fyi sender 2 belongs whatever
        // its draw, and the sample adds about 3 in 100 threads across all stacks.
        case OnboardingMailCategory::travel:
            break;
    }
    // The same sample as the sample space "Lisbon trip".
    return {plannedSenders(StackKind::fyi, {2}), plannedSample(3, 40)};
}

PlannedRules ideaRules(SpaceIdea idea) {
    switch (idea) {
        case SpaceIdea::family:
            return {SyntheticSpace::Accounts{{0}}};
        case SpaceIdea::finance:
            return {plannedSenders(StackKind::fyi, {0, 8})};
        case SpaceIdea::shopping:
            return {SyntheticSpace::Senders{StackKind::low, std::nullopt}, plannedSample(2, 44)};
        case SpaceIdea::school:
            break;
    }
    return {SyntheticSpace::Accounts{{9}}};
}

}  // namespace

SyntheticSpace SyntheticSpace::planned(PlannedSpace space) {
    PlannedRules rules = std::visit(
        [](const auto& source) -> PlannedRules {
            using Source = std::decay_t<decltype(source)>;
            if constexpr (std::is_same_v<Source, PlannedSpace::Purpose>) {
                return purposeRules(source.purpose);
            } else if constexpr (std::is_same_v<Source, PlannedSpace::Category>) {
                return categoryRules(source.category);
            } else if constexpr (std::is_same_v<Source, PlannedSpace::Idea>) {
                return ideaRules(source.idea);
            } else if constexpr (std::is_same_v<Source, PlannedSpace::Label>) {
                return {plannedSample(4, 52)};  // whatever the label's text
            } else {
                // The remaining alternatives, `Custom` among them, get no rules and so an empty
                // space. A newly added source type would compile and land here too.
                return {};
            }
        },
        space.source);
    // Read before the next line moves strings out of `space`.
    const Icon icon = space.icon();
    return {std::move(space.id), std::move(space.name), icon, std::move(rules)};
}

}  // namespace velmo
