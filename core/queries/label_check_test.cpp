/*
 * Checks the label findings first on hand-built lines and then through the store. The plain tests
 * call LabelCheck::findings directly or build findings themselves to check order, likeness of
 * names, messages and identity. The fixture at the end writes labels, spaces and rules and runs
 * the labelCheck coroutine, which covers the queries and the rule that label names count across
 * accounts. Expected lists are compared whole, so a finding too many or out of order fails as
 * well.
 */
#include "core/queries/label_check.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

#include "core/queries/label_overview.hpp"
#include "core/store/label_type.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/space_rule.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/system_labels.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using LabelCheckF = LabelCheckFinding;

// A line with threads, no recent mail, no inbox stack and no space, unless told otherwise.
LabelOverview checkLine(const std::string& name, std::int64_t threads = 1) {
    // The ID is built from the name, so two names differing only in letter case still have
    // different IDs.
    return LabelOverview{.accountID = "a1", .labelID = "id-" + name, .name = name, .threadCount = threads};
}

// With one thread per line, no recent mail and no spaces, similar names are the only findings
// these lines can give.
std::vector<LabelCheckFinding> checkNames(const std::vector<std::string>& names) {
    std::vector<LabelOverview> lines;
    for (const auto& name : names) lines.push_back(checkLine(name));
    return LabelCheck::findings(lines, {}, std::nullopt);
}

TEST(LabelCheck, FindingsComeInGroupOrderEachInNameOrder) {
    // "Label 10" is passed in before "Label 2", and plain text order would also put it first, so
    // the expected order shows that numbers are compared by value.
    LabelOverview unseenTwo = checkLine("Label 10");
    unseenTwo.recentWithoutInbox = 2;
    LabelOverview unseenOne = checkLine("Label 2");
    unseenOne.recentWithoutInbox = 1;
    // Gives two findings, one for inbox and space and one for having no threads. Its five recent
    // threads give none, as they have a place to show.
    LabelOverview inboxLabel = checkLine("Alerts", 0);  // also empty
    inboxLabel.inboxStack = Stack::fyi;
    inboxLabel.recentWithoutInbox = 5;
    inboxLabel.hasSpace = true;
    // A space alone is enough to keep recent mail from being reported, and without an inbox stack
    // it does not clash, so this line adds nothing.
    LabelOverview followed = checkLine("Zines");
    followed.hasSpace = true;
    followed.recentWithoutInbox = 3;
    const std::vector<LabelOverview> lines{checkLine("receipts", 0), unseenTwo, inboxLabel, followed,
                                           checkLine("Receipts"), unseenOne};
    // The spaces come in reverse name order, to be sorted. "Receipts" is the name of one of the
    // lines, so the third rule gives no finding.
    const std::vector<LabelCheckSpaceLabel> spaceLabels{{"s-z", "Zoo", "Gone/Z"},
                                                        {"s-a", "Archive", "Gone/A"},
                                                        {"s-r", "Receipts", "Receipts"}};

    // Without a set of label names, the names of the lines themselves decide which space labels
    // exist.
    const auto found = LabelCheck::findings(lines, spaceLabels, std::nullopt);
    const std::vector<LabelCheckFinding> expected{
        {LabelCheckF::UnseenMail{.labelID = "id-Label 2", .name = "Label 2", .threads = 1}},
        {LabelCheckF::UnseenMail{.labelID = "id-Label 10", .name = "Label 10", .threads = 2}},
        {LabelCheckF::InboxAndSpace{.labelID = "id-Alerts", .name = "Alerts"}},
        {LabelCheckF::SpaceWithoutLabel{.spaceID = "s-a", .spaceName = "Archive", .labelName = "Gone/A"}},
        {LabelCheckF::SpaceWithoutLabel{.spaceID = "s-z", .spaceName = "Zoo", .labelName = "Gone/Z"}},
        // Digits after the first letter count: Label 2 and Label 10 are different labels.
        {LabelCheckF::SimilarNames{.first = "receipts", .second = "Receipts"}},
        {LabelCheckF::EmptyLabel{.labelID = "id-Alerts", .name = "Alerts"}},
        {LabelCheckF::EmptyLabel{.labelID = "id-receipts", .name = "receipts"}},
    };
    EXPECT_EQ(found, expected);
}

