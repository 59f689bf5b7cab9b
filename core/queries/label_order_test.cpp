/*
 * Checks the label order against a real store: which positions a save leaves, how linked spaces
 * trade their sort_order values, and which rules link a space at all. Most tests add spaces with
 * label rules, save an order through the fixture and compare the full map of slots, so a space
 * that moved by mistake shows up as well. The fixture's save also counts updated space rows, which
 * shows when a save writes none.
 */
#include "core/queries/label_order.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/space_rule.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using LabelOrderPositions = std::map<std::string, std::int64_t>;
using LabelOrderSlots = std::map<std::string, std::int64_t>;

class LabelOrderStore : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "me@example.com");
        addAccount("a2", "other@example.com");
        // Label ids name the label: "L-Beta" is named "Beta".
        write([](Connection& db) {
            for (const char* name : {"Alpha", "Beta", "Gamma"}) {
                MailRecords::insert(db, MailLabel{.accountID = "a1", .id = std::string("L-") + name, .name = name});
            }
            // Same id and name as a label of a1, so the tests can tell whether an order stays
            // within its account.
            MailRecords::insert(db, MailLabel{.accountID = "a2", .id = "L-Alpha", .name = "Alpha"});
        });
    }
    // A space, with a label rule for each name given.
    void addLabelOrderSpace(const std::string& id, std::int64_t sortOrder, const std::vector<std::string>& labelNames) {
        // The space and its rules go in by one write. The names are not checked against the
        // labels, so a rule may name none.
        write([&](Connection& db) {
            MailRecords::insert(db, MailSpace{.id = id, .name = id, .icon = "", .sortOrder = sortOrder});
            for (const auto& name : labelNames) MailRecords::insert(db, SpaceRule(id, SpaceRuleKind::label, name));
        });
    }
    // How many space rows the save updated, besides its effect.
    std::int64_t save(const std::string& accountID, const std::vector<std::string>& labelIDs) {
        return write([&](Connection& db) {
            // The table and trigger are temporary and may be left from an earlier save on this
            // connection, hence IF NOT EXISTS. The trigger notes each updated space row, even if
            // its value stayed the same.
            db.execute("CREATE TEMP TABLE IF NOT EXISTS label_order_space_writes (id TEXT)");
            db.execute("CREATE TEMP TRIGGER IF NOT EXISTS label_order_space_written AFTER UPDATE ON space "
                       "BEGIN INSERT INTO label_order_space_writes VALUES (NEW.id); END");
            // Clears what an earlier save noted, so the count is for this save alone.
            db.execute("DELETE FROM label_order_space_writes");
            LabelOrder::write(db, accountID, labelIDs);
            // A missing count becomes -1, which no expected number equals.
            return db.fetchInt64("SELECT COUNT(*) FROM label_order_space_writes").value_or(-1);
        });
    }
    LabelOrderPositions positions(const std::string& accountID) {
        return read([&](Connection& db) { return LabelOrder::positions(db, accountID); });
    }
    LabelOrderSlots slots() {
        return read([](Connection& db) {
            LabelOrderSlots result;
            for (const MailSpace& space : MailSpace::fetchOrdered(db)) result[space.id] = space.sortOrder;
            return result;
        });
    }
};

// These a1 ids have no label row: positions are kept for whatever ids the list holds.
TEST_F(LabelOrderStore, SavingKeepsTheFirstPlaceOfARepeatedLabelAndReplacesTheAccountsOrder) {
    save("a2", {"L-Alpha"});
    save("a1", {"L-a", "L-b", "L-a", "L-c"});
    EXPECT_EQ(positions("a1"), (LabelOrderPositions{{"L-a", 0}, {"L-b", 1}, {"L-c", 3}}));

    save("a1", {"L-c"});
    EXPECT_EQ(positions("a1"), (LabelOrderPositions{{"L-c", 0}}));
    save("a1", {});
    EXPECT_TRUE(positions("a1").empty());
    EXPECT_EQ(positions("a2"), (LabelOrderPositions{{"L-Alpha", 0}}));
}

