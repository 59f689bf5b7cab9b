/*
 * Checks how a plan of spaces turns into space definitions with mail rules, and into the
 * planned-space rows kept in the store. The first three tests call the mapping directly with
 * hand-built plans, proposals and choices; the fixture tests send plans through a store and read
 * back what it holds. A definition is built first and its row takes the rules from it, so several
 * tests compare the two side by side. The position of a space in the plan matters throughout,
 * because it becomes the sort order.
 */
#include "ui/onboarding/onboarding_space_rules.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/queries/planned_space_store.hpp"
#include "core/rules/mailbox_profile.hpp"
#include "core/store/space_store.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/system_labels.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using ::testing::IsEmpty;
using enum SpaceRuleKind;
using SpaceContents = std::vector<SpaceRule::Content>;

// The payload names the team category, and that is what earns the space a template: a category
// space with an empty payload gets none. The id doubles as the key into proposals and choices.
PlannedSpace teamSpace() {
    return PlannedSpace::make("category-team", "Team", Icon::mailIncoming,
                              PlannedSpace::Category{.category = OnboardingMailCategory::team});
}

// Hands the spaces over ready-made, in the order given, so no answers or label offers play a part
// in what the plan holds.
OnboardingPlan planOf(std::vector<PlannedSpace> spaces) {
    return OnboardingPlan(std::move(spaces), PlannedDefaults::standard, {});
}

// Reduces rules to their content so that expectations need not name the space in each rule. The
// space id is checked on the way, and as EXPECT does not stop the test, the contents still come
// back after a mismatch.
SpaceContents contentsOf(const SpaceDefinition& definition) {
    SpaceContents contents;
    for (const SpaceRule& rule : definition.rules) {
        EXPECT_EQ(rule.spaceID, definition.space.id);
        contents.push_back(rule.content());
    }
    return contents;
}

// Only the id, the rules and the preselection differ between options here; title, detail and
// volume are filler.
SpaceTemplateProposal::Option teamOption(std::string id, SpaceContents rules, bool preselected) {
    return {.id = std::move(id), .title = "", .detail = std::nullopt, .rules = std::move(rules), .volume = 1,
            .isPreselected = preselected};
}

TEST(OnboardingSpaceRules, GivesEachSpaceItsIconItsPlaceAndOnlyALabelSpaceARule) {
    PlannedSpace unknownIcon = PlannedSpace::make("idea-family", "Family", Icon::mail, PlannedSpace::Idea{});
    // The icon is held as a name, so a plan can carry one that matches no icon. Such a space gets
    // "label", not the "mail" it was made with.
    unknownIcon.iconName = "no-such-icon";
    const OnboardingPlan plan = planOf({
        PlannedSpace::make("purpose-work", "Work", Icon::mailbox, PlannedSpace::Purpose{}),
        PlannedSpace::make("label-acme", "Acme", Icon::mailAlt, PlannedSpace::Label{.name = " Clients/Acme\n"}),
        unknownIcon,
        PlannedSpace::make("custom-1", "Mine", Icon::label, PlannedSpace::Custom{}),
        PlannedSpace::make("category-newsletters", "Newsletters", Icon::mailAlt, PlannedSpace::Category{}),
    });
    // One entry for each planned space, in plan order. The label name " Clients/Acme\n" loses its
    // surrounding white space in the rule, and the newsletters space has neither rule nor template
    // because its payload sets no category.
    const struct {
        std::string icon;
        SpaceContents rules;
    } expected[] = {
        {"mailbox", {}}, {"mail-alt", {{label, "Clients/Acme"}}}, {"label", {}}, {"label", {}}, {"mail-alt", {}},
    };
    const std::vector<SpaceDefinition> defined = OnboardingSpaceRules::definitions(plan, MailboxProfile{}, {});
    const std::vector<PlannedSpaceRecord> rows = OnboardingSpaceRules::records(plan, MailboxProfile{}, {});
    // Both sizes must hold before the loop, which indexes the two results and the table with the
    // same position.
    ASSERT_EQ(defined.size(), std::size(expected));
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t position = 0; position < defined.size(); ++position) {
        SCOPED_TRACE(plan.spaces[position].id);
        const MailSpace& space = defined[position].space;
        // The planned id is reused as the id of the space, and the sort order runs from 0 to 4
        // here.
        EXPECT_EQ(space, (MailSpace{.id = plan.spaces[position].id, .name = plan.spaces[position].name,
                                    .icon = expected[position].icon, .sortOrder = static_cast<std::int64_t>(position)}));
        EXPECT_EQ(contentsOf(defined[position]), expected[position].rules);
        EXPECT_EQ(rows[position], (PlannedSpaceRecord{.id = space.id, .name = space.name, .icon = space.icon,
                                                      .sortOrder = space.sortOrder, .spaceTemplate = std::nullopt,
                                                      .rules = expected[position].rules, .spaceID = std::nullopt}));
    }

    EXPECT_THAT(OnboardingSpaceRules::definitions(planOf({}), MailboxProfile{}, {}), IsEmpty());
    EXPECT_THAT(OnboardingSpaceRules::records(planOf({}), MailboxProfile{}, {}), IsEmpty());
}

