/*
 * Exercises the planned-space code against the fixture's store, from the rules text up to created,
 * joined and reordered spaces. A typical test seeds spaces with saveExisting, writes a plan with
 * save, runs create, and then checks the returned id pairs, the stored spaces and the planned
 * rows. The helpers block on each coroutine, so steps happen strictly in the order written. Where
 * it matters that nothing was written, temporary triggers count the writes made after
 * countSpaceWrites is called.
 */
#include "core/queries/planned_space_store.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/space_definition.hpp"
#include "core/store/space_store.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/system_labels.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

using enum SpaceRuleKind;
using PlannedRules = std::vector<SpaceRule::Content>;
using PlannedCreated = std::vector<CreatedPlannedSpace>;

// Leaves sortOrder at 0 and the space id unset, since saving numbers the rows by position and
// makes them pending anyway. The icon is never empty by default, so a joined space without an icon
// would visibly take it.
PlannedSpaceRecord plannedRow(std::string id, std::string name, PlannedRules rules = {},
                              std::optional<SpaceTemplate> spaceTemplate = std::nullopt, std::string icon = "star") {
    return PlannedSpaceRecord{.id = std::move(id), .name = std::move(name), .icon = std::move(icon), .sortOrder = 0,
                              .spaceTemplate = spaceTemplate, .rules = std::move(rules), .spaceID = std::nullopt};
}

// Turns the store's coroutines into plain calls, so that a test reads as a sequence of steps.
class PlannedSpaceTest : public StoreFixture {
protected:
    // Runs the work on the shared workers and holds the test thread until it is done, so the store
    // outlives the coroutine that refers to it.
    template <class T>
    T runPlanned(asio::awaitable<T> work) {
        return blockOn(AsyncRuntime::shared().workers(), std::move(work));
    }
    void save(std::vector<PlannedSpaceRecord> records) { runPlanned(savePlannedSpaces(store, std::move(records))); }
    std::vector<PlannedSpaceRecord> plan() { return runPlanned(plannedSpaces(store)); }
    PlannedCreated create() { return runPlanned(createPlannedSpaces(store, SystemLabels::gmail())); }
    void saveExisting(const MailSpace& space, const PlannedRules& rules) {
        runPlanned(saveSpace(store, SpaceDefinition(space, rules)));
    }
    std::vector<SpaceDefinition> spaces() { return runPlanned(spaceDefinitions(store)); }
    // Ids in the order spaceDefinitions returns them, for checking the effect of a reorder.
    std::vector<std::string> spaceOrder() {
        std::vector<std::string> ids;
        for (const auto& definition : spaces()) ids.push_back(definition.space.id);
        return ids;
    }

