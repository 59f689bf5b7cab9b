/*
 * Checks the mailbox loader against rows inserted by hand into a fixture store. The helpers insert
 * label and space rows through the fixture's write access, then load the whole mailbox through its
 * read access, so the expectations compare finished values and run no queries. One test covers the
 * store with nothing added; the other inserts rows out of order and with near misses to pin down
 * sorting, matching and fallbacks.
 */
#include "ui/sources/store_mailbox.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/store/store_fixture.hpp"

namespace velmo {
namespace {

class StoreMailboxTest : public StoreFixture {
protected:
    // The role is a parameter of its own, apart from the name, because snooze labels are found by
    // role and space labels by name.
    void addMailboxLabel(const std::string& account, const std::string& id, const std::string& name,
                         std::optional<std::string> role) {
        write([&](Connection& db) {
            db.execute("INSERT INTO label (account_id, id, name, type, role) VALUES (:a, :id, :name, 'user', :role)",
                       {{":a", account}, {":id", id}, {":name", name}, {":role", role}});
        });
    }
    void addMailboxSpace(const std::string& id, const std::string& name, const std::string& icon,
                         std::optional<std::string> tint, std::int64_t order) {
        write([&](Connection& db) {
            db.execute("INSERT INTO space (id, name, icon, icon_color, sort_order) VALUES (:id, :name, :icon, :tint, :o)",
                       {{":id", id}, {":name", name}, {":icon", icon}, {":tint", tint}, {":o", order}});
        });
    }
    StoreMailbox loadMailbox() {
        return read([](Connection& db) { return StoreMailbox::load(db); });
    }
};

// The defaulted equality compares all five containers, so a stray row in any one of them fails
// this.
TEST_F(StoreMailboxTest, EmptyStoreGivesAnEmptyMailbox) {
    EXPECT_EQ(loadMailbox(), StoreMailbox{});
}

TEST_F(StoreMailboxTest, ReadsSpacesLabelsSnoozeLabelsAndAddresses) {
    addAccount("b", "Bea@Example.COM");
    addAccount("a", "ann@example.com");
    addMailboxSpace("s-work", "Work", "mail", "sage", 1);
    // Both texts are unknown to the icon and tint lookups, and sort order 0 puts this space first
    // although it is inserted second.
    addMailboxSpace("s-receipts", "Receipts", "no-such-icon", "no-such-tint", 0);
    addMailboxSpace("s-2", "Atlas", "label", std::nullopt, 1);
    // The same name and sort order as the space before it, inserted with the lower id last, so
    // only the id can decide between them.
    addMailboxSpace("s-1", "Atlas", "label", std::nullopt, 1);
    addMailboxLabel("b", "L9", "Spaces/Receipts", "space");
    addMailboxLabel("a", "L3", "Spaces/Receipts", "space");
    addMailboxLabel("a", "L4", "Spaces/receipts", "space");  // names compare exactly
    addMailboxLabel("a", "L5", "Spaces/Gone", "space");      // no such space
    addMailboxLabel("b", "Z1", "snoozed", "snoozed");
    addMailboxLabel("a", "Z2", "Snoozed", "snoozed");
    addMailboxLabel("a", "Z0", "Later", "snoozed");

    const StoreMailbox mailbox = loadMailbox();

    std::vector<std::string> order;
    for (const auto& space : mailbox.spaces) order.push_back(space.id);
    // Order 0 comes first; among the three with order 1, Atlas sorts before Work, and the two
    // Atlas spaces fall back to their ids.
    EXPECT_EQ(order, (std::vector<std::string>{"s-receipts", "s-1", "s-2", "s-work"}));
    // The label of account a comes before that of b, although b's was inserted first.
    EXPECT_EQ(mailbox.spaces[0], (StoreMailbox::Space{"s-receipts", "Receipts", std::nullopt, SpaceTint::none,
                                                      {{"a", "L3"}, {"b", "L9"}}}));
    EXPECT_EQ(mailbox.spaces[3], (StoreMailbox::Space{"s-work", "Work", Icon::mail, SpaceTint::sage, {}}));
    EXPECT_EQ(mailbox.spaces[1].tint, SpaceTint::none);
    // L4 and L5 carry the same role as the matched labels yet are absent, as the join looks only
    // at names.
    EXPECT_EQ(mailbox.spaceByLabel, (std::map<StoreLabelKey, std::string>{{{"a", "L3"}, "s-receipts"},
                                                                          {{"b", "L9"}, "s-receipts"}}));
    // Later sorts first. The other two names are equal when case is ignored, so the account id
    // puts a before b.
    EXPECT_EQ(mailbox.snoozeLabels, (std::vector<StoreLabelKey>{{"a", "Z0"}, {"a", "Z2"}, {"b", "Z1"}}));
    EXPECT_EQ(mailbox.snoozeLabelSet, (std::set<StoreLabelKey>{{"a", "Z0"}, {"a", "Z2"}, {"b", "Z1"}}));
    EXPECT_EQ(mailbox.addresses, (std::map<std::string, std::string>{{"a", "ann@example.com"}, {"b", "bea@example.com"}}));

    EXPECT_EQ(std::hash<StoreLabelKey>{}({"a", "L3"}), std::hash<StoreLabelKey>{}({"a", "L3"}));
    // Both keys hold the same three characters, placed differently across the two fields.
    EXPECT_NE(std::hash<StoreLabelKey>{}({"a", "L3"}), std::hash<StoreLabelKey>{}({"a3", "L"}));

    ASSERT_NE(mailbox.space("s-work"), nullptr);
    EXPECT_EQ(mailbox.space("s-work")->name, "Work");
    EXPECT_EQ(mailbox.space("s-none"), nullptr);
}

}  // namespace
}  // namespace velmo
