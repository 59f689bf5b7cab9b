#include "core/queries/local_search.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/split_mix64.hpp"
#include "core/store/store_migrations.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/migrator.hpp"

namespace velmo {
namespace {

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

}  // namespace
}  // namespace velmo
