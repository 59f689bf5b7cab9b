/*
 * Checks the search service end to end: who is asked, how remote threads join the local hits, how
 * a snippet is cut and how the index is rebuilt. Scripted searchers take the place of the remote
 * ones, giving set ids or a failure and recording their calls and the limit they got. The fixtures
 * write SQL rows directly, and the index rows must carry the rowid of their message, since the
 * snippet query joins on it. Searches and rebuilds are coroutines, which blockOn runs to their end
 * on the shared workers.
 */
#include "core/queries/mail_search.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/queries/scripted_mail_searcher.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::int64_t kMailSearchNow = 1'800'000'000'000;
constexpr std::int64_t kMailSearchMinute = 60'000;

// Ids that are present, even an empty list, make the searcher answer; absent ids make it fail.
std::shared_ptr<ScriptedMailSearcher> scriptedSearcher(std::string accountID,
                                                       std::optional<std::vector<std::string>> ids) {
    return std::make_shared<ScriptedMailSearcher>(std::move(accountID), std::move(ids));
}

// Accounts a (backfill done) and b (still walking older mail). Threads whose subject holds "tea"
// match locally; others only Gmail finds.
class MailSearchTest : public StoreFixture {
protected:
    // The NULL in backfill_done_at is what makes b an incomplete account, and so the one that
    // whenIncomplete asks.
    MailSearchTest() {
        write([](Connection& db) {
            db.execute(R"sql(
                INSERT INTO account (id, email, sync_state, backfill_done_at) VALUES
                    ('a', 'a@example.com', 'idle', 1), ('b', 'b@example.com', 'idle', NULL))sql");
        });
    }

    // A thread of one message `minutesAgo` old, with its full-text row.
    void addMailThread(const std::string& accountID, const std::string& threadID, const std::string& subject,
                       std::int64_t minutesAgo) {
        write([&](Connection& db) {
            // A larger minutesAgo gives an older thread: 5 becomes the present minus 300,000 ms.
            // Thread and message share the date.
            const std::int64_t date = kMailSearchNow - minutesAgo * kMailSearchMinute;
            db.execute(R"sql(
                INSERT INTO thread (account_id, id, subject, last_date, message_count, is_unread, in_inbox, stack, has_attachment)
                VALUES (:account, :thread, :subject, :date, 1, 0, 1, 'mustSee', 0))sql",
                       {{":account", accountID}, {":thread", threadID}, {":subject", subject}, {":date", date}});
            db.execute(R"sql(
                INSERT INTO message (account_id, id, thread_id, date, body_state)
                VALUES (:account, :message, :thread, :date, 'loaded'))sql",
                       {{":account", accountID}, {":message", threadID + "-m"}, {":thread", threadID}, {":date", date}});
            // lastInsertRowid is read before this insert runs, so it still gives the rowid of the
            // message above. Another insert between the two would tie the index row to the wrong
            // message.
            db.execute(R"sql(
                INSERT INTO search_index (rowid, subject, sender, body, account_id, thread_id, message_id)
                VALUES (:rowid, :subject, '', '', :account, :thread, :message))sql",
                       {{":rowid", db.lastInsertRowid()}, {":subject", subject}, {":account", accountID},
                        {":thread", threadID}, {":message", threadID + "-m"}});
        });
    }
    void sql(const std::string& text) {
        write([&text](Connection& db) { db.execute(text); });
    }

    SearchResults searchWith(const std::vector<std::shared_ptr<RemoteMailSearching>>& searchers, const std::string& text,
                             SearchOptions options) {
        // The searcher object is a local, which is enough because blockOn returns only when the
        // search has ended. The clock is fixed, so results don't depend on the time of the run.
        const MailSearch search(store, SystemLabels::gmail(), searchers, [] { return Timestamp{kMailSearchNow}; });
        return blockOn(AsyncRuntime::shared().workers(), search.search(text, std::move(options)));
    }

    static SearchOptions remoteOptions(SearchOptions::Remote remote, std::int64_t limit = 10) {
        SearchOptions options;
        options.limit = limit;
        options.remote = remote;
        return options;
    }

    // The account goes in front because a thread id is unique only together with its account.
    static std::vector<std::string> threadIDs(const SearchResults& results) {
        std::vector<std::string> ids;
        for (const SearchHit& hit : results.hits) ids.push_back(hit.thread.accountID + "/" + hit.thread.id);
        return ids;
    }
};

