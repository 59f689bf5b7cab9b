#include "core/queries/local_search.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/queries/search_ranking.hpp"
#include "core/queries/statement_log.hpp"
#include "core/store/json_column.hpp"
#include "core/store/search_index_row.hpp"
#include "core/store/split_mix64.hpp"
#include "core/store/store_migrations.hpp"
#include "platform/log/signpost_recorder.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/migrator.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Each;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

std::optional<std::string> matchOf(std::string_view text) {
    const SearchQuery query(text);
    return LocalSearch::matchExpression(query.terms, query.from);
}

// The worked examples, byte for byte.
TEST(LocalSearchMatch, BuildsTheWorkedExamples) {
    const struct {
        std::string_view text;
        std::optional<std::string> match;
    } cases[] = {
        {"budget rep \"quarterly review\" from:billing",
         R"("budget"* AND "rep"* AND "quarterly review" AND (sender : "billing"*))"},
        {"x-ray", R"("x ray"*)"},
        {"from:billing.desk", R"((sender : "billing desk"*))"},
        {"\"R&D\"", R"("R D")"},
        {"is:starred", R"("is starred"*)"},
        {"a", R"("a")"},
        {"\"--\"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(matchOf(c.text), c.match);
    }
}

TEST(LocalSearchMatch, KeepsOnlyLettersAndDigits) {
    using Term = SearchQuery::Term;
    const struct {
        const char* name;
        std::vector<Term> terms;
        std::vector<std::string> from;
        std::optional<std::string> match;
    } cases[] = {
        {"nothing", {}, {}, std::nullopt},
        {"only punctuation", {{"--", false}, {"*:()", true}}, {"@."}, std::nullopt},
        {"a punctuation term beside a word is skipped", {{"--", false}, {"tea", false}}, {}, R"("tea"*)"},
        {"FTS5 operators are words", {{"NEAR(a b) OR NOT cd*", false}}, {}, R"("NEAR a b OR NOT cd"*)"},
        {"typed quotes never reach the text", {{"say \"hi\" \xE2\x80\x9Cyou\xE2\x80\x9D", true}}, {},
         R"("say hi you")"},
        {"column syntax is dropped", {{"{subject}:x ^y", false}}, {}, R"("subject x y")"},
        {"a one-character sender gets no star", {}, {"a"}, R"((sender : "a"))"},
        {"an address splits at @ and dots", {}, {"ann@mail.example.com"}, R"((sender : "ann mail example com"*))"},
        {"accented and decomposed letters stay whole", {{"Cafe\xCC\x81 na\xC3\xAFve", false}}, {},
         "\"Cafe\xCC\x81 na\xC3\xAFve\"*"},
        {"a decomposed letter is one character: no star", {{"e\xCC\x81", false}}, {}, "\"e\xCC\x81\""},
        {"digits of other scripts and han", {{"\xD9\xA1\xD9\xA2 \xE6\x97\xA5\xE6\x9C\xAC", false}}, {},
         "\"\xD9\xA1\xD9\xA2 \xE6\x97\xA5\xE6\x9C\xAC\"*"},
        {"emoji separate words", {{"tea\xF0\x9F\x8D\xB5time", false}}, {}, R"("tea time"*)"},
        // U+0D4E is a letter that joins the next character into its own: a quote must not ride in.
        {"a prepended letter cannot carry a quote", {{"x\xE0\xB5\x8E\"y", false}}, {}, R"("x y")"},
        {"ill-formed bytes separate words", {{"ab\xFF" "cd", false}}, {}, R"("ab cd"*)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocalSearch::matchExpression(c.terms, c.from), c.match);
    }
}

// A database shaped like the store's, with a few messages' full-text rows.
class LocalSearchFullText : public ::testing::Test {
protected:
    void SetUp() override {
        Migrator(storeMigrations()).migrate(db);
        db.execute(R"sql(
            INSERT INTO search_index (rowid, subject, sender, body, account_id, thread_id, message_id) VALUES
                (1, 'Budget report for Q3', 'Billing Desk billing@example.com', 'The quarterly review is due', 'a1', 't1', 'm1'),
                (2, 'X-ray results', 'Clinic', 'Your budget was approved', 'a1', 't2', 'm2'),
                (3, 'Lunch', 'Ann', 'Ask billing about the R&D café', 'a1', 't3', 'm3');
        )sql");
    }

    std::vector<std::int64_t> rowsMatching(const std::string& match) {
        return db.fetchAll("SELECT rowid FROM search_index WHERE search_index MATCH :match ORDER BY rowid",
                           {{":match", match}}, [](const Row& row) { return row.int64(0); });
    }

    Connection db{":memory:", Connection::Mode::readWrite};
};

TEST_F(LocalSearchFullText, ExpressionsFindWhatTheyName) {
    const struct {
        std::string_view text;
        std::vector<std::int64_t> rows;
    } cases[] = {
        {"budget rep \"quarterly review\" from:billing", {1}},
        {"budget", {1, 2}},
        {"x-ray", {2}},
        {"\"R&D\" cafe", {3}},
        // Sender filters read only the sender column: row 3 names billing in its body.
        {"from:billing", {1}},
        {"from:billing.desk", {1}},
        {"\"budget rep\"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rowsMatching(*matchOf(c.text)), c.rows);
    }
}

TEST_F(LocalSearchFullText, SenderPieceStaysInSenderInsideTheBroadForm) {
    const std::string broad = "{subject sender} : (" + *matchOf("budget rep \"quarterly review\" from:billing") + ")";
    EXPECT_EQ(broad, R"({subject sender} : ("budget"* AND "rep"* AND "quarterly review" AND (sender : "billing"*)))");
    EXPECT_THAT(rowsMatching(broad), ::testing::IsEmpty());  // the phrase is only in the body
    EXPECT_THAT(rowsMatching("{subject sender} : (" + *matchOf("budget from:billing") + ")"), ::testing::ElementsAre(1));
    EXPECT_THAT(rowsMatching("{subject sender} : (" + *matchOf("from:clinic") + ")"), ::testing::ElementsAre(2));
}

// Pieces a search box may receive: FTS5 syntax, keys, every kind of quote and white space,
// marks, characters that join the next one, emoji, letters of every script and broken UTF-8.
constexpr std::string_view kPieces[] = {
    "\"", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x9E", ":", "*", "(", ")", "{", "}", "^", "+", "-", "'",
    "\\", "@", ".", std::string_view("\0", 1), "AND", "OR", "NOT", "NEAR", "NEAR(", "from:", "TO:", "in:",
    "has:", "is:", "sender", "subject:", " ", "  ", "\t", "\n", "\r\n", "\xC2\xA0", "\xE2\x80\xA8", "\xC2\x85",
    "\xE3\x80\x80", "\xCC\x81", "\xE2\x80\x8D", "\xEF\xB8\x8F", "\xD8\x80", "\xE0\xB5\x8E", "\xF0\x91\x82\xBD",
    "\xC3\xA9", "\xC3\x9F", "\xC4\xB0", "\xE6\x97\xA5", "\xED\x95\x9C", "\xD9\xA3", "\xF0\x9F\x98\x80",
    "\xF0\x9E\xA4\x80", "\xFF", "\xC3", "\xE2\x80", "\xED\xA0\x80", "x",
};

std::string utf8(std::uint32_t codePoint) {
    std::uint8_t bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(codePoint));
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

std::string randomText(SplitMix64& random) {
    std::string text;
    const auto length = random.next(40);
    for (std::uint64_t i = 0; i < length; ++i) {
        switch (random.next(4)) {
            case 0:
                text += static_cast<char>(0x20 + random.next(0x5F));  // printable ASCII
                break;
            case 1: {
                auto codePoint = static_cast<std::uint32_t>(random.next(0x110000));
                if (codePoint >= 0xD800 && codePoint <= 0xDFFF) codePoint = 0xFFFD;
                text += utf8(codePoint);
                break;
            }
            default:
                text += kPieces[random.next(std::size(kPieces))];
        }
    }
    return text;
}

std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            out += c;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

// Every text gives an expression FTS5 accepts, alone and in the broad form; a rejected one would
// fail the whole search.
TEST_F(LocalSearchFullText, EveryTextGivesAnExpressionFTS5Accepts) {
    SplitMix64 random{20261216};
    int withExpression = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string text = randomText(random);
        const SearchQuery query(text);
        for (const auto& term : query.terms) ASSERT_FALSE(term.text.empty()) << escaped(text);
        const auto match = LocalSearch::matchExpression(query.terms, query.from);
        if (!match) continue;
        ++withExpression;
        for (const std::string& expression : {*match, "{subject sender} : (" + *match + ")"}) {
            EXPECT_NO_THROW(rowsMatching(expression)) << escaped(text) << " gave " << escaped(expression);
        }
    }
    // The generator reaches the database often enough to mean something.
    EXPECT_GT(withExpression, 1000);
}


struct SearchThreadFlags {
    bool isUnread = false;
    bool hasAttachment = false;
};

struct SearchMessageText {
    std::string subject;
    std::string sender;
    std::string body;
    std::string to = "[]";
    std::string cc = "[]";
};

// A small mailbox in the store's schema: accounts, threads, messages with their full-text rows,
// labels and spaces, each written by hand so every test states what it searches.
class LocalSearchRun : public ::testing::Test {
protected:
    static constexpr Timestamp kNow{1'800'000'000'000};
    static constexpr std::int64_t kDay = 86'400'000;

    void SetUp() override {
        Migrator(storeMigrations()).migrate(db);
        addAccount("a1", true);
    }

    void addAccount(const std::string& id, bool backfilled) {
        db.execute("INSERT INTO account (id, email, sync_state, backfill_done_at) VALUES (:id, :email, 'idle', :done)",
                   {{":id", id}, {":email", id + "@example.com"},
                    {":done", backfilled ? std::optional<std::int64_t>(1) : std::nullopt}});
    }

    void addThread(const std::string& accountID, const std::string& threadID, std::int64_t daysAgo,
                   SearchThreadFlags flags = {}) {
        db.execute(R"sql(
            INSERT INTO thread (account_id, id, subject, last_date, message_count, is_unread, in_inbox, stack, has_attachment)
            VALUES (:account, :thread, :thread, :date, 1, :unread, 1, 'mustSee', :attachment))sql",
                   {{":account", accountID}, {":thread", threadID}, {":date", kNow.milliseconds - daysAgo * kDay},
                    {":unread", flags.isUnread}, {":attachment", flags.hasAttachment}});
    }

    // The message with its full-text row, keyed by the message's rowid as the writer keys it; the
    // rowid is the next free one unless given.
    void addMessage(const std::string& accountID, const std::string& threadID, const std::string& messageID,
                    std::int64_t daysAgo, const SearchMessageText& text, std::optional<std::int64_t> rowid = {}) {
        db.execute(R"sql(
            INSERT INTO message (rowid, account_id, id, thread_id, to_addrs, cc_addrs, date, body_state)
            VALUES (:rowid, :account, :message, :thread, :to, :cc, :date, 'loaded'))sql",
                   {{":rowid", rowid}, {":account", accountID}, {":message", messageID}, {":thread", threadID},
                    {":to", text.to}, {":cc", text.cc}, {":date", kNow.milliseconds - daysAgo * kDay}});
        const std::int64_t stored = db.lastInsertRowid();
        db.execute(R"sql(
            INSERT INTO search_index (rowid, subject, sender, body, account_id, thread_id, message_id)
            VALUES (:rowid, :subject, :sender, :body, :account, :thread, :message))sql",
                   {{":rowid", stored}, {":subject", text.subject}, {":sender", text.sender},
                    {":body", text.body}, {":account", accountID}, {":thread", threadID}, {":message", messageID}});
        // The recipient row as the writer keeps it; JSON that does not decode keeps none.
        const auto to = decodeAddressListColumn(text.to);
        const auto cc = decodeAddressListColumn(text.cc);
        db.execute("INSERT INTO search_recipients (rowid, recipients) VALUES (:rowid, :recipients)",
                   {{":rowid", stored},
                    {":recipients", SearchIndexRow::recipientText(to.value_or(std::vector<MailAddress>{}),
                                                                  cc.value_or(std::vector<MailAddress>{}))}});
    }

    // A thread of one message, both dated the same.
    void addMail(const std::string& threadID, std::int64_t daysAgo, const SearchMessageText& text, SearchThreadFlags flags = {},
                 const std::string& accountID = "a1") {
        addThread(accountID, threadID, daysAgo, flags);
        addMessage(accountID, threadID, threadID + "-m", daysAgo, text);
    }

    void addLabel(const std::string& threadID, const std::string& labelID, const std::string& accountID = "a1") {
        db.execute("INSERT INTO thread_label (account_id, thread_id, label_id) VALUES (:account, :thread, :label)",
                   {{":account", accountID}, {":thread", threadID}, {":label", labelID}});
    }

    void addSpace(const std::string& id, const std::string& name, std::int64_t sortOrder) {
        db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES (:id, :name, 'tray', :order)",
                   {{":id", id}, {":name", name}, {":order", sortOrder}});
    }

    void addMember(const std::string& threadID, const std::string& spaceID, const std::string& accountID = "a1") {
        db.execute(R"sql(
            INSERT INTO thread_space (account_id, thread_id, space_id, in_inbox, stack, last_date, is_unread)
            SELECT account_id, id, :space, in_inbox, stack, last_date, is_unread FROM thread
            WHERE account_id = :account AND id = :thread)sql",
                   {{":account", accountID}, {":thread", threadID}, {":space", spaceID}});
    }

    SearchResults search(std::string_view text, SearchOptions options = defaultOptions(),
                         std::int64_t matchCap = LocalSearch::matchCap) {
        return LocalSearch::run(db, SearchQuery(text), options, "TRASH", kNow, matchCap);
    }

    // The statements of one search, for the plan assertions.
    std::vector<std::string> statementsOf(std::string_view text, SearchOptions options = defaultOptions(),
                                          std::int64_t matchCap = LocalSearch::matchCap) {
        return detail::statementsRun(db, [&] { (void)search(text, options, matchCap); });
    }

    static SearchOptions defaultOptions() {
        SearchOptions options;
        options.limit = 50;
        return options;
    }

    static std::vector<std::string> threadIDs(const SearchResults& results) {
        std::vector<std::string> ids;
        for (const auto& hit : results.hits) ids.push_back(hit.thread.id);
        return ids;
    }

    Connection db{":memory:", Connection::Mode::readWrite};
};

