#include "ui/sources/store_sender_directory.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store/store_fixture.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

class StoreSenderDirectoryTest : public StoreFixture {
protected:
    void SetUp() override { addAccount("a1", "Me@Example.com"); }

    void storeSenderThread(const std::string& id, const std::optional<std::string>& participants,
                           std::int64_t lastDate) {
        write([&](Connection& db) {
            db.execute(
                "INSERT INTO thread (account_id, id, participants, last_date, message_count, is_unread, in_inbox, "
                "stack, has_attachment) VALUES ('a1', :id, :participants, :date, 1, 0, 1, 'primary', 0)",
                {{":id", id},
                 {":participants", participants ? SqlValue{*participants} : SqlValue{}},
                 {":date", lastDate}});
        });
    }

    std::vector<std::string> senderEmails(const std::string& text, std::int64_t limit = 10) {
        std::vector<std::string> emails;
        for (const Participant& participant : senderMatches(text, limit)) emails.push_back(participant.email);
        return emails;
    }
    std::vector<Participant> senderMatches(const std::string& text, std::int64_t limit) {
        return blockOn(AsyncRuntime::shared().workers(), directory->matches(text, limit));
    }

    std::shared_ptr<StoreSenderDirectory> directory =
        std::make_shared<StoreSenderDirectory>(AsyncRuntime::shared().workers(), store);
};

TEST_F(StoreSenderDirectoryTest, RanksPeopleByThreadsAndLeavesOutOwnAndUnusableEntries) {
    storeSenderThread("t1", R"([{"name":"Ann Lee","email":"ann@example.com"},{"email":"me@example.com"}])", 100);
    storeSenderThread("t2", R"([{"name":"ann lee","email":"ANN@example.com"},{"name":"Bob","email":"bob@x.org"}])",
                      200);
    storeSenderThread("t3", R"([{"email":"cat@x.org"},{"name":"No Address"}])", 300);
    storeSenderThread("t3b", R"([{"name":"Dan","email":"dan@x.org"}])", 250);
    storeSenderThread("t4", std::nullopt, 400);
    // Cells that are not JSON, or hold entries that are not objects, are passed over rather than
    // failing the whole scan.
    storeSenderThread("t5", "not json [", 500);
    storeSenderThread("t6", R"(["eve@x.org", 3])", 600);
    storeSenderThread("t7", R"({"name":"Odd","email":"odd@x.org"})", 700);

    const auto all = senderMatches("", 10);
    // Ann is in two threads; the others in one each, newest thread first. The own address is
    // left out whatever its letter case; the largest spelling of a grouped address and name wins.
    const std::vector<Participant> expected{{.name = "ann lee", .email = "ann@example.com"},
                                            {.name = "", .email = "cat@x.org"},
                                            {.name = "Dan", .email = "dan@x.org"},
                                            {.name = "Bob", .email = "bob@x.org"}};
    EXPECT_EQ(all, expected);
    EXPECT_EQ(senderEmails("", 2), (std::vector<std::string>{"ann@example.com", "cat@x.org"}));
}

TEST_F(StoreSenderDirectoryTest, FiltersByAddressNameAndWordOfTheName) {
    storeSenderThread("t1", R"([{"name":"Ann  Marie Lee","email":"ann@example.com"}])", 300);
    storeSenderThread("t2", R"([{"name":"Bob Marley","email":"robert@x.org"}])", 200);
    storeSenderThread("t3", R"([{"name":"Zoë","email":"zoe@x.org"}])", 100);

    struct Case {
        std::string text;
        std::int64_t limit;
        std::vector<std::string> emails;
    };
    const std::vector<Case> cases{
        {"", 10, {"ann@example.com", "robert@x.org", "zoe@x.org"}},
        {" \t ", 2, {"ann@example.com", "robert@x.org"}},
        {"  ROB\t", 10, {"robert@x.org"}},           // address start, trimmed and case-blind
        {"bob", 10, {"robert@x.org"}},               // name start
        {"mar", 10, {"ann@example.com", "robert@x.org"}},  // a word, past a double space
        {"lee", 10, {"ann@example.com"}},
        {"bob mar", 10, {"robert@x.org"}},           // a space matches only through the whole name
        {"marie lee", 10, {}},
        {"\nann", 10, {}},                           // line breaks are not trimmed
        {"zo", 10, {"zoe@x.org"}},
        {"zoë", 10, {"zoe@x.org"}},
        {"ann", 0, {}},
        {"", -1, {}},
        {"x", 10, {}},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(senderEmails(item.text, item.limit), item.emails) << "text \"" << item.text << "\"";
    }
}