TEST_F(LabelOrderStore, LabelLinkedSpacesExchangeTheirSlotsAroundOtherSpaces) {
    addLabelOrderSpace("s-alpha", 5, {"Alpha"});
    addLabelOrderSpace("s-beta", 2, {"Beta"});
    addLabelOrderSpace("s-plain", 3, {});
    // Slots 2 and 5 are swapped, so two rows change, while s-plain keeps 3 between them.
    EXPECT_EQ(save("a1", {"L-Alpha", "L-Beta"}), 2);
    EXPECT_EQ(slots(), (LabelOrderSlots{{"s-alpha", 2}, {"s-beta", 5}, {"s-plain", 3}}));

    // Already in order: no space row is written.
    EXPECT_EQ(save("a1", {"L-Alpha", "L-Beta"}), 0);
    // An empty order links no space, so the slots stay as the last order left them.
    EXPECT_EQ(save("a1", {}), 0);
    EXPECT_EQ(slots(), (LabelOrderSlots{{"s-alpha", 2}, {"s-beta", 5}, {"s-plain", 3}}));

    // Goes through the coroutine and the store's own write transaction rather than the fixture's
    // save.
    blockOn(AsyncRuntime::shared().workers(), LabelOrder::save("a1", {"L-Beta", "L-Alpha"}, store));
    EXPECT_EQ(slots(), (LabelOrderSlots{{"s-alpha", 5}, {"s-beta", 2}, {"s-plain", 3}}));
    EXPECT_EQ(positions("a1"), (LabelOrderPositions{{"L-Alpha", 1}, {"L-Beta", 0}}));
}

TEST_F(LabelOrderStore, ASpaceFollowsItsEarliestOrderedLabelAndTiesGoByID) {
    addLabelOrderSpace("s-z", 1, {"Gamma", "Alpha"});  // at Alpha's place, 2
    addLabelOrderSpace("s-b", 2, {"Beta"});            // 1
    addLabelOrderSpace("s-a", 3, {"Beta"});            // 1, but its id sorts first
    // The unknown label takes index 0, so Beta is at 1, Alpha at 2 and Gamma at 3. The slots {1,
    // 2, 3} then go to s-a, s-b and s-z.
    save("a1", {"L-Gamma-unknown", "L-Beta", "L-Alpha", "L-Gamma"});
    EXPECT_EQ(slots(), (LabelOrderSlots{{"s-a", 1}, {"s-b", 2}, {"s-z", 3}}));
}

TEST_F(LabelOrderStore, OnlyExactNamesOfTheAccountsOrderedLabelsLinkASpace) {
    addLabelOrderSpace("s-one", 7, {"Alpha"});
    addLabelOrderSpace("s-case", 1, {"beta"});
    addLabelOrderSpace("s-unordered", 0, {"Gamma"});
    // Only s-one is linked: "beta" differs in case from "Beta", and Gamma has no position. One
    // linked space moves nothing.
    save("a1", {"L-Beta", "L-Alpha"});
    EXPECT_EQ(slots(), (LabelOrderSlots{{"s-case", 1}, {"s-one", 7}, {"s-unordered", 0}}));

    // An order of the other account links only the one space there, which moves nothing.
    addLabelOrderSpace("s-two", 4, {"Beta"});
    save("a2", {"L-Alpha"});
    EXPECT_EQ(slots(), (LabelOrderSlots{{"s-case", 1}, {"s-one", 7}, {"s-two", 4}, {"s-unordered", 0}}));
    // Now s-two (Beta, 0) and s-one (Alpha, 1) share slots {4, 7} and already stand in that order.
    save("a1", {"L-Beta", "L-Alpha"});
    EXPECT_EQ(slots(), (LabelOrderSlots{{"s-case", 1}, {"s-one", 7}, {"s-two", 4}, {"s-unordered", 0}}));
    // The reversed order gives s-one the 4 and s-two the 7, around the spaces that are not linked.
    save("a1", {"L-Alpha", "L-Beta"});
    EXPECT_EQ(slots(), (LabelOrderSlots{{"s-case", 1}, {"s-one", 4}, {"s-two", 7}, {"s-unordered", 0}}));
}

}  // namespace
}  // namespace velmo
