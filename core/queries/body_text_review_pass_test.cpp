#include "core/queries/body_text_review_pass.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/store/store.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/store_migrations.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/migrator.hpp"

namespace velmo {
namespace {

// Three loaded messages as the program before the review stored them, texts and full-text rows
// alike: m-html had only HTML, whose text kept the names that reader did not know; m-escaped also
// escapes one on purpose; m-own-text brought its own plain-text part beside the HTML.
constexpr std::string_view kStoredTheOldWay = R"sql(
INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle');
INSERT INTO thread (account_id, id, subject, last_date, message_count, is_unread, in_inbox, stack, has_attachment)
    VALUES ('a1', 't1', 'Menu', 1, 3, 0, 1, 'fyi', 0);
INSERT INTO message (rowid, account_id, id, thread_id, date, body_state) VALUES
    (1, 'a1', 'm-html', 't1', 1, 'loaded'), (2, 'a1', 'm-escaped', 't1', 2, 'loaded'),
    (3, 'a1', 'm-own-text', 't1', 3, 'loaded');
INSERT INTO message_body (account_id, message_id, html, text) VALUES
    ('a1', 'm-html', '<p>caf&eacute; &aacute;rbol &check; &times;</p>', 'café &aacute;rbol &check; &times;'),
    ('a1', 'm-escaped', '<p>&amp;check; gives &check;</p>', '&check; gives &check;'),
    ('a1', 'm-own-text', '<p>&aacute;rbol</p>', 'Write &aacute;rbol in the source');
INSERT INTO search_index (rowid, subject, sender, body, account_id, thread_id, message_id)
SELECT m.rowid, 'Menu', 'Ann', b.text, m.account_id, m.thread_id, m.id
FROM message m JOIN message_body b ON b.account_id = m.account_id AND b.message_id = m.id;
)sql";

std::vector<std::string> bodyTextReviewRows(Store& store, const std::string& sql) {
    return store.readSync([&](Connection& db) {
        return db.fetchAll(sql, {}, [](const Row& row) { return row.text(0) + ": " + row.text(1); });
    });
}

TEST(BodyTextReviewPass, ReadsTheTextsOfAFileStoredTheOldWayAgainFromTheirHTML) {
    TemporaryDirectory directory;
    const std::string path = directory.file("mail.sqlite").string();
    {
        const auto& all = storeMigrations();
        const auto review = std::find_if(all.begin(), all.end(),
                                         [](const Migration& m) { return m.name == "032_body_text_review"; });
        Connection db(path, Connection::Mode::readWrite);
        Migrator(std::vector<Migration>(all.begin(), review)).migrate(db);
        db.execute(kStoredTheOldWay);
    }
    AsyncRuntime runtime{2, 8};
    Store store(path, runtime);
    const std::string searchArbol =
        "SELECT message_id, body FROM search_index WHERE search_index MATCH 'arbol' ORDER BY rowid";
    EXPECT_EQ(bodyTextReviewRows(store, searchArbol), std::vector<std::string>{});

    EXPECT_EQ(blockOn(runtime.workers(), reviewAllBodyTexts(store)), 2);

    EXPECT_EQ(bodyTextReviewRows(store, "SELECT message_id, text FROM message_body ORDER BY message_id"),
              (std::vector<std::string>{"m-escaped: &check; gives \u2713", "m-html: caf\u00E9 \u00E1rbol \u2713 \u00D7",
                                        "m-own-text: Write &aacute;rbol in the source"}));
    EXPECT_EQ(bodyTextReviewRows(store, searchArbol),
              std::vector<std::string>{"m-html: caf\u00E9 \u00E1rbol \u2713 \u00D7"});
    EXPECT_EQ(bodyTextReviewRows(store, "SELECT subject, sender FROM search_index WHERE rowid = 1"),
              std::vector<std::string>{"Menu: Ann"});
    EXPECT_EQ(bodyTextReviewRows(store, "SELECT account_id, message_id FROM body_text_review"),
              std::vector<std::string>{});
    EXPECT_EQ(blockOn(runtime.workers(), reviewAllBodyTexts(store)), 0);
}

// Entries come off the list in batches whatever became of their bodies, and a full-text row
// that holds no body yet gets none.
class BodyTextReviewBatches : public StoreFixture {};

TEST_F(BodyTextReviewBatches, TakeEveryEntryAndFillNoFullTextRowOfABodyNotLoaded) {
    write([](Connection& db) {
        db.execute(R"sql(
            INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle');
            INSERT INTO message (rowid, account_id, id, thread_id, date, body_state)
                VALUES (1, 'a1', 'm-loading', 't1', 1, 'loading');
            INSERT INTO message_body (account_id, message_id, html, text)
                VALUES ('a1', 'm-loading', '&check;', '&check;');
            INSERT INTO search_index (rowid, subject, sender, body, account_id, thread_id, message_id)
                VALUES (1, 'Menu', 'Ann', NULL, 'a1', 't1', 'm-loading');
            INSERT INTO body_text_review (account_id, message_id)
                VALUES ('a1', 'm-gone-1'), ('a1', 'm-gone-2'), ('a1', 'm-loading');
        )sql");
    });
    const struct {
        const char* name;
        BodyTextReviewBatch batch;
    } batches[] = {
        {"two bodies no longer stored", {.reviewed = 2, .rewritten = 0}},
        {"the body still loading", {.reviewed = 1, .rewritten = 1}},
        {"the list is empty", {.reviewed = 0, .rewritten = 0}},
    };
    for (const auto& b : batches) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(write([](Connection& db) { return reviewBodyTexts(db, 2); }), b.batch);
    }
    EXPECT_EQ(bodyTextReviewRows(store, "SELECT text, IFNULL(body, 'none') FROM message_body, search_index"),
              std::vector<std::string>{"\u2713: none"});
}

}  // namespace
}  // namespace velmo