    // Counts saves of spaces from now on, on the writer's connection: a reorder, which changes only
    // positions, does not count.
    void countSpaceWrites() {
        // Temporary tables and triggers are visible only to the connection that made them, so they
        // have to be created through the same writer that later saves the spaces. UPDATE OF fires
        // when a statement sets a named column, even to the value it already had, so a needless
        // save is counted too.
        write([](Connection& db) {
            db.execute("CREATE TEMP TABLE space_writes (n INTEGER)");
            for (const char* sql : {
                     "CREATE TEMP TRIGGER space_update AFTER UPDATE OF name, icon ON main.space BEGIN INSERT INTO space_writes VALUES (1); END",
                     "CREATE TEMP TRIGGER space_insert AFTER INSERT ON main.space BEGIN INSERT INTO space_writes VALUES (1); END",
                     "CREATE TEMP TRIGGER rule_insert AFTER INSERT ON main.space_rule BEGIN INSERT INTO space_writes VALUES (1); END",
                     "CREATE TEMP TRIGGER rule_delete AFTER DELETE ON main.space_rule BEGIN INSERT INTO space_writes VALUES (1); END"}) {
                db.execute(sql);
            }
        });
    }
    std::int64_t spaceWrites() {
        // A missing value becomes -1, which a check for 0 cannot mistake for "no writes".
        return write([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM space_writes").value_or(-1); });
    }
};

TEST_F(PlannedSpaceTest, SavingReplacesThePlanInTheGivenOrder) {
    // This plan must vanish completely: "old" is not among the rows expected after the second
    // save.
    save({plannedRow("old", "Old")});
    auto first = plannedRow("c", "Clients", {{domain, "client.example"}});
    // A position and a space id set by the caller must both be ignored on saving.
    first.sortOrder = 7;
    first.spaceID = "s-c";
    auto second = plannedRow("a", "Team", {}, SpaceTemplate::myTeam);
    second.sortOrder = 3;
    auto third = plannedRow("b", "People", {}, SpaceTemplate::vips);
    third.sortOrder = 5;
    // The third record repeats the id "c": it is skipped but uses up position 2, so "b" lands on
    // 3.
    save({first, second, plannedRow("c", "Repeated id"), third});

    // Positions count every record given, the one left out too.
    auto expected = std::vector<PlannedSpaceRecord>{first, second, third};
    const std::int64_t positions[] = {0, 1, 3};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        expected[i].sortOrder = positions[i];
        expected[i].spaceID.reset();
    }
    EXPECT_EQ(plan(), expected);
    // A shorter plan drops "a" and numbers afresh: "b" gets 0 and "c" gets 1.
    save({third, first});
    EXPECT_EQ(plan()[0].id, "b");
    EXPECT_EQ(plan()[1].sortOrder, 1);
}

TEST_F(PlannedSpaceTest, RulesTextHasOneLinePerRule) {
    const PlannedRules rules = {{domain, "corp.example"}, {label, "Team Notes"}};
    EXPECT_EQ(PlannedSpaceRecord::rulesText(rules), "domain corp.example\nlabel Team Notes");
    EXPECT_EQ(PlannedSpaceRecord::rulesText({}), "");
    EXPECT_EQ(PlannedSpaceRecord::parseRules(PlannedSpaceRecord::rulesText(rules)), rules);
    // A line feed or backslash inside a value reads back as that one rule, not as a second line.
    const PlannedRules awkward = {{label, "Team\nsender kim@corp.example"}, {label, "A\\nB\\"}};
    // The second value holds a real backslash before an "n" and another at its end. Each is
    // written doubled, so neither may come back as a line feed or vanish.
    EXPECT_EQ(PlannedSpaceRecord::parseRules(PlannedSpaceRecord::rulesText(awkward)), awkward);

    // These texts go to parseRules alone, because the point is to read forms that rulesText does
    // not produce, such as extra spaces, empty lines and unknown kinds.
    const struct {
        const char* name;
        std::string_view text;
        PlannedRules rules;
    } cases[] = {
        {"extra spaces after the kind", "domain    Corp.Example", {{domain, "corp.example"}}},
        {"spaces before the kind", "  sender Kim@Corp.example", {{sender, "kim@corp.example"}}},
        {"empty lines dropped, repeats kept", "\nlabel A\n\nlabel A\n", {{label, "A"}, {label, "A"}}},
        {"unknown kind", "person kim@corp.example\naccount ann@corp.example", {{account, "ann@corp.example"}}},
        {"kinds are exact", "Sender kim@corp.example", {}},
        {"no value", "sender\nsender \ndomain   ", {}},
        {"value that normalises to nothing", "domain @.", {}},
        {"a lone backslash stands for itself", "label A\\B\\", {{label, "A\\B\\"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlannedSpaceRecord::parseRules(c.text), c.rules);
    }

    // An unknown template reads as none; a row written without rules has none.
    write([](Connection& db) {
        // Plain SQL is needed here, as a PlannedSpaceRecord cannot hold a template text that
        // matches no SpaceTemplate.
        db.execute("INSERT INTO planned_space (id, name, icon, sort_order, template) VALUES ('p', 'P', '', 0, 'teams')");
    });
    const auto rows = plan();
    // Stops the test when the row is missing, before rows[0] is read.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].spaceTemplate, std::nullopt);
    EXPECT_TRUE(rows[0].rules.empty());
}

TEST_F(PlannedSpaceTest, CreatesSpacesOnceAndLeadsTheOrderWithThem) {
    saveExisting(MailSpace{.id = "news", .name = "News", .icon = "paper", .sortOrder = 0}, {{domain, "news.example"}});
    saveExisting(MailSpace{.id = "clients", .name = "Clients", .icon = "", .sortOrder = 1}, {});
    EXPECT_EQ(create(), PlannedCreated{});  // nothing planned

    // Each row takes its own path. "clients" finds its id used by a space of another name and
    // becomes "clients-2"; "reading" is new; "NEWS" joins "News"; and "big" joins the space that
    // the first row has just created, so a run must see its own new spaces.
    save({plannedRow("clients", "Big clients", {{domain, "big.example"}}),
          plannedRow("reading", "Reading", {{sender, "digest@news.example"}}),
          plannedRow("more-news", "NEWS", {{sender, "editor@news.example"}}),
          plannedRow("big", "Big clients", {{domain, "huge.example"}})});
    EXPECT_EQ(create(), (PlannedCreated{{"clients", "clients-2"}, {"reading", "reading"}, {"more-news", "news"}, {"big", "clients-2"}}));
    // Four outcomes name three spaces: "clients-2" appears once, at its first place, and the
    // unplanned "clients" comes after the planned ones.
    EXPECT_EQ(spaceOrder(), (std::vector<std::string>{"clients-2", "reading", "news", "clients"}));

    const auto all = spaces();
    const SpaceDefinition& big = all[0];
    EXPECT_EQ(big.space.name, "Big clients");
    // The rules of both rows are gathered under the id the space received, not under the planned
    // ids.
    EXPECT_EQ(big.rules, (std::vector<SpaceRule>{{"clients-2", domain, "big.example"}, {"clients-2", domain, "huge.example"}}));
    // Joined by name in other letter case: name kept, the missing rule gained.
    EXPECT_EQ(all[2].space.name, "News");
    EXPECT_EQ(all[2].rules.size(), 2u);
    for (const auto& row : plan()) {
        SCOPED_TRACE(row.id);
        EXPECT_FALSE(row.isPending());
    }

    // Counting starts only now, which leaves out the first run's saves. The second run finds no
    // pending row and must not touch a space or rule.
    countSpaceWrites();
    EXPECT_EQ(create(), PlannedCreated{});
    EXPECT_EQ(spaceWrites(), 0);
}

TEST_F(PlannedSpaceTest, JoiningWritesOnlyWhatTheSpaceLacks) {
    saveExisting(MailSpace{.id = "other", .name = "Other", .icon = "dot", .sortOrder = 0}, {});
    saveExisting(MailSpace{.id = "work", .name = "Work", .icon = "bag", .sortOrder = 1}, {{domain, "corp.example"}});
    saveExisting(MailSpace{.id = "vip", .name = "Important", .icon = "", .sortOrder = 2},
                 {{sender, "kim@corp.example"}, {sender, "pat@example.org"}});
    // The seeding above is done, so it does not count.
    countSpaceWrites();

    // Same name, same rules, an icon of its own: nothing to save, yet the row is marked and its
    // space moves to the top.
    save({plannedRow("w", "WORK", {{domain, "Corp.Example"}})});
    EXPECT_EQ(create(), (PlannedCreated{{"w", "work"}}));
    EXPECT_EQ(spaceWrites(), 0);
    // The position went from 1 to 0 while the count stayed at 0, as a reorder is not a save.
    EXPECT_EQ(spaces()[0].space, (MailSpace{.id = "work", .name = "Work", .icon = "bag", .sortOrder = 0}));
    EXPECT_FALSE(plan()[0].isPending());

    // No name match, but the same set of rules (order, letter case and repeats aside): the space
    // without an icon takes the row's.
    save({plannedRow("people", "People",
                     {{sender, "pat@example.org"}, {sender, "KIM@corp.example"}, {sender, "pat@example.org"}},
                     std::nullopt, "person"),
          plannedRow("empty", "Nothing yet"), plannedRow("other", "other", {{label, "Misc"}}, std::nullopt, "bag")});
    // For "people" the repeated address collapses and the capitals are lowered, leaving the two
    // keys that "vip" has. "other" joins by name although its rule is new.
    EXPECT_EQ(create(), (PlannedCreated{{"people", "vip"}, {"empty", "empty"}, {"other", "other"}}));
    const auto all = spaces();
    // The three seeded spaces and "empty", the only one created.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].space, (MailSpace{.id = "vip", .name = "Important", .icon = "person", .sortOrder = 0}));
    EXPECT_EQ(all[0].rules.size(), 2u);
    EXPECT_EQ(all[1].space.id, "empty");  // a row without rules never joins by rules
    EXPECT_TRUE(all[1].rules.empty());
    // The row offered the icon "bag", but a space that has an icon keeps it.
    EXPECT_EQ(all[2].space, (MailSpace{.id = "other", .name = "Other", .icon = "dot", .sortOrder = 2}));
    EXPECT_EQ(all[2].rules, (std::vector<SpaceRule>{{"other", label, "Misc"}}));
    // "work" led after the first run; the new plan does not mention it, so it falls behind that
    // plan's three spaces.
    EXPECT_EQ(all[3].space.id, "work");
}

TEST_F(PlannedSpaceTest, TemplateRowsTakeTheProposalsPreselectedRules) {
    // Two accounts have domains of their own and the third is at a public mail service, whose
    // domain must not turn up as a rule.
    addAccount("a1", "ann@corp.example");
    addAccount("a2", "bob@lab.corp.example");
    addAccount("a3", "me@gmail.com");
    // "own" carries both a rule and a template: its rule must win, with no domain rule added from
    // the template.
    save({plannedRow("team", "My team", {}, SpaceTemplate::myTeam),
          plannedRow("vips", "VIPs", {}, SpaceTemplate::vips),
          plannedRow("own", "Own rules", {{label, "Keep"}}, SpaceTemplate::myTeam)});
    EXPECT_EQ(create(), (PlannedCreated{{"team", "team"}, {"vips", "vips"}, {"own", "own"}}));
    const auto all = spaces();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].rules, (std::vector<SpaceRule>{{"team", domain, "corp.example"}, {"team", domain, "lab.corp.example"}}));
    // A template whose proposal gives no preselected rules still yields a space, just an empty
    // one.
    EXPECT_TRUE(all[1].rules.empty());
    EXPECT_EQ(all[2].rules, (std::vector<SpaceRule>{{"own", label, "Keep"}}));
}

// Having nothing to propose is not a failure: the row still creates its space and is reported as
// created.
TEST_F(PlannedSpaceTest, TemplateRowWithOnlyPublicAccountsCreatesASpaceWithoutRules) {
    addAccount("a1", "me@gmail.com");
    save({plannedRow("team", "My team", {}, SpaceTemplate::myTeam)});
    EXPECT_EQ(create(), (PlannedCreated{{"team", "team"}}));
    ASSERT_EQ(spaces().size(), 1u);
    EXPECT_TRUE(spaces()[0].rules.empty());
}

TEST_F(PlannedSpaceTest, NewSpacesTakeAFreeID) {
    // The seeded names differ from the planned ones and there are no rules to match, so no row
    // joins and only the ids collide.
    saveExisting(MailSpace{.id = "work", .name = "Job", .icon = "bag", .sortOrder = 0}, {});
    saveExisting(MailSpace{.id = "home-2", .name = "House", .icon = "bag", .sortOrder = 1}, {});
    saveExisting(MailSpace{.id = "home", .name = "Flat", .icon = "bag", .sortOrder = 2}, {});
    save({plannedRow("work", "Work"), plannedRow("home", "Home")});
    // "home-2" is in use as well, so the search has to go past its first candidate.
    EXPECT_EQ(create(), (PlannedCreated{{"work", "work-2"}, {"home", "home-3"}}));
}

}  // namespace
}  // namespace velmo
