/*
 * Checks how a label's name becomes a space name, and which space a label then gets in a real
 * store. The name cases call spaceName directly, while the store cases share a fixture: they
 * insert labels, spaces and rules in write transactions, run makeSpace, then read spaces and rules
 * back. Between them they cover the order of choice: a space with the label's rule, then one of
 * the same name, then a new one.
 */
#include "core/queries/label_space.hpp"

#include <gtest/gtest.h>

#include "core/queries/label_order.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/space_rule.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/thread_label.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// Empty pieces at the end are passed over, so "a/" gives "a". Trimming also happens inside the
// brackets, and "Home/[ ]", with only a space there, returns the whole label rather than "[ ]".
TEST(LabelSpaceName, TakesTheLastPieceWithoutBrackets) {
    const struct {
        const char* label;
        const char* space;
    } cases[] = {
        {"Clients/Harbour", "Harbour"},
        {"Projects/[Archive]", "Archive"},
        {"[ab]", "ab"},
        {"[]", "[]"},
        {"/", "/"},
        {"a/", "a"},
        {"Trips", "Trips"},
        {"Work//  Travel \t", "Travel"},
        {"Home/[ Bills ]", "Bills"},
        {"Home/[ ]", "Home/[ ]"},
        {"Ops/[é]", "é"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(LabelSpaceName::spaceName(c.label), c.space);
    }
}

// Each test starts with account "a1" alone, which the label helper and make both use.
class LabelSpaceStore : public StoreFixture {
protected:
    void SetUp() override { addAccount("a1", "me@example.com"); }
    void addSpaceLabel(const std::string& id, const std::string& name) {
        write([&](Connection& db) { MailRecords::insert(db, MailLabel{.accountID = "a1", .id = id, .name = name}); });
    }
    // Without ruleValue the space follows no label, so it can be found by its name only.
    void addLabelSpace(const std::string& id, const std::string& name, std::int64_t sortOrder,
                       std::optional<std::string> ruleValue = std::nullopt) {
        write([&](Connection& db) {
            MailRecords::insert(db, MailSpace{.id = id, .name = name, .icon = "star", .sortOrder = sortOrder});
            if (ruleValue) MailRecords::insert(db, SpaceRule(id, SpaceRuleKind::label, *ruleValue));
        });
    }
    // Blocks the test until the coroutine ends. makeSpace takes the label before the account, the
    // reverse of makeLabelSpace, and swapped strings would still compile.
    std::optional<std::string> make(const std::string& labelID) {
        return blockOn(AsyncRuntime::shared().workers(), makeSpace(store, labelID, "a1"));
    }
    std::vector<MailSpace> spaces() {
        return read([](Connection& db) { return MailSpace::fetchOrdered(db); });
    }
    std::vector<std::string> ruleValues(const std::string& spaceID) {
        return read([&](Connection& db) {
            return db.fetchAll("SELECT value FROM space_rule WHERE space_id = :id AND kind = 'label' ORDER BY value",
                               {{":id", spaceID}}, [](const Row& row) { return row.text(0); });
        });
    }
};

TEST_F(LabelSpaceStore, ALabelThatASpaceFollowsOrThatIsGoneWritesNothing) {
    addSpaceLabel("L1", "Clients/Harbour");
    // The name "Ships" differs from "Harbour", so only the rule can lead to this space.
    addLabelSpace("followed", "Ships", 4, "Clients/Harbour");
    EXPECT_EQ(make("L1"), "followed");
    EXPECT_EQ(make("missing"), std::nullopt);
    EXPECT_EQ(spaces().size(), 1u);
    EXPECT_EQ(ruleValues("followed"), (std::vector<std::string>{"Clients/Harbour"}));
}

TEST_F(LabelSpaceStore, ASpaceOfTheSameNameTakesTheRule) {
    addSpaceLabel("L1", "Clients/Harbour");
    addLabelSpace("later", "Harbour", 3);
    addLabelSpace("first", "HARBOUR", 1);
    // Ties with "first" at sort order 1 and wins by id, since "a" sorts before "f". "later" spells
    // the name exactly but loses on its order of 3.
    addLabelSpace("also-first-but-id", "harbour", 1);
    EXPECT_EQ(make("L1"), "also-first-but-id");
    EXPECT_EQ(ruleValues("also-first-but-id"), (std::vector<std::string>{"Clients/Harbour"}));
    EXPECT_TRUE(ruleValues("first").empty());
    EXPECT_EQ(spaces().size(), 3u);

    // Letters beyond ASCII fold as well.
    addSpaceLabel("L2", "Clients/\xC3\xA4rzte \xC3\xB8st");
    addLabelSpace("doctors", "\xC3\x84RZTE \xC3\x98ST", 7);
    EXPECT_EQ(make("L2"), "doctors");
    EXPECT_EQ(ruleValues("doctors"), (std::vector<std::string>{"Clients/\xC3\xA4rzte \xC3\xB8st"}));
    EXPECT_EQ(spaces().size(), 4u);
}

TEST_F(LabelSpaceStore, ANewSpaceTakesAFreeIDGoesLastAndGathersTheLabelsThreads) {
    addSpaceLabel("L1", "Clients/Harbour");
    // Both ids are taken by spaces with other names, so no name matches and the numbering moves on
    // to "-3". The highest sort order, 5, makes the new one 6.
    addLabelSpace("label-harbour", "Docks", 0);
    addLabelSpace("label-harbour-2", "Quays", 5);
    // The thread carries the label before the space exists, and the test adds no thread_space row
    // itself, so the membership read below must come from making the space.
    write([](Connection& db) {
        MailRecords::insert(db, MailThread{.accountID = "a1", .id = "t1", .lastDate = Timestamp{10}, .messageCount = 1});
        MailRecords::insert(db, ThreadLabel{.accountID = "a1", .threadID = "t1", .labelID = "L1"});
    });
    EXPECT_EQ(make("L1"), "label-harbour-3");
    EXPECT_EQ(spaces().back(), (MailSpace{.id = "label-harbour-3", .name = "Harbour", .icon = "", .sortOrder = 6}));
    EXPECT_EQ(ruleValues("label-harbour-3"), (std::vector<std::string>{"Clients/Harbour"}));
    EXPECT_EQ(read([](Connection& db) {
                  return db.fetchText("SELECT thread_id FROM thread_space WHERE space_id = 'label-harbour-3'");
              }),
              "t1");
}

TEST_F(LabelSpaceStore, ANewSpaceTakesItsPlaceAmongTheLabelSpaces) {
    addSpaceLabel("L1", "Alpha");
    addSpaceLabel("L2", "Beta");
    addSpaceLabel("L3", "Gamma");
    addLabelSpace("s-alpha", "Alpha", 0, "Alpha");
    addLabelSpace("s-plain", "Plain", 1);
    addLabelSpace("s-gamma", "Gamma", 2, "Gamma");
    write([](Connection& db) { LabelOrder::write(db, "a1", {"L3", "L2", "L1"}); });
    // Gamma leads Alpha now; Beta's new space, made last, moves between them.
    EXPECT_EQ(make("L2"), "label-beta");
    std::vector<std::string> order;
    for (const MailSpace& space : spaces()) order.push_back(space.id);
    // The label spaces held the first, third and last places and share them out anew as Gamma,
    // Beta, Alpha. "s-plain" has no label rule and stays second.
    EXPECT_EQ(order, (std::vector<std::string>{"s-gamma", "s-plain", "label-beta", "s-alpha"}));
}

}  // namespace
}  // namespace velmo
