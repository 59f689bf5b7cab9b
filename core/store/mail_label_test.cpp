/*
 * Runs the label queries on a store seeded with four labels in two accounts and compares whole
 * records. Two labels share a role across the accounts, which lets the tests tell filtering by
 * account from filtering by role.
 */
#include "core/store/mail_label.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/store_fixture.hpp"

namespace velmo {
namespace {

class MailLabelTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        addAccount("a2", "bob@example.com");
        write([this](Connection& db) {
            // The insertion order differs from the name order, so a sorted result has to come from
            // ORDER BY.
            for (const auto& label : {work, snoozedA1, inbox, snoozedA2}) MailRecords::insert(db, label);
        });
    }

    const MailLabel work{.accountID = "a1", .id = "Label_3", .name = "Work", .type = LabelType::user};
    const MailLabel snoozedA1{
        .accountID = "a1", .id = "Label_9", .name = "Velmo/Snoozed", .type = LabelType::user, .role = LabelRole::snoozed};
    const MailLabel inbox{.accountID = "a1", .id = "INBOX", .name = "INBOX", .type = LabelType::system};
    const MailLabel snoozedA2{
        .accountID = "a2", .id = "Label_1", .name = "Snoozed", .type = LabelType::user, .role = LabelRole::snoozed};
};

TEST_F(MailLabelTest, FetchesAnAccountsLabelsByName) {
    // Capitals compare by character here: "INBOX", then "Velmo/Snoozed", then "Work".
    EXPECT_EQ(read([](Connection& db) { return MailLabel::fetchAll(db, "a1"); }),
              (std::vector<MailLabel>{inbox, snoozedA1, work}));
    EXPECT_EQ(read([](Connection& db) { return MailLabel::fetchAll(db, "a3"); }), std::vector<MailLabel>{});
}

TEST_F(MailLabelTest, FetchesTheLabelsOfARoleInEveryAccount) {
    // "Snoozed" sorts before "Velmo/Snoozed", so the label of a2 leads although it was inserted
    // last.
    EXPECT_EQ(read([](Connection& db) { return MailLabel::fetchAll(db, LabelRole::snoozed); }),
              (std::vector<MailLabel>{snoozedA2, snoozedA1}));
    EXPECT_EQ(read([](Connection& db) { return MailLabel::fetchAll(db, LabelRole::space); }), std::vector<MailLabel>{});
}

TEST_F(MailLabelTest, FetchesOneByAccountAndId) {
    EXPECT_EQ(read([](Connection& db) { return MailLabel::fetchOne(db, "a1", "Label_9"); }), snoozedA1);
    // Label_9 exists, but under a1: an id counts only together with its account.
    EXPECT_EQ(read([](Connection& db) { return MailLabel::fetchOne(db, "a2", "Label_9"); }), std::nullopt);
    // Ids are matched with regard to letter case.
    EXPECT_EQ(read([](Connection& db) { return MailLabel::fetchOne(db, "a1", "label_9"); }), std::nullopt);
}

}  // namespace
}  // namespace velmo