TEST_F(LocalSearchRun, RanksWordMatchesByRelevanceAndAge) {
    addMail("t-subject", 60, {"Budget review", "Ann", "numbers"});
    addMail("t-body", 0, {"Lunch", "Ben", "bring the budget"});
    addMail("t-other", 0, {"Lunch", "Cleo", "nothing to see"});
    const SearchResults results = search("budget");
    // The subject match is the run's best (relevance 1) at 60 days; the body match, weighted an
    // eighth of a subject match, ranks below it although it is new.
    EXPECT_EQ(threadIDs(results), (std::vector<std::string>{"t-subject", "t-body"}));
    EXPECT_FALSE(results.isBroad);
    EXPECT_TRUE(results.isMailboxComplete);
    ASSERT_EQ(results.hits.size(), 2u);
    EXPECT_DOUBLE_EQ(results.hits[0].score, 0.6 + 0.4 / 3);
    EXPECT_GT(results.hits[1].score, 0.4);
    EXPECT_TRUE(results.hits[1].isLocalMatch);
    EXPECT_EQ(results.hits[1].thread.subject, "t-body");
}

TEST_F(LocalSearchRun, FoldsDiacriticsInWords) {
    addMail("t1", 1, {"Meet at the cafe", "Ann", ""});
    addMail("t2", 2, {"Caf\xC3\xA9 opening", "Ben", ""});
    EXPECT_THAT(threadIDs(search("Caf\xC3\xA9")), UnorderedElementsAre("t1", "t2"));
}