TEST(LabelCheck, SimilarNamesCompareLettersAndDigitsAfterLeadingNumbers) {
    // Pairs are listed in name order, not input order, which is why "2023 Taxes" comes first
    // though it is given second. Both years drop away and leave "taxes", while "Q1 Plans" keeps
    // its digit because a letter precedes it. "Work" and "Work/Urgent" become "work" and
    // "workurgent", which differ. Names of punctuation or digits alone have no key and match
    // nothing.
    const struct {
        const char* name;
        std::vector<std::string> labels;
        std::vector<std::pair<std::string, std::string>> pairs;
    } cases[] = {
        {"leading years", {"2024 Taxes", "2023 Taxes"}, {{"2023 Taxes", "2024 Taxes"}}},
        {"nesting is not likeness", {"Work", "Work/Urgent"}, {}},
        {"slash and space", {"Home/Bills", "Home Bills"}, {{"Home Bills", "Home/Bills"}}},
        {"punctuation or digits only", {"!!!", "???", "2023", "2024", "---"}, {}},
        {"a third pairs with the first", {"Trips", "trips!", "TRIPS"}, {{"Trips", "TRIPS"}, {"Trips", "trips!"}}},
        {"digits inside count", {"Q1 Plans", "Q2 Plans"}, {}},
        {"accents count", {"Résumé", "Resume"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LabelCheckFinding> expected;
        for (const auto& [first, second] : c.pairs) expected.push_back({LabelCheckF::SimilarNames{.first = first, .second = second}});
        EXPECT_EQ(checkNames(c.labels), expected);
    }
}

TEST(LabelCheck, MessagesInsertThePayloadAsItIs) {
    // The counts 1, 2 and 12 show that the singular wording is for exactly one thread. Names with
    // a slash appear in the text unchanged and unquoted.
    const struct {
        LabelCheckFinding finding;
        const char* message;
    } cases[] = {
        {{LabelCheckF::EmptyLabel{"L1", "Old/Stuff"}}, "Old/Stuff has no threads."},
        {{LabelCheckF::SimilarNames{"receipts", "Receipts"}}, "receipts and Receipts look like the same label."},
        {{LabelCheckF::SpaceWithoutLabel{"s1", "Harbour", "Clients/Harbour"}},
         "The space Harbour follows Clients/Harbour, which is gone in Gmail."},
        {{LabelCheckF::InboxAndSpace{"L2", "Trips"}}, "Trips counts as inbox and fills a space."},
        {{LabelCheckF::UnseenMail{"L3", "Deals", 1}}, "1 new thread in Deals shows nowhere."},
        {{LabelCheckF::UnseenMail{"L3", "Deals", 2}}, "2 new threads in Deals show nowhere."},
        {{LabelCheckF::UnseenMail{"L3", "Deals", 12}}, "12 new threads in Deals show nowhere."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.finding.message(), c.message);
    EXPECT_EQ(LabelCheck::allClear, "Labels and spaces line up.");
}

TEST(LabelCheck, IdentitiesKeepEveryPayloadTextApart) {
    // Joined with "/", both pairs would read "similar/a/b/c".
    const LabelCheckFinding one{LabelCheckF::SimilarNames{"a/b", "c"}};
    // The parts are {"a/b", "c"} and {"a", "b/c"}: the same characters, split at a different
    // place.
    const LabelCheckFinding two{LabelCheckF::SimilarNames{"a", "b/c"}};
    EXPECT_NE(one.id(), two.id());
    // The space's name is no part of the identity, so the two ids differ only in where "s/x" and
    // "y", or "s" and "x/y", are divided.
    const LabelCheckFinding spaced{LabelCheckF::SpaceWithoutLabel{"s/x", "X", "y"}};
    const LabelCheckFinding spacedToo{LabelCheckF::SpaceWithoutLabel{"s", "X", "x/y"}};
    EXPECT_NE(spaced.id(), spacedToo.id());
    // Cases with the same payload are told apart by their case; a changed count is the same finding.
    EXPECT_NE((LabelCheckFinding{LabelCheckF::EmptyLabel{"L1", "A"}}.id()), (LabelCheckFinding{LabelCheckF::InboxAndSpace{"L1", "A"}}.id()));
    EXPECT_EQ((LabelCheckFinding{LabelCheckF::UnseenMail{"L1", "A", 1}}.id()), (LabelCheckFinding{LabelCheckF::UnseenMail{"L1", "A", 4}}.id()));

    // Putting ids and findings into unordered sets exercises their std::hash specializations
    // together with equality.
    const std::unordered_set<LabelCheckFinding::ID> ids{one.id(), two.id(), spaced.id(), spacedToo.id()};
    EXPECT_EQ(ids.size(), 4u);
    const std::unordered_set<LabelCheckFinding> findings{one, two, one};
    // The third element repeats the first, so only two remain.
    EXPECT_EQ(findings.size(), 2u);
}

class LabelCheckStore : public StoreFixture {
protected:
    // Only a1 is checked; a2 is there to hold label names that a space may follow.
    void SetUp() override {
        addAccount("a1", "me@example.com");
        addAccount("a2", "other@example.com");
    }
    // Blocks the test until the coroutine has finished on the shared workers. The time is fixed,
    // so results do not depend on the clock.
    std::vector<LabelCheckFinding> check() {
        return blockOn(AsyncRuntime::shared().workers(),
                       labelCheck(store, "a1", SystemLabels::gmail(), Timestamp{1'000'000'000'000}));
    }
};

// Accounts exist, but the test writes no labels, spaces or rules, so empty input must pass through
// each step without a finding.
TEST_F(LabelCheckStore, NothingToCheckFindsNothing) {
    EXPECT_TRUE(check().empty());
}

TEST_F(LabelCheckStore, ASpaceLabelIsKnownWhenAnyAccountHasTheName) {
    // "Clients" and "IMPORTANT" belong to a2 alone, and the latter is a system label, yet both
    // count as known because the names are read without regard to account or type. Neither is
    // reported as empty, since the label lines come from a1.
    write([](Connection& db) {
        MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "L1", .name = "Trips"});
        MailRecords::insert(db, MailLabel{.accountID = "a2", .id = "L9", .name = "Clients"});
        MailRecords::insert(db, MailLabel{.accountID = "a2", .id = "IMPORTANT", .name = "IMPORTANT",
                                          .type = LabelType::system});
        // The last rule asks for "trips" while the label is "Trips", so it tests the exact match.
        for (const auto& [id, rule] : std::vector<std::pair<std::string, std::string>>{
                 {"s-trips", "Trips"}, {"s-clients", "Clients"}, {"s-vip", "IMPORTANT"}, {"s-old", "trips"}}) {
            // The space and its rule share one id, which is what the query joins on; a rule
            // without its space would give no row.
            MailRecords::insert(db, MailSpace{.id = id, .name = "Space " + id, .icon = "", .sortOrder = 0});
            MailRecords::insert(db, SpaceRule(id, SpaceRuleKind::label, rule));
        }
    });
    // Trips has no threads and its space follows it; only the space of another letter case is lost.
    EXPECT_EQ(check(), (std::vector<LabelCheckFinding>{
                           {LabelCheckF::SpaceWithoutLabel{.spaceID = "s-old", .spaceName = "Space s-old", .labelName = "trips"}},
                           {LabelCheckF::EmptyLabel{.labelID = "L1", .name = "Trips"}},
                       }));
}

}  // namespace
}  // namespace velmo