TEST_F(MailSearchTest, AsksTheSearchersTheOptionsChoose) {
    addMailThread("a", "t1", "tea", 5);
    using Remote = SearchOptions::Remote;
    // Besides the remote setting, a case can stop the remote step by its query or limit: an empty
    // text, a space name that doesn't exist, and a limit of 0 each ask nobody, even with always.
    const struct {
        const char* name;
        std::string text;
        SearchOptions options;
        bool asksA;
        bool asksB;
    } cases[] = {
        {"never", "tea", remoteOptions(Remote::never), false, false},
        {"always", "tea", remoteOptions(Remote::always), true, true},
        {"when incomplete: only b's backfill runs", "tea", remoteOptions(Remote::whenIncomplete), false, true},
        {"an empty query", "", remoteOptions(Remote::always), false, false},
        {"an in: name of no space", "tea in:nowhere", remoteOptions(Remote::always), false, false},
        {"a limit of 0", "tea", remoteOptions(Remote::always, 0), false, false},
        {"only the searched accounts",
         "tea",
         [] {
             SearchOptions options = remoteOptions(Remote::always);
             options.accountIDs = std::vector<std::string>{"a"};
             return options;
         }(),
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New searchers for each case, so the call counts start at 0. Their empty lists are
        // successful answers, which is why includesRemote is expected wherever one was asked.
        const auto a = scriptedSearcher("a", std::vector<std::string>{});
        const auto b = scriptedSearcher("b", std::vector<std::string>{});
        // Shares its account id with the first searcher and comes later in the list, so the
        // constructor leaves it out.
        const auto secondA = scriptedSearcher("a", std::vector<std::string>{});
        const SearchResults results = searchWith({a, b, secondA}, c.text, c.options);
        EXPECT_EQ(a->calls.load() == 1, c.asksA);
        EXPECT_EQ(b->calls.load() == 1, c.asksB);
        EXPECT_EQ(secondA->calls.load(), 0) << "a second searcher of one account is never asked";
        EXPECT_EQ(results.includesRemote, c.asksA || c.asksB);
        if (c.asksA) {
            EXPECT_EQ(a->lastLimit.load(), c.options.limit) << "each searcher gets the whole limit";
        }
    }
}

TEST_F(MailSearchTest, FailedSearchersAddNothingAndAreReported) {
    addMailThread("a", "t1", "tea", 5);
    // Absent ids stand for a failure. The middle case shows that the two flags are independent:
    // one account's empty answer sets includesRemote while the other's failure sets remoteFailed.
    const struct {
        const char* name;
        std::optional<std::vector<std::string>> a;
        std::optional<std::vector<std::string>> b;
        bool includesRemote;
        bool remoteFailed;
    } cases[] = {
        {"every searcher fails", std::nullopt, std::nullopt, false, true},
        {"one answers with nothing, one fails", std::vector<std::string>{}, std::nullopt, true, true},
        {"both answer", std::vector<std::string>{}, std::vector<std::string>{}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchResults results = searchWith({scriptedSearcher("a", c.a), scriptedSearcher("b", c.b)}, "tea",
                                                 remoteOptions(SearchOptions::Remote::always));
        // The local hit stays in each case, so a failing searcher doesn't cost the user what the
        // store already found.
        EXPECT_THAT(threadIDs(results), ElementsAre("a/t1"));
        EXPECT_EQ(results.includesRemote, c.includesRemote);
        EXPECT_EQ(results.remoteFailed, c.remoteFailed);
    }
}

TEST_F(MailSearchTest, RemoteOnlyThreadsFollowNewestFirstInTheRoomTheLimitLeaves) {
    // The local threads are 100 to 107 minutes old, older than each coffee thread below. A list
    // merged by date would put the coffee threads first, so the order expected later shows that
    // remote hits are appended instead.
    for (int i = 0; i < 8; ++i) addMailThread("a", "local" + std::to_string(i), "tea", 100 + i);
    addMailThread("a", "r-old", "coffee", 50);
    // Three threads share one date across two accounts, so that both tie-breakers are needed:
    // account a comes before b, and within a, r-tie-y comes before r-tie-z.
    addMailThread("b", "r-tie-b", "coffee", 10);
    addMailThread("a", "r-tie-z", "coffee", 10);
    addMailThread("a", "r-tie-y", "coffee", 10);
    addMailThread("b", "r-new", "coffee", 1);
    // The answer names local3, which the local search has found already and which must not come
    // twice. In b's answer r-new is repeated for the same reason.
    const auto a = scriptedSearcher("a", std::vector<std::string>{"local3", "r-old", "r-tie-z", "r-tie-y"});
    const auto b = scriptedSearcher("b", std::vector<std::string>{"r-tie-b", "r-new", "r-new"});

    const auto appended = [](const SearchResults& results) {
        const std::vector<std::string> ids = threadIDs(results);
        // The minimum keeps the start inside the list if a search gives fewer than eight hits.
        return std::vector<std::string>(ids.begin() + std::min<std::ptrdiff_t>(8, std::ssize(ids)), ids.end());
    };
    // Five remote-only threads compete for 12 - 8 = 4 places, so r-old, the oldest at 50 minutes,
    // falls out.
    SearchResults results = searchWith({a, b}, "tea", remoteOptions(SearchOptions::Remote::always, 12));
    ASSERT_EQ(results.hits.size(), 12U);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_TRUE(results.hits[i].isLocalMatch) << "local hits keep their places";
    }
    EXPECT_THAT(appended(results), ElementsAre("b/r-new", "a/r-tie-y", "a/r-tie-z", "b/r-tie-b"))
        << "newest first, then account id, then thread id; a thread found twice comes once";
    EXPECT_EQ(results.hits[8].score, 0);
    EXPECT_FALSE(results.hits[8].isLocalMatch);

    // Two places are left, and the cut falls between the tied threads: r-tie-y gets in and r-tie-z
    // doesn't.
    results = searchWith({a, b}, "tea", remoteOptions(SearchOptions::Remote::always, 10));
    EXPECT_THAT(appended(results), ElementsAre("b/r-new", "a/r-tie-y"));

    results = searchWith({a, b}, "tea", remoteOptions(SearchOptions::Remote::always, 8));
    EXPECT_EQ(results.hits.size(), 8U) << "no room left: nothing appended, nothing local cut";
    EXPECT_TRUE(results.includesRemote);

    // Both ids are local hits already, so the search returns before the second read, with
    // includesRemote set.
    results = searchWith({scriptedSearcher("a", std::vector<std::string>{"local1", "local2"})}, "tea",
                         remoteOptions(SearchOptions::Remote::always, 12));
    EXPECT_EQ(results.hits.size(), 8U) << "Gmail found only what the local search found";
    EXPECT_TRUE(results.includesRemote);
}

TEST_F(MailSearchTest, RemoteThreadsMustBeStoredUntrashedInTheSpacesAndCarryTheRequiredLabel) {
    addMailThread("a", "plain", "coffee", 1);
    addMailThread("a", "trashed", "coffee", 2);
    addMailThread("a", "labelled", "coffee", 3);
    addMailThread("a", "spaced", "coffee", 4);
    // Here \"spaced\" gets both a label and a space, \"labelled\" just the label and \"plain\"
    // neither, so each condition below lets a different set through. The thread_space row copies
    // its state from the thread.
    sql(R"sql(
        INSERT INTO thread_label (account_id, thread_id, label_id) VALUES
            ('a', 'trashed', 'TRASH'), ('a', 'labelled', 'Label_7'), ('a', 'spaced', 'Label_7');
        INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Atlas', 'tray', 0);
        INSERT INTO thread_space (account_id, thread_id, space_id, in_inbox, stack, last_date, is_unread)
            SELECT account_id, id, 's1', in_inbox, stack, last_date, is_unread FROM thread WHERE id = 'spaced';
    )sql");
    // The last id has no thread row, so it can't become a hit, though the searcher reports it.
    const auto searcher =
        scriptedSearcher("a", std::vector<std::string>{"plain", "trashed", "labelled", "spaced", "never-stored"});

    // No thread matches "tea" here: every hit comes from Gmail's answer.
    SearchOptions options = remoteOptions(SearchOptions::Remote::always);
    // The ages of 1, 3 and 4 minutes give the order, with the trashed thread missing from second
    // place.
    EXPECT_THAT(threadIDs(searchWith({searcher}, "tea", options)), ElementsAre("a/plain", "a/labelled", "a/spaced"));

    // This option has no effect on remote threads, since loadRemoteHits skips those with the trash
    // label without looking at it.
    options.includesTrash = true;
    EXPECT_THAT(threadIDs(searchWith({searcher}, "tea", options)), ElementsAre("a/plain", "a/labelled", "a/spaced"))
        << "a trashed thread never comes from Gmail";
    // The name is matched to the space \"Atlas\" despite the lower case, and one of the threads is
    // in it.
    EXPECT_THAT(threadIDs(searchWith({searcher}, "tea in:atlas", options)), ElementsAre("a/spaced"));

    options.includesTrash = false;
    // Of the threads left, \"plain\" is now out for want of the label.
    options.requiredLabelID = "Label_7";
    EXPECT_THAT(threadIDs(searchWith({searcher}, "tea", options)), ElementsAre("a/labelled", "a/spaced"))
        << "a required label holds for Gmail's threads too";
}

class MailSearchSnippetTest : public StoreFixture {
protected:
    MailSearchSnippetTest() {
        write([](Connection& db) {
            // The index rows take their rowids from the message table, which keeps the join
            // intact. The newest message of all, \"other\", is in thread u, so it would win if the
            // thread were not checked. The body of \"new\" has a double space and a line break, to
            // be made single spaces.
            db.execute(R"sql(
                INSERT INTO message (account_id, id, thread_id, date, body_state) VALUES
                    ('a', 'old', 't', 1, 'loaded'), ('a', 'new', 't', 2, 'loaded'), ('a', 'other', 'u', 3, 'loaded');
                INSERT INTO search_index (rowid, subject, sender, body, account_id, thread_id, message_id)
                    SELECT rowid, 'Plans', 'Ann', CASE id
                        WHEN 'old' THEN 'the old kettle'
                        WHEN 'new' THEN 'one two  three' || char(10) || 'kettle four five six seven eight nine ten'
                        ELSE 'a kettle elsewhere' END, account_id, thread_id, id
                    FROM message;
            )sql");
        });
    }
    std::optional<std::string> snippetOf(const std::string& text, std::int64_t tokens) {
        return read([&](Connection& db) { return MailSearch::snippet(db, SearchQuery(text), "a", "t", tokens); });
    }
};

TEST_F(MailSearchSnippetTest, CutsTheNewestMatchingBodySingleSpaced) {
    // The body has 11 tokens, so 64 cover it whole and no ellipsis appears.
    EXPECT_EQ(snippetOf("kettle", 64), "one two three kettle four five six seven eight nine ten");
    // 0 is raised to 1, which leaves the matched word with an ellipsis on either side.
    EXPECT_EQ(snippetOf("kettle", 0), "…kettle…") << "at least one token";
    const std::optional<std::string> widest = snippetOf("kettle", 200);
    EXPECT_EQ(widest, snippetOf("kettle", 64)) << "at most 64 tokens";
    // The thread's newest message lacks this word, so the older one is cut: date decides among
    // matching messages only.
    EXPECT_EQ(snippetOf("old", 8), "the old kettle") << "the newest message that matches";
    EXPECT_EQ(snippetOf("from:ann", 8), std::nullopt) << "sender filters are not terms";
    // The word is in the subject of each row, but the match is limited to the body column.
    EXPECT_EQ(snippetOf("plans", 8), std::nullopt) << "only the body column";
    EXPECT_EQ(snippetOf("elsewhere", 8), std::nullopt) << "only the given thread";
}

TEST_F(MailSearchSnippetTest, TokensBoundTheWidth) {
    write([](Connection& db) {
        std::string body;
        // One hundred words, more than the widest snippet, with the word searched for in the
        // middle, so that the token count is what bounds the result.
        for (int i = 0; i < 100; ++i) body += "w" + std::to_string(i) + " ";
        db.execute("INSERT INTO message (account_id, id, thread_id, date, body_state) VALUES ('a', 'long', 'v', 9, 'loaded')");
        // As in the other fixture, the rowid comes from the message inserted just before.
        db.execute("INSERT INTO search_index (rowid, body, account_id, thread_id, message_id) VALUES (:rowid, :body, 'a', 'v', 'long')",
                   {{":rowid", db.lastInsertRowid()}, {":body", body}});
    });
    const auto words = [this](std::int64_t tokens) {
        const std::optional<std::string> text =
            read([&](Connection& db) { return MailSearch::snippet(db, SearchQuery("w50"), "a", "v", tokens); });
        std::size_t count = 0;
        // Each word holds exactly one w, so counting that letter counts the words, whatever
        // ellipses surround them.
        for (const char c : text.value_or("")) count += c == 'w' ? 1 : 0;
        return count;
    };
    EXPECT_EQ(words(10), 10U);
    EXPECT_EQ(words(64), 64U);
    EXPECT_EQ(words(200), 64U);
}

class SearchIndexRebuildTest : public StoreFixture {
protected:
    std::int64_t rebuild() { return blockOn(AsyncRuntime::shared().workers(), rebuildSearchIndex(store)); }
    std::vector<std::string> rows() {
        return read([](Connection& db) {
            // In SQL, joining text with NULL gives NULL, so IFNULL is needed to keep the rest of
            // the row and to tell a NULL column from an empty one.
            return db.fetchAll(R"sql(
                SELECT rowid || '|' || IFNULL(subject, 'NULL') || '|' || IFNULL(sender, 'NULL') || '|' ||
                       IFNULL(body, 'NULL') || '|' || account_id || '|' || thread_id || '|' || message_id
                FROM search_index ORDER BY rowid)sql",
                               {}, [](const Row& row) { return row.text(0); });
        });
    }
};