TEST_F(StoreSenderDirectoryTest, OneAddressInAnyLetterCaseBeyondASCIIIsOneSender) {
    storeSenderThread("t1", R"([{"name":"Jörg","email":"JÖRG@example.de"}])", 100);
    storeSenderThread("t2", R"([{"email":"jörg@Example.de"}])", 200);
    storeSenderThread("t3", R"([{"email":"ØYSTEIN@x.no"}])", 300);

    EXPECT_EQ(senderMatches("", 10), (std::vector<Participant>{{.name = "Jörg", .email = "jörg@Example.de"},
                                                               {.name = "", .email = "ØYSTEIN@x.no"}}));
    const struct {
        const char* text;
        std::vector<std::string> emails;
    } cases[] = {
        {"jö", {"jörg@Example.de"}},
        {"JÖRG@EXAMPLE", {"jörg@Example.de"}},
        {"øy", {"ØYSTEIN@x.no"}},
        {"Øystein@X", {"ØYSTEIN@x.no"}},
    };
    for (const auto& c : cases) EXPECT_EQ(senderEmails(c.text), c.emails) << c.text;
}

TEST_F(StoreSenderDirectoryTest, ScansAgainOnlyWhenTheThreadTableChanges) {
    EXPECT_TRUE(senderEmails("").empty());
    storeSenderThread("t1", R"([{"name":"Ann","email":"ann@example.com"}])", 100);
    EXPECT_EQ(senderEmails(""), std::vector<std::string>{"ann@example.com"});

    // Neither a rewritten participant list with the same date nor a new account causes a scan.
    write([](Connection& db) {
        db.execute(R"(UPDATE thread SET participants = '[{"email":"bob@x.org"}]' WHERE id = 't1')");
        db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a2', 'ANN@example.com', 'idle')");
    });
    EXPECT_EQ(senderEmails(""), std::vector<std::string>{"ann@example.com"});

    // A new thread does: the rewritten list is read, and Ann is now an own address.
    storeSenderThread("t2", R"([{"email":"ann@example.com"},{"email":"cat@x.org"}])", 50);
    EXPECT_EQ(senderEmails(""), (std::vector<std::string>{"bob@x.org", "cat@x.org"}));

    // A newer date on an existing thread changes the token as well.
    write([](Connection& db) {
        db.execute(R"(UPDATE thread SET participants = '[{"email":"dan@x.org"}]', last_date = 900 WHERE id = 't2')");
    });
    EXPECT_EQ(senderEmails(""), (std::vector<std::string>{"dan@x.org", "bob@x.org"}));
}

TEST_F(StoreSenderDirectoryTest, AFailedReadKeepsThePreviousList) {
    storeSenderThread("t1", R"([{"name":"Ann","email":"ann@example.com"}])", 100);
    EXPECT_EQ(senderEmails("a"), std::vector<std::string>{"ann@example.com"});
    write([](Connection& db) { db.execute("ALTER TABLE thread RENAME TO thread_gone"); });
    EXPECT_EQ(senderEmails("a"), std::vector<std::string>{"ann@example.com"});
    write([](Connection& db) {
        db.execute("ALTER TABLE thread_gone RENAME TO thread");
        db.execute(R"(UPDATE thread SET participants = '[{"email":"bob@x.org"}]', last_date = 200)");
    });
    // The token did not advance during the failure, so the next call scans.
    EXPECT_EQ(senderEmails(""), std::vector<std::string>{"bob@x.org"});
}

}  // namespace
}  // namespace velmo