// A thread found through two messages keeps the better bm25 and the newer date: as the only
// candidate it is the run's best, so its score is 0.6 plus the recency of its newer message.
TEST_F(LocalSearchRun, ListsAThreadOnceWithItsBestMatchAndNewestDate) {
    addThread("a1", "t1", 2);
    addMessage("a1", "t1", "old", 30, {"Budget budget budget", "Ann", ""});
    addMessage("a1", "t1", "new", 2, {"Re: lunch", "Ben", "budget"});
    const SearchResults results = search("budget");
    ASSERT_EQ(threadIDs(results), std::vector<std::string>{"t1"});
    EXPECT_DOUBLE_EQ(results.hits[0].score, SearchRanking::score(1.0, Timestamp{kNow.milliseconds - 2 * kDay}, kNow));
}

TEST_F(LocalSearchRun, OverTheCapFallsBackToRecentThreadsAndSubjectOrSenderMatches) {
    addMail("t-sender", 60, {"Hello", "Budget Office", ""});
    addMail("t-new", 0, {"Lunch", "Ann", "budget"});
    addMail("t-mid", 10, {"Lunch", "Ben", "budget"});
    addMail("t-old", 40, {"Lunch", "Cleo", "budget"});
    // Four matches against a cap of three: broad. The narrowed expression matches one row, so it
    // is read with its score and ranks first despite its age; the others rank by date alone.
    const std::vector<std::string> statements = statementsOf("budget", defaultOptions(), 3);
    const SearchResults results = search("budget", defaultOptions(), 3);
    EXPECT_TRUE(results.isBroad);
    EXPECT_EQ(threadIDs(results), (std::vector<std::string>{"t-sender", "t-new", "t-mid", "t-old"}));
    EXPECT_DOUBLE_EQ(results.hits[1].score, SearchRanking::score(0.5, kNow, kNow));
    EXPECT_THAT(statements, Each(Not(HasSubstr("budget")))) << "typed words are bound, never spliced";
    EXPECT_THAT(statements, Contains(HasSubstr("message_thread_date")));
    EXPECT_THAT(statements, Contains(AllOf(HasSubstr("bm25("), HasSubstr("FROM search_index"))));

    // When the narrowed expression is over the cap too, only the recent threads remain, newest first.
    addMail("t-subject", 5, {"Budget", "Dana", ""});
    addMail("t-subject2", 6, {"Budget", "Eve", ""});
    addMail("t-subject3", 7, {"Budget", "Finn", ""});
    const SearchResults narrowedOut = search("budget", defaultOptions(), 3);
    EXPECT_TRUE(narrowedOut.isBroad);
    EXPECT_EQ(threadIDs(narrowedOut), (std::vector<std::string>{"t-new", "t-subject", "t-subject2", "t-subject3",
                                                                "t-mid", "t-old", "t-sender"}));
}

// A broad word's newest matched threads pass trashed ones, count a thread by its newest date
// through a reply without the word, drop matches whose thread is gone and break ties by account
// and thread, read from the message blocks, or for unread mail from the unread threads. With a
// limit of one, 22 threads are read (24 with two) and the trash leaves few hits: which ones shows
// whether the threads read agree on a thread whose newest message does not match, on filters and
// accounts, and on ties at the last place read.
TEST_F(LocalSearchRun, MatchedThreadsComeNewestFirstFromTheBlocksOrTheUnreadThreads) {
    addAccount("a0", true);
    for (int i = 0; i < 21; ++i) {
        const std::string id = "t-trashed-" + std::to_string(i);
        addMail(id, 1 + i % 3, {"Hello", "Ann", "budget"}, {.isUnread = true});
        addLabel(id, "TRASH");
    }
    // The newest thread, through a reply without the word.
    addThread("a1", "t-replied", 0);
    addMessage("a1", "t-replied", "t-replied-old", 40, {"Hello", "Ben", "budget"});
    addMessage("a1", "t-replied", "t-replied-new", 0, {"Re: hello", "Cleo", "thanks"});
    addLabel("t-replied", "TRASH");
    // A matching message whose thread is gone counts for neither.
    addMail("t-gone", 0, {"Hello", "Dana", "budget"}, {.isUnread = true});
    db.execute("DELETE FROM thread WHERE id = 't-gone'");
    addMail("t-tie-b", 5, {"Hello", "Eve", "budget"}, {.isUnread = true});
    addMail("t-tie-a", 5, {"Hello", "Eve", "budget"});
    addMail("t-tie-a", 5, {"Hello", "Eve", "budget"}, {.isUnread = true}, "a0");
    addMail("t-older", 6, {"Hello", "Finn", "budget"}, {.isUnread = true});
    addMail("t-other", 0, {"Hello", "Gus", "lunch"}, {.isUnread = true});

    SearchOptions one = defaultOptions();
    one.limit = 1;
    SearchOptions oneInA1 = one;
    oneInA1.accountIDs = std::vector<std::string>{"a1"};
    SearchOptions twoInA1 = oneInA1;
    twoInA1.limit = 2;
    const struct {
        std::string_view text;
        SearchOptions options;
        std::vector<std::string> threads;
    } cases[] = {
        {"budget", one, {}},  // the 22 newest are trashed
        {"budget is:unread", one, {"a0/t-tie-a"}},
        {"budget", twoInA1, {"a1/t-tie-a", "a1/t-tie-b"}},
        {"budget is:unread", oneInA1, {"a1/t-tie-b"}},
    };
    for (const auto& c : cases) {
        // 27 matches, over either cap.
        for (const std::int64_t cap : {10, 1}) {
            SCOPED_TRACE(std::string(c.text) + (c.options.accountIDs ? " in a1" : "") + " with a cap of " +
                         std::to_string(cap));
            const SearchResults results = search(c.text, c.options, cap);
            EXPECT_TRUE(results.isBroad);
            std::vector<std::string> threads;
            for (const auto& hit : results.hits) threads.push_back(hit.thread.accountID + "/" + hit.thread.id);
            EXPECT_EQ(threads, c.threads);
            EXPECT_THAT(statementsOf(c.text, c.options, cap),
                        Contains(HasSubstr(c.text.find("unread") != std::string_view::npos ? "thread_unread_recent"
                                                                                         : "search_block")));
        }
    }
}

