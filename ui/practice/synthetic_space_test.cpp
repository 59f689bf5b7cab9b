/*
 * Checks how planned onboarding spaces become practice spaces, first by comparing rules and icons
 * as values, then by running two of them through a generated inbox. The tests build their spaces
 * with one helper, which fixes id and name so that a case varies only the source or the icon name.
 * The inbox test adopts the spaces and compares membership bits thread by thread.
 */
#include "ui/practice/synthetic_space.hpp"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/practice/synthetic_inbox.hpp"

namespace velmo {
namespace {

using Rules = std::vector<SyntheticSpace::Rule>;

SyntheticSpace plannedForSpaceTests(PlannedSpace::Source source, std::string iconName = "label") {
    return SyntheticSpace::planned(PlannedSpace{"planned-1", "Planned", std::move(iconName), std::move(source)});
}

TEST(SyntheticSpace, PlannedSourcesGiveTheirRules) {
    using Accounts = SyntheticSpace::Accounts;
    using Senders = SyntheticSpace::Senders;
    using Sample = SyntheticSpace::Sample;
    using P = PlannedSpace;
    using C = OnboardingMailCategory;
    // Rule order counts, because the lists are compared as vectors: travel must give the sender
    // rule before the sample.
    const struct {
        const char* name;
        PlannedSpace::Source source;
        Rules rules;
    } cases[] = {
        {"purpose work", P::Purpose{MailPurpose::work, false}, {Accounts{{1, 4}}}},
        {"purpose clients", P::Purpose{MailPurpose::clients, false}, {Accounts{{2, 6}}}},
        {"purpose company", P::Purpose{MailPurpose::company, true}, {Accounts{{3, 5}}}},
        {"purpose personal", P::Purpose{MailPurpose::personal, false}, {Accounts{{0, 8}}}},
        {"purpose studies", P::Purpose{MailPurpose::studies, false}, {Accounts{{9}}}},
        {"purpose side projects", P::Purpose{MailPurpose::sideProjects, false}, {Accounts{{7}}}},
        {"category newsletters", P::Category{C::newsletters}, {Senders{StackKind::low, std::nullopt}}},
        {"category receipts", P::Category{C::receipts}, {Senders{StackKind::fyi, std::set<int>{0, 4, 6, 8}}}},
        {"category tool notifications", P::Category{C::toolNotifications}, {Senders{StackKind::fyi, std::set<int>{5, 9}}}},
        {"category clients", P::Category{C::clients}, {Accounts{{2, 6}}}},
        {"category team", P::Category{C::team},
         {Senders{StackKind::mustSee, std::set<int>{6, 7, 8, 9, 10, 11, 12, 13}}}},
        {"category invitations", P::Category{C::invitations}, {Senders{StackKind::fyi, std::set<int>{7}}}},
        {"category travel", P::Category{C::travel},
         {Senders{StackKind::fyi, std::set<int>{2}}, Sample{3, 40, std::nullopt}}},
        {"idea family", P::Idea{SpaceIdea::family}, {Accounts{{0}}}},
        {"idea finance", P::Idea{SpaceIdea::finance}, {Senders{StackKind::fyi, std::set<int>{0, 8}}}},
        {"idea shopping", P::Idea{SpaceIdea::shopping}, {Senders{StackKind::low, std::nullopt}, Sample{2, 44, std::nullopt}}},
        {"idea school", P::Idea{SpaceIdea::school}, {Accounts{{9}}}},
        {"label", P::Label{"Receipts/2026"}, {Sample{4, 52, std::nullopt}}},
        {"custom", P::Custom{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SyntheticSpace space = plannedForSpaceTests(c.source);
        EXPECT_EQ(space.rules, c.rules);
        EXPECT_EQ(space.id, "planned-1");
        EXPECT_EQ(space.name, "Planned");
    }
    // Only the case decides: the by-account flag and the label's text play no part.
    EXPECT_EQ(plannedForSpaceTests(P::Purpose{MailPurpose::clients, true}).rules,
              plannedForSpaceTests(P::Category{C::clients}).rules);
    EXPECT_EQ(plannedForSpaceTests(P::Label{"a"}).rules, plannedForSpaceTests(P::Label{"b"}).rules);
}

TEST(SyntheticSpace, PlannedIconNamesAnIconOrGivesLabel) {
    // Matching is exact and case-sensitive: "mail-read" finds an icon, while the enum's own
    // spelling "mailRead" and the capitalised "Mail-Read" fall back to `label`, as does the empty
    // name.
    const struct {
        std::string iconName;
        Icon icon;
    } cases[] = {
        {"mail-read", Icon::mailRead}, {"archive", Icon::archive}, {"", Icon::label},
        {"mailRead", Icon::label},     {"Mail-Read", Icon::label}, {"rocket", Icon::label},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iconName);
        EXPECT_EQ(plannedForSpaceTests(PlannedSpace::Custom{}, c.iconName).icon, c.icon);
    }
}

TEST(SyntheticSpace, PlannedTravelHoldsTheLisbonSampleAndCustomNothing) {
    SyntheticInbox inbox(InboxScenario::standard, std::chrono::sys_days{std::chrono::year{2026} / 12 / 17});
    inbox.spaces.push_back(plannedForSpaceTests(PlannedSpace::Category{OnboardingMailCategory::travel}));
    inbox.spaces.push_back(plannedForSpaceTests(PlannedSpace::Custom{}));
    inbox.adoptSpaces();
    // Bit numbers follow positions in `spaces`: the test counts on five spaces being there
    // already, with the Lisbon sample at 3, so the two pushed above sit at 5 and 6. Another
    // built-in space would move them.
    const auto lisbon = SyntheticInbox::spaceBit(3);
    const auto travel = SyntheticInbox::spaceBit(5);
    const auto custom = SyntheticInbox::spaceBit(6);
    int inLisbon = 0;
    for (int i = 0; i < inbox.count; ++i) {
        const auto p = inbox.profile(i);
        const bool rail = p.stack == StackKind::fyi && p.sender == 2;
        // The check goes both ways: travel must hold each Lisbon thread and each fyi thread of
        // sender 2, and nothing else. A rail thread without the Lisbon bit still needs the travel
        // bit, since one matching rule is enough.
        ASSERT_EQ((p.spaces & travel) != 0, (p.spaces & lisbon) != 0 || rail) << i;
        ASSERT_EQ(p.spaces & custom, 0) << i;
        if (p.spaces & lisbon) ++inLisbon;
    }
    // Without a Lisbon thread the comparison above would exercise only the sender rule and pass
    // without testing the sample.
    EXPECT_GT(inLisbon, 0);
}

}  // namespace
}  // namespace velmo
