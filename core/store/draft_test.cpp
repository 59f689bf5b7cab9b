#include "core/store/draft.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/store_fixture.hpp"

namespace velmo {
namespace {

class DraftTest : public StoreFixture {};

Draft draft(std::string id, std::int64_t updatedAt, std::optional<std::string> threadID = "t1") {
    return Draft{.id = std::move(id), .accountID = "a1", .threadID = std::move(threadID),
                 .updatedAt = Timestamp{updatedAt}};
}

TEST_F(DraftTest, ReadsMissingColumnsWithTheirDefaults) {
    Draft full = draft("d1", 5);
    full.kind = DraftKind::forward;
    full.sendAt = Timestamp{6};
    full.followUpAt = Timestamp{7};
    full.fromEmail = "ann@work.example.com";
    full.requestsReadReceipt = true;
    write([&](Connection& db) {
        MailRecords::insert(db, full);
        db.execute("INSERT INTO draft (id, account_id, updated_at) VALUES ('d2', 'a1', 9)");
    });
    const auto drafts = read([](Connection& db) {
        return MailRecords::fetchAll<Draft>(db, "SELECT id, account_id, thread_id, in_reply_to, to_addrs, cc_addrs, "
                                                "bcc_addrs, subject, body_text, attachments, updated_at FROM draft "
                                                "ORDER BY id");
    });
    EXPECT_EQ(drafts, (std::vector<Draft>{draft("d1", 5), draft("d2", 9, std::nullopt)}));
}

TEST_F(DraftTest, FetchesTheAccountsDraftsNewestFirst) {
    write([](Connection& db) {
        for (const auto& d : {draft("old", 1), draft("newest", 9), draft("loose", 5, std::nullopt), draft("mid", 4)}) {
            MailRecords::insert(db, d);
        }
        MailRecords::insert(db, Draft{.id = "theirs", .accountID = "a2", .threadID = "t1", .updatedAt = Timestamp{99}});
    });
    const auto ids = [](const std::vector<Draft>& found) {
        std::vector<std::string> texts;
        for (const auto& d : found) texts.push_back(d.id);
        return texts;
    };
    EXPECT_EQ(ids(read([](Connection& db) { return Draft::fetchAll(db, "a1"); })),
              (std::vector<std::string>{"newest", "loose", "mid", "old"}));
    EXPECT_EQ(read([](Connection& db) { return Draft::fetchLatest(db, "a1", "t1"); }), draft("newest", 9));
    EXPECT_EQ(read([](Connection& db) { return Draft::fetchLatest(db, "a1", "t9"); }), std::nullopt);
}

TEST(DraftEmbedding, WritesNestedListsABooleanAndLeavesAbsentFieldsOut) {
    Draft subjectOnly = draft("d1", 5, std::nullopt);
    subjectOnly.subject = "Hi";
    const nlohmann::json json = subjectOnly;
    EXPECT_EQ(columnWriter().write(json),
              R"({"account_id":"a1","attachments":[],"bcc_addrs":[],"cc_addrs":[],"id":"d1","kind":"new",)"
              R"("read_receipt":false,"subject":"Hi","to_addrs":[],"updated_at":5})");
    EXPECT_TRUE(json.at("read_receipt").is_boolean());

    Draft full = subjectOnly;
    full.to = {{.name = "Bob", .email = "bob@example.com"}};
    full.attachments = {"menu.pdf"};
    full.kind = DraftKind::reply;
    full.followUpAt = Timestamp{8};
    full.requestsReadReceipt = true;
    EXPECT_EQ(columnWriter().write(full),
              R"({"account_id":"a1","attachments":["menu.pdf"],"bcc_addrs":[],"cc_addrs":[],"follow_up_at":8,)"
              R"("id":"d1","kind":"reply","read_receipt":true,"subject":"Hi",)"
              R"("to_addrs":[{"email":"bob@example.com","name":"Bob"}],"updated_at":5})");
    EXPECT_EQ(nlohmann::json(full).get<Draft>(), full);
}

}  // namespace
}  // namespace velmo