// A broad search reads the message blocks newest first and stops once it holds a page of threads
// newer than every block left, the word's and the phrase's way alike: an old match counts with
// its thread's new date, and a block whose stored date says it holds no thread of the page is
// never read, which a date written too old shows.
TEST_F(LocalSearchRun, ABroadSearchReadsTheBlocksNewestFirstAndStopsBeforeTheOnesPastItsPage) {
    constexpr std::int64_t kBlock = 1024;
    for (std::int64_t i = 0; i < 30; ++i) {
        const std::string older = "t-older-" + std::to_string(i);
        addThread("a1", older, 100 + i);
        addMessage("a1", older, older + "-m", 100 + i, {"Hello", "Ann", "budget"}, 1 + i);
        const std::string newer = "t-newer-" + std::to_string(i);
        addThread("a1", newer, 10 + i);
        addMessage("a1", newer, newer + "-m", 10 + i, {"Hello", "Ann", "budget"}, 5 * kBlock + i);
    }
    // A thread of old mail brought to the top by a reply without the word, the thread dated first.
    addThread("a1", "t-revived", 200);
    addMessage("a1", "t-revived", "t-revived-old", 200, {"Hello", "Ben", "budget"}, 2 * kBlock);
    db.execute("UPDATE thread SET last_date = :date WHERE id = 't-revived'", {{":date", kNow.milliseconds}});
    addMessage("a1", "t-revived", "t-revived-new", 0, {"Re: hello", "Cleo", "thanks"}, 9 * kBlock);

    SearchOptions three = defaultOptions();
    three.limit = 3;
    for (const std::string_view text : {"budget", "\"budget\""}) {
        SCOPED_TRACE(text);
        const SearchResults results = search(text, three, 10);
        EXPECT_TRUE(results.isBroad);
        EXPECT_EQ(threadIDs(results), (std::vector<std::string>{"t-revived", "t-newer-0", "t-newer-1"}));
    }
    db.execute("UPDATE search_block SET last_date = 0 WHERE block = 2");
    for (const std::string_view text : {"budget", "\"budget\""}) {
        SCOPED_TRACE(std::string(text) + " past a block dated too old");
        EXPECT_EQ(threadIDs(search(text, three, 10)), (std::vector<std::string>{"t-newer-0", "t-newer-1", "t-newer-2"}));
    }
}