TEST(OnboardingSpaceRules, TheTeamSpaceTakesTheChosenOptionsAndItsTemplateUntilTheyAreChosen) {
    const PlannedSpace team = teamSpace();
    // Options "a" and "b" are preselected and overlap: " A.example" becomes "a.example" once
    // trimmed and lowercased, so the two options give two rules, not three.
    const OnboardingSpaceRules::Proposals proposals{
        {team.id, SpaceTemplateProposal{.spaceTemplate = SpaceTemplate::myTeam,
                                        .options = {teamOption("a", {{domain, "a.example"}}, true),
                                                    teamOption("b", {{domain, " A.example"}, {domain, "b.example"}}, true),
                                                    teamOption("c", {{sender, "Kim@C.example"}}, false)}}}};
    // Three kinds of choice are told apart. No entry for the space means undecided: the
    // preselected options apply and the template stays on the row. An entry with ids takes the
    // rules of just those options, and an entry with an empty list gives no rules; both drop the
    // template, as the user has decided.
    const struct {
        const char* name;
        OnboardingSpaceRules::Proposals proposals;
        OnboardingSpaceRules::Choices choices;
        SpaceContents rules;
        std::optional<SpaceTemplate> spaceTemplate;
    } cases[] = {
        {"no options", {}, {}, {}, SpaceTemplate::myTeam},
        {"the preselected options, a rule met twice once", proposals, {}, {{domain, "a.example"}, {domain, "b.example"}},
         SpaceTemplate::myTeam},
        {"another option chosen", proposals, {{team.id, {"c"}}}, {{sender, "kim@c.example"}}, std::nullopt},
        {"nothing chosen", proposals, {{team.id, {}}}, {}, std::nullopt},
        {"options chosen for another space", proposals, {{"custom-1", {"c"}}},
         {{domain, "a.example"}, {domain, "b.example"}}, SpaceTemplate::myTeam},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Position 2 is passed for a lone space, which shows that the sort order comes from the
        // argument.
        const SpaceDefinition defined = OnboardingSpaceRules::definition(2, team, c.proposals, c.choices);
        EXPECT_EQ(contentsOf(defined), c.rules);
        EXPECT_EQ(defined.space.sortOrder, 2);
        // No proposals are passed here, so the rules of the row have to come from the finished
        // definition; the choices decide whether the template stays.
        const PlannedSpaceRecord row = OnboardingSpaceRules::record(2, team, defined, c.choices);
        EXPECT_EQ(row.rules, c.rules);
        EXPECT_EQ(row.spaceTemplate, c.spaceTemplate);
        EXPECT_EQ(row.sortOrder, 2);
    }

    // Only the team space asks the profile for a proposal, and only one with options is kept.
    const MailboxProfile companies{.accountAddresses = {"ann@acme.example", "bob@beta.example"}};
    // The custom space comes first, so the team's row is at index 1 below.
    const OnboardingPlan plan = planOf({PlannedSpace::make("custom-1", "Mine", Icon::label, PlannedSpace::Custom{}), team});
    const auto made = OnboardingSpaceRules::teamProposals(plan, companies);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.at(team.id).spaceTemplate, SpaceTemplate::myTeam);
    const std::vector<PlannedSpaceRecord> rows = OnboardingSpaceRules::records(plan, companies, {});
    // With no choices made, the proposal's preselection applies, and each account address adds the
    // domain after its @ sign.
    EXPECT_EQ(rows[1].rules, (SpaceContents{{domain, "acme.example"}, {domain, "beta.example"}}));
    // A gmail.com address yields no option, and the team space is then absent from the map instead
    // of present with an empty proposal.
    EXPECT_THAT(OnboardingSpaceRules::teamProposals(plan, MailboxProfile{.accountAddresses = {"me@gmail.com"}}),
                IsEmpty());
}

TEST(OnboardingSpaceRules, TemplatesFollowTheCategories) {
    using enum OnboardingMailCategory;
    // Receipts and newsletters add no template, so the second case yields one from two categories.
    // The expected order is team before tools, although the first case names the tools first.
    const struct {
        const char* name;
        std::set<OnboardingMailCategory> categories;
        std::vector<SpaceTemplate> templates;
    } cases[] = {
        {"team and tools", {toolNotifications, team}, {SpaceTemplate::myTeam, SpaceTemplate::fromTools}},
        {"tools", {toolNotifications, receipts}, {SpaceTemplate::fromTools}},
        {"newsletters", {newsletters}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OnboardingSpaceRules::templates(OnboardingAnswers{.categories = c.categories}), c.templates);
    }
    EXPECT_EQ(OnboardingSpaceRules::spaceTemplate(teamSpace()), SpaceTemplate::myTeam);
    EXPECT_EQ(OnboardingSpaceRules::spaceTemplate(PlannedSpace::make("c", "C", Icon::label, PlannedSpace::Category{})),
              std::nullopt);
}