TEST_F(SearchIndexRebuildTest, WritesEveryMessageAgainAndDropsRowsOfNoMessage) {
    EXPECT_EQ(rebuild(), 0) << "no account, nothing written";
    write([](Connection& db) {
        // Each row tries one case. Index row 1 is out of date, row 7 belongs to no message, and
        // row 3 names another message than the one with its rowid. Message 2 has no index row and
        // a stored body though its state is 'none'. Message 3 has a missing thread, no sender, no
        // body and recipients that aren't JSON.
        db.execute(R"sql(
            INSERT INTO account (id, email, sync_state) VALUES ('a', 'a@example.com', 'idle');
            INSERT INTO thread (account_id, id, subject, last_date, message_count, is_unread, in_inbox, stack, has_attachment)
                VALUES ('a', 't', 'Plans', 1, 2, 0, 1, 'mustSee', 0);
            INSERT INTO message (rowid, account_id, id, thread_id, from_addr, to_addrs, cc_addrs, date, body_state) VALUES
                (1, 'a', 'm1', 't', '{"name":"Ann Lee","email":"ann@example.com"}',
                 '[{"email":"bo@example.com","name":"Bo"}]', '[{"email":"cy@example.com"}]', 1, 'loaded'),
                (2, 'a', 'm2', 't', '{"email":"bo@example.com"}', NULL, NULL, 2, 'none'),
                (3, 'a', 'm3', 'gone', NULL, 'not json', NULL, 3, 'loaded');
            INSERT INTO search_recipients (rowid, recipients) VALUES (1, 'stale'), (7, 'orphan');
            INSERT INTO message_body (account_id, message_id, text) VALUES ('a', 'm1', 'see you'), ('a', 'm2', 'unread');
            INSERT INTO search_index (rowid, subject, sender, body, account_id, thread_id, message_id) VALUES
                (1, 'stale', 'stale', 'stale', 'a', 't', 'm1'),
                (7, 'orphan', '', '', 'a', 't', 'm7'),
                (3, 'foreign', '', '', 'z', 'x', 'other');
        )sql");
    });
    // The count is of messages written, so the dropped row 7 isn't in it.
    EXPECT_EQ(rebuild(), 3);
    // Row 2 has a NULL body in spite of the stored text, because its body_state isn't 'loaded'.
    // Row 3 has a NULL subject for want of a thread, while its missing sender becomes an empty
    // string.
    EXPECT_THAT(rows(), ElementsAre("1|Plans|Ann Lee ann@example.com|see you|a|t|m1",
                                    "2|Plans|bo@example.com|NULL|a|t|m2",
                                    "3|NULL||NULL|a|gone|m3"));
    const auto recipients = [this] {
        return read([](Connection& db) {
            return db.fetchAll("SELECT rowid || '|' || IFNULL(recipients, 'NULL') FROM search_recipients ORDER BY rowid",
                               {}, [](const Row& row) { return row.text(0); });
        });
    };
    // To and cc addresses are joined by a line break, the name before the address, and an address
    // without a name stands alone. Text that isn't JSON gives NULL, and the orphan row 7 is gone
    // here too.
    EXPECT_THAT(recipients(), ElementsAre("1|Bo bo@example.com\ncy@example.com", "2|NULL", "3|NULL"));
    // Rebuilding is repeatable: rows are replaced, not added, so both the count and the number of
    // recipient rows stay at 3.
    EXPECT_EQ(rebuild(), 3) << "a second rebuild finds the same rows";
    EXPECT_EQ(recipients().size(), 3U);
}

}  // namespace
}  // namespace velmo