// A broad search spells a prefix out as the few words of the index it begins and reads them as
// words; past eight words, or with a last word the tokenizer may fold, the prefix stays one and
// its matches are read in full. Either way the same threads match as the prefix matches.
TEST_F(LocalSearchRun, ABroadPrefixIsReadAsTheFewWordsItBeginsOrAsAPrefix) {
    addMail("t-invoice", 1, {"Hello", "Ann", "the invoice is due"});
    addMail("t-invoices", 2, {"Hello", "Ben", "two invoices"});
    addMail("t-invoiced", 3, {"Invoiced", "Cleo", ""});
    addMail("t-folded", 4, {"Hello", "Dana", "invoicé"});
    addMail("t-paid", 5, {"Hello", "Eve", "paid invoice"});
    addMail("t-sender", 6, {"Hello", "Invoicing Team", ""});
    addMail("t-invoke", 7, {"Hello", "Finn", "invoke"});
    for (const std::string_view word : {"note", "notes", "noted", "notebook", "notice", "notion", "notify", "notch", "nothing"}) {
        addMail("t-" + std::string(word), 8, {"Hello", "Gus", std::string(word)});
    }
    const std::vector<std::string> invoic{"t-invoice", "t-invoices", "t-invoiced", "t-folded", "t-paid", "t-sender"};
    const struct {
        std::string_view text;
        std::vector<std::string> threads;
        bool spelledOut;
    } cases[] = {
        {"invoic", invoic, true},
        {"INVOIC", invoic, true},
        {"paid-invoic", {"t-paid"}, true},
        {"from:invoic", {"t-sender"}, true},
        {"invoicz", {}, false},  // begins no word, and stays a prefix
        {"invoicé", {"t-invoice", "t-invoices", "t-invoiced", "t-folded", "t-paid"}, false},
        {"not", {"t-note", "t-notes", "t-noted", "t-notebook", "t-notice", "t-notion", "t-notify", "t-notch", "t-nothing"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> found = threadIDs(search(c.text, defaultOptions(), 0));
        std::vector<std::string> expected = c.threads;
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        const std::vector<std::string> statements = statementsOf(c.text, defaultOptions(), 0);
        const auto readsEveryMatch = Contains(Eq("SELECT rowid FROM search_index WHERE search_index MATCH :match"));
        if (c.spelledOut) {
            EXPECT_THAT(statements, Not(readsEveryMatch));
        } else if (!c.threads.empty()) {
            EXPECT_THAT(statements, readsEveryMatch);
        }
        EXPECT_EQ(c.text == "invoicé", std::none_of(statements.begin(), statements.end(), [](const std::string& sql) {
                      return sql.find("search_index_vocabulary") != std::string::npos;
                  })) << "only a last word of ASCII letters and digits is looked up";
    }
}

// bm25 weighs each word of a spelt-out prefix alone, so a prefix of several words is scored as
// the prefix: here "invoice" is in nearly every row and weighs nothing alone, which would put the
// one plural first, where the prefix puts first the row that names it twice.
TEST_F(LocalSearchRun, APrefixOfSeveralWordsIsScoredAsThePrefix) {
    addMail("t-twice", 1, {"Hello", "Ann", "invoice invoice"});
    addMail("t-plural", 1, {"Hello", "Ann", "invoices"});
    for (int i = 0; i < 5; ++i) addMail("t-once-" + std::to_string(i), 1, {"Hello", "Ann", "invoice"});
    const SearchResults results = search("invoic");
    ASSERT_FALSE(results.isBroad);
    ASSERT_EQ(results.hits.size(), 7u);
    EXPECT_EQ(results.hits.front().thread.id, "t-twice");
}

// The vocabulary's counts of a spelt-out prefix's words in each column settle the cap where they
// can, for the expression and for its subject and sender form: the counts in the columns a piece
// searches bound its rows from above, the rarest piece bounds the whole, and a lone piece has at
// least the rows of its largest count. Bounds on both sides of the cap settle nothing (two words
// may share few rows, a row may hold a word in two columns or two words of a prefix), so those
// are counted. A row taken out of the full-text table leaves the vocabulary's counts.
TEST_F(LocalSearchRun, TheVocabularysCountsSettleTheCapWhereTheyCan) {
    addMail("t-1", 1, {"Budget", "Ann", "review"});
    addMail("t-2", 2, {"Hello", "Ben", "budget review"});
    addMail("t-3", 3, {"Hello", "Cleo", "budget, invoice and invoices"});
    addMail("t-4", 4, {"Hello", "Dana", "budget"});
    addMail("t-5", 5, {"Hello", "Eve", "review of Ann's work"});
    addMail("t-6", 6, {"Hello", "Finn", "invoice for Ann"});
    addMail("t-7", 7, {"Ann", "Gus", "hello"});
    addMail("t-gone", 8, {"Hello", "Hal", "budget"});
    db.execute("DELETE FROM search_index WHERE rowid = (SELECT rowid FROM message WHERE id = 't-gone-m')");
    const struct {
        std::string_view text;
        std::int64_t cap;
        std::vector<std::string> threads;  // none: broad
        int counts;                        // statements that count matches
    } cases[] = {
        {"budget", 4, {"t-1", "t-2", "t-3", "t-4"}, 0},  // one in the subject and three in bodies
        {"budget", 3, {}, 1},                           // counted; its subject match is not
        {"budget", 2, {}, 0},
        {"budget review", 3, {"t-1", "t-2"}, 0},
        {"budget review", 2, {"t-1", "t-2"}, 1},
        {"invoic", 2, {"t-3", "t-6"}, 1},
        {"from:ann", 1, {"t-1"}, 0},  // only its senders count
        {"ann", 1, {}, 1},            // its subject and sender matches are counted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " within " + std::to_string(c.cap));
        const SearchResults results = search(c.text, defaultOptions(), c.cap);
        EXPECT_EQ(results.isBroad, c.threads.empty());
        if (!c.threads.empty()) {
            std::vector<std::string> found = threadIDs(results);
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, c.threads);
        }
        const std::vector<std::string> statements = statementsOf(c.text, defaultOptions(), c.cap);
        EXPECT_EQ(std::count_if(statements.begin(), statements.end(),
                                [](const std::string& sql) { return sql.find("SELECT COUNT(*) FROM (SELECT rowid") != std::string::npos; }),
                  c.counts);
    }
}

// Unread mail with a word walks the unread threads alone, tested against the matched threads,
// and follows a thread's flag as it changes: a thread marked unread after it was written is
// found, one marked read is not, and one whose newest message lacks the word dates it still.
TEST_F(LocalSearchRun, UnreadMailWithAWordWalksTheUnreadThreadsNewestFirst) {
    for (int i = 0; i < 30; ++i) addMail("t-read-" + std::to_string(i), i, {"Hello", "Ann", "budget"});
    addThread("a1", "t-replied", 31, {.isUnread = true});
    addMessage("a1", "t-replied", "t-replied-old", 60, {"Hello", "Ben", "budget"});
    addMessage("a1", "t-replied", "t-replied-new", 31, {"Re: hello", "Cleo", "thanks"});
    addMail("t-flipped", 32, {"Hello", "Dana", "budget"});
    db.execute("UPDATE thread SET is_unread = 1 WHERE id = 't-flipped'");
    addMail("t-cleared", 30, {"Hello", "Eve", "budget"}, {.isUnread = true});
    db.execute("UPDATE thread SET is_unread = 0 WHERE id = 't-cleared'");
    addMail("t-other", 33, {"Hello", "Finn", "lunch"}, {.isUnread = true});
    addMail("t-older", 40, {"Hello", "Gus", "budget"}, {.isUnread = true});

    for (const std::int64_t limit : {2, 3}) {
        SearchOptions options = defaultOptions();
        options.limit = limit;
        const std::vector<std::string> expected =
            limit == 2 ? std::vector<std::string>{"t-replied", "t-flipped"}
                       : std::vector<std::string>{"t-replied", "t-flipped", "t-older"};
        // 34 matches, over either cap.
        for (const std::int64_t cap : {10, 1}) {
            SCOPED_TRACE("a limit of " + std::to_string(limit) + " with a cap of " + std::to_string(cap));
            const SearchResults results = search("budget is:unread", options, cap);
            EXPECT_TRUE(results.isBroad);
            EXPECT_EQ(threadIDs(results), expected);
            EXPECT_THAT(statementsOf("budget is:unread", options, cap),
                        Contains(HasSubstr("INDEXED BY thread_unread_recent")));
        }
    }
}

TEST_F(LocalSearchRun, ResolvesSpaceNamesExactlyThenByTheOnlyPrefix) {
    addSpace("s-work", "Work", 0);
    addSpace("s-shop", "Workshop", 1);
    addSpace("s-arbeit", "ARBEIT", 2);
    addSpace("s-cafe", "Caf\xC3\xA9", 3);
    addSpace("s-fullwidth", "\xEF\xBC\xA8\xEF\xBD\x8F\xEF\xBD\x8D\xEF\xBD\x85", 4);  // "Home" in full-width letters
    const struct {
        std::vector<std::string> names;
        LocalSearch::SpaceResolution expected;
    } cases[] = {
        {{}, {}},
        {{"Work"}, {{"s-work"}, {}}},
        {{"work"}, {{"s-work"}, {}}},
        {{"works"}, {{"s-shop"}, {}}},
        {{"wor"}, {{}, {"wor"}}},
        {{"arbeit"}, {{"s-arbeit"}, {}}},
        {{"cafe"}, {{"s-cafe"}, {}}},
        {{"CAF\xC3\x89"}, {{"s-cafe"}, {}}},
        {{"home"}, {{"s-fullwidth"}, {}}},
        {{"nowhere", "Work", "Work"}, {{"s-work", "s-work"}, {"nowhere"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.empty() ? "(none)" : c.names.front());
        EXPECT_EQ(LocalSearch::resolveSpaces(db, c.names), c.expected);
    }
}

TEST_F(LocalSearchRun, AnUnknownSpaceAnswersWithNoHits) {
    addSpace("s-work", "Work", 0);
    addSpace("s-shop", "Workshop", 1);
    addMail("t1", 0, {"Budget", "Ann", ""});
    addMember("t1", "s-work");
    const SearchResults results = search("budget in:wor in:work");
    EXPECT_THAT(results.hits, IsEmpty());
    EXPECT_EQ(results.unknownSpaces, std::vector<std::string>{"wor"});
    EXPECT_FALSE(results.isBroad);
}

TEST_F(LocalSearchRun, FiltersBySpaceLabelAndThreadFlags) {
    addSpace("s-work", "Work", 0);
    addSpace("s-home", "Home", 1);
    addMail("t-plain", 0, {"Budget", "Ann", ""});
    addMail("t-unread", 1, {"Budget", "Ben", ""}, {.isUnread = true});
    addMail("t-attached", 2, {"Budget", "Cleo", ""}, {.hasAttachment = true});
    addMail("t-work", 3, {"Budget", "Dana", ""});
    addMail("t-both", 4, {"Lunch", "Eve", ""}, {.isUnread = true});
    addMember("t-work", "s-work");
    addMember("t-both", "s-work");
    addMember("t-both", "s-home");
    addLabel("t-plain", "Label_7");
    addLabel("t-work", "Label_7");
    SearchOptions labelled = defaultOptions();
    labelled.requiredLabelID = "Label_7";
    const struct {
        std::string_view text;
        SearchOptions options;
        std::vector<std::string> threads;
    } cases[] = {
        {"budget is:unread", defaultOptions(), {"t-unread"}},
        {"is:unread", defaultOptions(), {"t-unread", "t-both"}},
        {"budget has:attachment", defaultOptions(), {"t-attached"}},
        {"has:attachment", defaultOptions(), {"t-attached"}},
        {"in:work", defaultOptions(), {"t-work", "t-both"}},
        {"budget in:work", defaultOptions(), {"t-work"}},
        {"in:work in:home", defaultOptions(), {"t-both"}},
        {"in:home is:unread", defaultOptions(), {"t-both"}},
        {"budget", labelled, {"t-plain", "t-work"}},
        {"", labelled, {"t-plain", "t-work"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(threadIDs(search(c.text, c.options)), c.threads);
    }
}

// The first space is read from its member rows newest first, small or large (past 2000 threads),
// and not by walking every thread and testing its membership; both sizes give the space's hits.
TEST_F(LocalSearchRun, ReadsTheFirstSpaceFromItsMembersWhateverItsSize) {
    addSpace("s-big", "Big", 0);
    addMail("t-in", 1, {"Budget", "Ann", ""});
    addMail("t-out", 0, {"Budget", "Ben", ""});
    addMember("t-in", "s-big");
    const auto fromMembers = statementsOf("in:big");
    EXPECT_THAT(fromMembers, Contains(HasSubstr("FROM thread_space member")));
    EXPECT_EQ(threadIDs(search("in:big")), std::vector<std::string>{"t-in"});

    db.execute("BEGIN");
    for (int i = 0; i < 2000; ++i) {
        const std::string id = "t-filler-" + std::to_string(i);
        addThread("a1", id, 400);
        addMember(id, "s-big");
    }
    db.execute("COMMIT");
    const auto walked = statementsOf("in:big");
    EXPECT_THAT(walked, Contains(HasSubstr("FROM thread_space member")));
    EXPECT_THAT(walked, Not(Contains(HasSubstr("INDEXED BY thread_recent"))));
    SearchOptions one = defaultOptions();
    one.limit = 1;
    EXPECT_EQ(threadIDs(search("in:big", one)), std::vector<std::string>{"t-in"});
}

// A small space's members are walked newest first whatever their inbox state and stack, and the
// walk stops at the thread candidate limit (22 for a limit of one): the 25 older members out of the
// inbox come first in the space's inbox index, and the newest member, whose messages do not match a
// word, is passed for one.
TEST_F(LocalSearchRun, ASmallSpaceGivesItsNewestMembersPastMoreThanTheCandidateLimit) {
    addSpace("s-work", "Work", 0);
    db.execute("BEGIN");
    for (int i = 0; i < 30; ++i) {
        const std::string id = "t-member-" + std::to_string(i);
        addMail(id, 10 + i, {"Budget", "Ann", ""});
        if (i % 6 != 0) db.execute("UPDATE thread SET in_inbox = 0, stack = 'low' WHERE id = :id", {{":id", id}});
        addMember(id, "s-work");
    }
    addMail("t-lunch", 1, {"Lunch", "Ben", ""});
    addMember("t-lunch", "s-work");
    db.execute("COMMIT");
    SearchOptions one = defaultOptions();
    one.limit = 1;
    const struct {
        std::string_view text;
        std::vector<std::string> threads;
    } cases[] = {
        {"in:work", {"t-lunch"}},
        {"in:work budget", {"t-member-0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SearchResults results = search(c.text, one, 0);
        EXPECT_EQ(threadIDs(results), c.threads);
        EXPECT_THAT(statementsOf(c.text, one, 0), Contains(HasSubstr("FROM thread_space member")));
    }
}

TEST_F(LocalSearchRun, MatchesRecipientsByAddressOrName) {
    addMail("t-billing", 0, {"A", "", "", R"([{"email":"billing@corp.example","name":"Billing"}])"});
    addMail("t-cc", 1, {"B", "", "", "[]", R"([{"email":"ann@example.com","name":"Billing Desk"}])"});
    addMail("t-cafe", 2, {"C", "", "", R"([{"email":"team@cafe.example","name":"Caf\u00e9 Team"}])"});
    addMail("t-name", 3, {"D", "", "", R"([{"email":"name@example.com","name":"N"}])"});
    addMail("t-percent", 4, {"E", "", "", R"([{"email":"x@example.com","name":"100% Sure_Thing"}])"});
    addMail("t-plain", 5, {"F", "", "", R"([{"email":"bob@example.com","name":"Bob"}])"});
    const struct {
        std::string_view text;
        std::vector<std::string> threads;
        bool readsJSONEntries;
    } cases[] = {
        {"to:billing", {"t-billing", "t-cc"}, false},
        {"to:BILLING@corp", {"t-billing"}, false},
        {"to:Caf\xC3\xA9", {"t-cafe"}, true},
        // Every row's JSON text holds the keys "email" and "name"; only t-name's values do.
        {"to:name", {"t-name"}, true},
        {"to:email", {}, true},
        {"to:100%", {"t-percent"}, true},
        {"to:%", {"t-percent"}, true},
        {"to:bo_@example", {}, false},
        {"to:sure_thing", {"t-percent"}, false},
        {"to:bob to:example", {"t-plain"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(threadIDs(search(c.text)), c.threads);
        // The recipients' entries as the recipient clause decodes them; the hits' page reads its
        // thread ids through json_each too.
        EXPECT_EQ(testing::Matches(Contains(HasSubstr("json_each(COALESCE(")))(statementsOf(c.text)),
                  c.readsJSONEntries);
    }
}

// Recipients alone read messages; with other criteria they read threads, a rare recipient's from
// its few messages and a value the recipient table cannot look up (under three characters) by
// walking the threads, with the same threads either way: a thread dated by a reply to someone
// else, filters on the thread and words over the cap or under it.
TEST_F(LocalSearchRun, RecipientsAloneReadMessagesAndWithOtherCriteriaReadThreads) {
    const std::string ann = R"([{"email":"ann@example.com","name":"Ann"}])";
    addMail("t1", 3, {"Budget", "", "", ann}, {.isUnread = true});
    addMail("t2", 4, {"Lunch", "", "", ann});
    addMail("t-read", 2, {"Budget", "", "", ann});
    addThread("a1", "t-replied", 0, {.isUnread = true});
    addMessage("a1", "t-replied", "t-replied-old", 5, {"Budget", "", "", ann});
    addMessage("a1", "t-replied", "t-replied-new", 0, {"Re: budget", "", "", R"([{"email":"bo@example.com"}])"});
    addMail("t-other", 1, {"Budget", "", "", R"([{"email":"bo@example.com"}])"}, {.isUnread = true});
    const std::string_view messages = "SELECT m.account_id, m.thread_id, m.date\nFROM json_each";
    const std::string_view listedThreads = "SELECT DISTINCT t.account_id, t.id, t.last_date, NULL\nFROM json_each";
    const std::string_view walk = "INDEXED BY thread_recent";
    const struct {
        std::string_view text;
        std::int64_t cap;
        std::vector<std::string> threads;
        std::string_view statement;
    } cases[] = {
        {"to:ann", LocalSearch::matchCap, {"t-read", "t1", "t2", "t-replied"}, messages},  // by the messages' dates
        {"to:ann is:unread", LocalSearch::matchCap, {"t-replied", "t1"}, listedThreads},
        {"to:an is:unread", LocalSearch::matchCap, {"t-replied", "t1"}, walk},
        {"to:ann budget", 0, {"t-replied", "t-read", "t1"}, listedThreads},
        {"to:an budget", 0, {"t-replied", "t-read", "t1"}, walk},
        {"to:ann budget is:unread", 0, {"t-replied", "t1"}, listedThreads},
        {"to:ann lunch", 0, {"t2"}, listedThreads},
        {"to:ann lunch", LocalSearch::matchCap, {"t2"}, "bm25("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with a cap of " + std::to_string(c.cap));
        EXPECT_EQ(threadIDs(search(c.text, defaultOptions(), c.cap)), c.threads);
        EXPECT_THAT(statementsOf(c.text, defaultOptions(), c.cap), Contains(HasSubstr(std::string(c.statement))));
    }
}

TEST_F(LocalSearchRun, RecipientsAloneFindTheNewestMatchesPastThreadsWithOlderMatches) {
    const std::string ann = R"([{"email":"ann@example.com","name":"Ann"}])";
    db.execute("BEGIN");
    for (int i = 0; i < 400; ++i) {
        const std::string id = "t-old-match-" + std::to_string(i);
        addThread("a1", id, 0);
        addMessage("a1", id, id + "-new", 0, {"Hello", "", "", "[]"});
        addMessage("a1", id, id + "-old", 50, {"Hello", "", "", ann});
    }
    addMail("t-new-match", 1, {"Hello", "", "", ann});
    db.execute("COMMIT");
    SearchOptions one = defaultOptions();
    one.limit = 1;
    EXPECT_EQ(threadIDs(search("to:ann", one)), std::vector<std::string>{"t-new-match"});
}

// A rare address is read from its matches in the recipient table, whatever the mailbox's size,
// and keeps the newest match of the searched accounts. A value the table cannot look up (under
// three characters) never fills the candidates (400 messages for a page of one), so the walk
// gives way to one pass over the messages after the newest four times that many threads, which
// must keep the same.
TEST_F(LocalSearchRun, ARareRecipientIsReadFromItsMatchesOrPastTheWalksBudgetFromTheMessages) {
    const std::string ann = R"([{"email":"ann@example.com","name":"Ann"}])";
    const std::string_view scan = "SELECT m.account_id, m.thread_id, m.date\nFROM message m";
    const std::string_view listed = "SELECT m.account_id, m.thread_id, m.date\nFROM json_each";
    addAccount("a2", true);
    db.execute("BEGIN");
    for (int i = 0; i < 2000; ++i) addMail("t-other-" + std::to_string(i), 1, {"Hello", "", "", "[]"});
    addMail("t-older-match", 30, {"Hello", "", "", "[]", ann});
    addMail("t-newest-match", 20, {"Hello", "", "", ann});
    addMail("t-other-account", 10, {"Hello", "", "", ann}, {}, "a2");
    db.execute("COMMIT");
    SearchOptions one = defaultOptions();
    one.limit = 1;
    one.accountIDs = std::vector<std::string>{"a1"};
    for (const std::string_view text : {"to:ann", "to:nn"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(threadIDs(search(text, one)), std::vector<std::string>{"t-newest-match"});
    }
    EXPECT_THAT(statementsOf("to:ann", one), AllOf(Contains(StartsWith(std::string(listed))),
                                                   Not(Contains(StartsWith(std::string(scan))))));
    EXPECT_THAT(statementsOf("to:nn", one), Contains(StartsWith(std::string(scan))));
    one.limit = 2;
    EXPECT_EQ(threadIDs(search("to:ann", one)), (std::vector<std::string>{"t-newest-match", "t-older-match"}));
    EXPECT_EQ(threadIDs(search("to:ANN@EXAMPLE to:example.com", one)),
              (std::vector<std::string>{"t-newest-match", "t-older-match"}));
    EXPECT_THAT(search("to:nobody", one).hits, IsEmpty());
    // The table's line holds "Ann ann@example.com"; the stored address list holds no such text.
    EXPECT_THAT(search("to:\"Ann ann@\"", one).hits, IsEmpty());
}

// The recipient table finds the rows that hold every trigram of a value, and a row that holds them
// only apart is no match: here "nn@" and "n@e" come from one address and "@ex" from another.
TEST_F(LocalSearchRun, ARecipientsTrigramsApartAreNoMatch) {
    addMail("t-apart", 1, {"Hello", "", "", R"([{"email":"ann@eve.org"},{"email":"b@ex.org"}])"});
    addMail("t-match", 2, {"Hello", "", "", R"([{"email":"jann@example.com"}])"});
    EXPECT_EQ(threadIDs(search("to:nn@ex")), std::vector<std::string>{"t-match"});
    EXPECT_THAT(statementsOf("to:nn@ex"), Contains(HasSubstr("search_recipients MATCH")));
}

// An address in much of the mail (more matches than the candidates) is walked newest
// first, and that walk stops at its page; one that meets no stop within its budget reads the
// recipient table's matches rather than every message.
TEST_F(LocalSearchRun, ACommonRecipientIsWalkedAndAWalkWithoutItsStopReadsTheMatches) {
    const std::string ann = R"([{"email":"ann@example.com","name":"Ann"}])";
    const std::string_view scan = "SELECT m.account_id, m.thread_id, m.date\nFROM message m";
    const std::string_view indexed = "SELECT m.account_id, m.thread_id, m.date\nFROM search_recipients";
    db.execute("BEGIN");
    for (int i = 0; i < 2000; ++i) addMail("t-other-" + std::to_string(i), 1, {"Hello", "", "", "[]"});
    for (int i = 0; i < 500; ++i) addMail("t-old-" + std::to_string(i), 2, {"Hello", "", "", ann});
    addMail("t-old-newest", 2, {"Hello", "", "", ann});
    db.execute("UPDATE message SET date = date + 1 WHERE id = 't-old-newest-m'");
    db.execute("COMMIT");
    SearchOptions one = defaultOptions();
    one.limit = 1;
    EXPECT_EQ(threadIDs(search("to:ann", one)), std::vector<std::string>{"t-old-newest"});
    EXPECT_THAT(statementsOf("to:ann", one), AllOf(Contains(HasSubstr("INDEXED BY thread_recent")),
                                                   Contains(StartsWith(std::string(indexed))),
                                                   Not(Contains(StartsWith(std::string(scan))))));

    db.execute("BEGIN");
    for (int i = 0; i < 400; ++i) addMail("t-new-" + std::to_string(i), 0, {"Hello", "", "", ann});
    db.execute("COMMIT");
    EXPECT_EQ(threadIDs(search("to:ann", one)), std::vector<std::string>{"t-new-0"});
    EXPECT_THAT(statementsOf("to:ann", one), AllOf(Not(Contains(StartsWith(std::string(indexed)))),
                                                   Not(Contains(StartsWith(std::string(scan))))));
}

TEST_F(LocalSearchRun, DropsTrashedAndVanishedThreadsWithinTheLimit) {
    addMail("t-trashed", 0, {"Budget", "Ann", ""});
    addMail("t-gone", 1, {"Budget", "Ben", ""});
    addMail("t-kept", 2, {"Budget", "Cleo", ""});
    addMail("t-next", 3, {"Budget", "Dana", ""});
    addLabel("t-trashed", "TRASH");
    db.execute("DELETE FROM thread WHERE id = 't-gone'");
    SearchOptions two = defaultOptions();
    two.limit = 2;
    EXPECT_EQ(threadIDs(search("budget", two)), (std::vector<std::string>{"t-kept", "t-next"}));
    two.includesTrash = true;
    EXPECT_EQ(threadIDs(search("budget", two)), (std::vector<std::string>{"t-trashed", "t-kept"}));
}

// The hits' threads, trash labels and spaces are read a page at a time: a thread id two accounts
// share keeps each account's own trash label and spaces, in sidebar order, and one statement
// reads the spaces of every hit.
TEST_F(LocalSearchRun, EachHitCarriesItsOwnAccountsThreadTrashAndSpaces) {
    addAccount("a0", true);
    addSpace("s-late", "Alpha", 2);
    addSpace("s-first", "Zulu", 0);
    addSpace("s-mid", "Mid", 1);
    addMail("t-shared", 0, {"Budget", "Ann", ""}, {}, "a0");
    addMail("t-shared", 1, {"Budget", "Ann", ""}, {.isUnread = true}, "a1");
    addMail("t-other", 2, {"Budget", "Ben", ""}, {}, "a1");
    addLabel("t-shared", "TRASH", "a0");
    addMember("t-shared", "s-late", "a1");
    addMember("t-shared", "s-first", "a1");
    addMember("t-shared", "s-mid", "a0");
    addMember("t-other", "s-mid", "a1");

    SearchOptions options = defaultOptions();
    options.includesTrash = true;
    const SearchResults all = search("budget", options);
    ASSERT_EQ(all.hits.size(), 3u);
    EXPECT_EQ(all.hits[0].thread.accountID, "a0");
    EXPECT_EQ(all.hits[0].spaceIDs, (std::vector<std::string>{"s-mid"}));
    EXPECT_EQ(all.hits[1].thread.accountID, "a1");
    EXPECT_TRUE(all.hits[1].thread.isUnread) << "a1's own row of the shared thread id";
    EXPECT_EQ(all.hits[1].spaceIDs, (std::vector<std::string>{"s-first", "s-late"}));
    EXPECT_EQ(all.hits[2].thread.id, "t-other");
    EXPECT_EQ(all.hits[2].spaceIDs, (std::vector<std::string>{"s-mid"}));

    const SearchResults kept = search("budget");
    ASSERT_EQ(kept.hits.size(), 2u);
    EXPECT_EQ(kept.hits[0].thread.accountID, "a1") << "only a0's copy carries the trash label";
    EXPECT_EQ(kept.hits[0].thread.id, "t-shared");
    const auto spaceReads = [&] {
        int reads = 0;
        for (const auto& sql : statementsOf("budget")) reads += sql.find("FROM json_each(:threadIDs)") != std::string::npos;
        return reads;
    };
    EXPECT_EQ(spaceReads(), 4) << "a thread and a space statement for each of the two accounts";
}

TEST_F(LocalSearchRun, BreaksTiesByAccountThenThread) {
    addAccount("a0", true);
    for (const std::string id : {"t2", "t10", "t1"}) {
        addMail(id, 3, {"Budget", "Ann", ""}, {}, "a1");
        addMail(id, 3, {"Budget", "Ann", ""}, {}, "a0");
    }
    const std::vector<std::string> expected{"t1", "t10", "t2", "t1", "t10", "t2"};
    SearchOptions newest = defaultOptions();
    newest.listsNewest = true;
    for (const auto& [text, options] : {std::pair{"budget", defaultOptions()}, std::pair{"", newest}}) {
        SCOPED_TRACE(text);
        const SearchResults results = search(text, options);
        EXPECT_EQ(threadIDs(results), expected);
        for (std::size_t i = 0; i < results.hits.size(); ++i) {
            EXPECT_EQ(results.hits[i].thread.accountID, i < 3 ? "a0" : "a1");
        }
    }
}

TEST_F(LocalSearchRun, ListsNewestOnlyWhenAskedAndHonoursAccounts) {
    addAccount("a2", false);
    addMail("t-old", 9, {"A", "", ""});
    addMail("t-new", 1, {"B", "", ""});
    addMail("t-trashed", 0, {"C", "", ""});
    addMail("t-other", 2, {"D", "", ""}, {}, "a2");
    addLabel("t-trashed", "TRASH");
    const SearchResults nothing = search("   ");
    EXPECT_EQ(nothing.hits.size(), 0u);
    EXPECT_FALSE(nothing.isMailboxComplete);

    SearchOptions newest = defaultOptions();
    newest.listsNewest = true;
    EXPECT_EQ(threadIDs(search("", newest)), (std::vector<std::string>{"t-new", "t-other", "t-old"}));
    newest.accountIDs = std::vector<std::string>{"a1"};
    const SearchResults oneAccount = search("", newest);
    EXPECT_EQ(threadIDs(oneAccount), (std::vector<std::string>{"t-new", "t-old"}));
    EXPECT_TRUE(oneAccount.isMailboxComplete);
    newest.includesTrash = true;
    EXPECT_EQ(threadIDs(search("", newest)), (std::vector<std::string>{"t-trashed", "t-new", "t-old"}));
}

TEST_F(LocalSearchRun, AnswersNothingForNoLimitOrNoAccounts) {
    addAccount("a2", false);
    addMail("t1", 0, {"Budget", "Ann", ""});
    SearchOptions noLimit = defaultOptions();
    noLimit.limit = 0;
    SearchOptions negative = defaultOptions();
    negative.limit = -5;
    SearchOptions noAccounts = defaultOptions();
    noAccounts.accountIDs = std::vector<std::string>{};
    for (const auto& options : {noLimit, negative, noAccounts}) {
        const SearchResults results = search("budget", options);
        EXPECT_THAT(results.hits, IsEmpty());
        EXPECT_FALSE(results.isBroad);
        // No account is searched in the last case, so none is incomplete.
        EXPECT_EQ(results.isMailboxComplete, options.accountIDs.has_value());
    }
}

// The derived limits (2 × limit + 20 threads, 8 × limit messages, cap + 1 counted rows) stop at
// the largest number instead of wrapping to a small or negative LIMIT.
TEST_F(LocalSearchRun, AHugeLimitReadsEverything) {
    for (int i = 0; i < 30; ++i) addMail("t" + std::to_string(100 + i), i, {"Budget", "Ann", "", R"([{"email":"b@x.example"}])"});
    SearchOptions huge = defaultOptions();
    huge.limit = std::numeric_limits<std::int64_t>::max();
    huge.listsNewest = true;
    EXPECT_EQ(search("", huge).hits.size(), 30u);
    EXPECT_EQ(search("to:b@x", huge).hits.size(), 30u);
    EXPECT_EQ(search("budget", huge, 2).hits.size(), 30u);
    EXPECT_EQ(LocalSearch::countMatches(db, R"("budget")", std::numeric_limits<std::int64_t>::max()), 30);
    EXPECT_EQ(LocalSearch::countMatches(db, R"("budget")", 4), 5);
}

TEST_F(LocalSearchRun, ChecksCompletenessPerAccount) {
    addAccount("a2", false);
    db.execute("INSERT INTO message (account_id, id, thread_id, date, body_state) VALUES ('a2', 'm', 't', 0, 'pending')");
    const std::optional<std::vector<std::string>> all, first{{"a1"}}, second{{"a2"}}, none{std::vector<std::string>{}};
    EXPECT_FALSE(LocalSearch::mailboxIsComplete(db, all));
    EXPECT_TRUE(LocalSearch::mailboxIsComplete(db, first));
    EXPECT_FALSE(LocalSearch::mailboxIsComplete(db, second));
    EXPECT_TRUE(LocalSearch::mailboxIsComplete(db, none));
    EXPECT_FALSE(LocalSearch::areBodiesLoaded(db, all));
    EXPECT_TRUE(LocalSearch::areBodiesLoaded(db, first));
    EXPECT_FALSE(LocalSearch::areBodiesLoaded(db, second));
}

// SQLite must let the full-text table (or the first space's members) drive each candidate query
// and walk the recency index when it scans threads; a planner that chose otherwise would read
// every message or sort every thread.
TEST_F(LocalSearchRun, CandidateQueriesKeepTheirJoinOrder) {
    addSpace("s-work", "Work", 0);
    addMail("t1", 0, {"Budget", "Ann", "", R"([{"email":"b@x.example"}])"}, {.isUnread = true});
    addMember("t1", "s-work");
    const auto firstStep = [this](const std::string& sql) {
        const auto plan = detail::queryPlan(db, sql);
        return plan.empty() ? std::string() : plan.front().detail;
    };
    const struct {
        std::string_view text;
        std::int64_t cap;
        std::string_view statementStart;
        std::string_view firstStep;
    } cases[] = {
        {"budget is:unread to:b", 3000, "SELECT m.account_id, m.thread_id, m.date, bm25", "SCAN search_index VIRTUAL TABLE"},
        {"büdget", 0, "SELECT t.rowid, t.account_id, t.id, t.last_date\nFROM json_each", "SCAN wanted"},
        {"budget", 0, "SELECT t.rowid, t.account_id, t.id, t.last_date\nFROM search_index",
         "SCAN search_index VIRTUAL TABLE"},
        {"\"budget\"", 0, "SELECT t.rowid, t.account_id, t.id, t.last_date\nFROM search_index",
         "SCAN search_index VIRTUAL TABLE"},
        {"budget is:unread", 0, "SELECT t.account_id, t.id, t.last_date, NULL", "thread_unread_recent"},
        {"budget has:attachment", 0, "SELECT t.account_id, t.id, t.last_date, NULL\nFROM (SELECT DISTINCT",
         "CO-ROUTINE matched"},
        {"in:work budget", 0, "SELECT t.account_id, t.id, t.last_date, NULL", "SEARCH member USING"},
        {"to:b", 0, "SELECT t.last_date, m.account_id", "thread_recent"},
        {"to:b@x", 0, "SELECT m.account_id, m.thread_id, m.date\nFROM json_each", "SCAN listed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool seen = false;
        for (const auto& sql : statementsOf(c.text, defaultOptions(), c.cap)) {
            if (!sql.starts_with(c.statementStart)) continue;
            seen = true;
            EXPECT_THAT(firstStep(sql), HasSubstr(std::string(c.firstStep))) << sql;
        }
        EXPECT_TRUE(seen);
    }
}

TEST_F(LocalSearchRun, ADatabaseErrorEndsTheSignpostIntervalAndReachesTheCaller) {
    SignpostRecorder::shared().clear();
    Connection empty{":memory:", Connection::Mode::readWrite};
    EXPECT_THROW((void)LocalSearch::run(empty, SearchQuery("budget"), defaultOptions(), "TRASH", kNow), SqliteError);
    (void)search("budget");
    std::vector<SignpostKind> kinds;
    for (const auto& record : SignpostRecorder::shared().snapshot()) {
        if (record.name == "LocalSearch") kinds.push_back(record.kind);
    }
    EXPECT_EQ(kinds, (std::vector<SignpostKind>{SignpostKind::begin, SignpostKind::end, SignpostKind::begin,
                                                SignpostKind::end}));
}
}  // namespace
}  // namespace velmo