class OnboardingSpaceRulesStoreTest : public StoreFixture {
protected:
    // Blocks the test until the coroutine has finished on the workers. An exception thrown inside
    // reaches the caller, which the failing creation below relies on.
    template <class T>
    T run(asio::awaitable<T> work) {
        return blockOn(AsyncRuntime::shared().workers(), std::move(work));
    }
    // No mailbox profile is passed, so the addresses behind the team's rules have to come from the
    // store; add accounts before calling this.
    void keep(const OnboardingPlan& plan) {
        run(OnboardingSpaceRules::keepPlannedSpaces(plan, store, SystemLabels::gmail(), {}));
    }
    std::vector<CreatedPlannedSpace> create(const OnboardingPlan& plan) {
        return run(OnboardingSpaceRules::createSpaces(plan, store, SystemLabels::gmail(), {}));
    }
    // Keeps the order in which the definitions are read, so comparisons also check the order of
    // the spaces.
    std::vector<std::string> spaceNames() {
        std::vector<std::string> names;
        for (const SpaceDefinition& definition : run(spaceDefinitions(store))) names.push_back(definition.space.name);
        return names;
    }
};

TEST_F(OnboardingSpaceRulesStoreTest, KeepingReplacesTheStoredPlanWithTheRowsOfTheMailboxAsStored) {
    // Without this account there would be no address to take the domain "acme.example" from.
    addAccount("a1", "ann@acme.example");
    const OnboardingPlan plan =
        planOf({teamSpace(), PlannedSpace::make("label-acme", "Acme", Icon::mailAlt, PlannedSpace::Label{.name = "Acme"})});
    keep(plan);
    const std::vector<PlannedSpaceRecord> kept = run(plannedSpaces(store));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].rules, (SpaceContents{{domain, "acme.example"}}));
    EXPECT_EQ(kept[0].spaceTemplate, SpaceTemplate::myTeam);
    EXPECT_EQ(kept[1].rules, (SpaceContents{{label, "Acme"}}));
    // Keeping a plan stores rows but makes no spaces, so a kept row is still pending.
    EXPECT_TRUE(kept[1].isPending());

    // Keeping replaces and does not merge: an empty plan clears both rows.
    keep(planOf({}));
    EXPECT_THAT(run(plannedSpaces(store)), IsEmpty());
}

TEST_F(OnboardingSpaceRulesStoreTest, SpacesSavedBeforeAFailureAreJoinedOnTheNextRunAndEachIsMadeOnce) {
    const OnboardingPlan plan = planOf({
        PlannedSpace::make("purpose-work", "Work", Icon::mailbox, PlannedSpace::Purpose{}),
        PlannedSpace::make("label-acme", "Acme", Icon::mailAlt, PlannedSpace::Label{.name = "Clients/Acme"}),
        PlannedSpace::make("custom-1", "Mine", Icon::label, PlannedSpace::Custom{}),
    });
    // The third space's save fails, as a full disk would fail it.
    write([](Connection& db) {
        // The count is taken before each insert: 0 and 1 let the first two spaces through, 2 stops
        // the third. This assumes a space table that starts empty. A temporary trigger belongs to
        // the connection that made it, so it works only on inserts sent through that connection.
        db.execute(R"sql(CREATE TEMP TRIGGER third_space_fails BEFORE INSERT ON main.space
            WHEN (SELECT count(*) FROM main.space) >= 2 BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END)sql");
    });
    EXPECT_ANY_THROW(create(plan));
    // Two spaces outlive the failure, so the spaces are not saved in one transaction that rolls
    // back together.
    EXPECT_EQ(spaceNames(), (std::vector<std::string>{"Work", "Acme"}));
    // The plan stays behind, every row still to be made, for whoever creates the spaces next.
    const std::vector<PlannedSpaceRecord> left = run(plannedSpaces(store));
    // The rows of Work and Acme also equal fresh ones, so the rows alone cannot tell the next run
    // which spaces exist.
    EXPECT_EQ(left, OnboardingSpaceRules::records(plan, MailboxProfile{}, {}));

    write([](Connection& db) { db.execute("DROP TRIGGER temp.third_space_fails"); });
    const std::vector<CreatedPlannedSpace> created = create(plan);
    // Each pair joins a planned id to the id of its space. The two spaces from the failed run are
    // reported along with the new one.
    EXPECT_EQ(created, (std::vector<CreatedPlannedSpace>{{"purpose-work", "purpose-work"},
                                                         {"label-acme", "label-acme"},
                                                         {"custom-1", "custom-1"}}));
    // Three names and not five: the second run took up the existing spaces instead of adding them
    // again.
    EXPECT_EQ(spaceNames(), (std::vector<std::string>{"Work", "Acme", "Mine"}));
    const std::vector<SpaceDefinition> spaces = run(spaceDefinitions(store));
    // A joined space still has its label rule exactly once.
    EXPECT_EQ(contentsOf(spaces[1]), (SpaceContents{{label, "Clients/Acme"}}));
    for (const PlannedSpaceRecord& row : run(plannedSpaces(store))) EXPECT_FALSE(row.isPending()) << row.id;
}

}  // namespace
}  // namespace velmo
