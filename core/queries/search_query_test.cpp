/*
 * Checks the grammar of search texts at each stage: the tokens with their byte ranges, the query
 * read from them, and the text form written back. Most tests walk a table of named cases and
 * compare whole values through the defaulted equality, so a wrong flag, order or spelling fails as
 * much as a missing term. Expected queries come from the field-wise constructor, which neither
 * trims nor drops repeats, so they do not depend on the parser under test. The last tests cover
 * emptiness, hashing and very long input.
 */
#include "core/queries/search_query.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/test-main/test_size.hpp"

namespace velmo {
namespace {

using SearchQueryTerm = SearchQuery::Term;
using Token = SearchQuery::Token;

// The text is stored as given, so a case must write it as the parser leaves it: trimmed, and with
// a lower-case key for has: and is: terms. Such a term is a word even when its value was quoted.
SearchQueryTerm word(std::string text) { return SearchQueryTerm{std::move(text), false}; }
// Differs from a word of the same text only in the flag, which equality compares.
SearchQueryTerm phrase(std::string text) { return SearchQueryTerm{std::move(text), true}; }

// Filters follow in the order of the constructor, with defaults for what a case leaves out. A case
// about in: names has to spell out both flags, because spaces come last.
SearchQuery query(std::vector<SearchQueryTerm> terms, std::vector<std::string> from = {}, std::vector<std::string> to = {},
                  bool hasAttachment = false, bool isUnread = false, std::vector<std::string> spaces = {}) {
    return SearchQuery(std::move(terms), std::move(from), std::move(to), hasAttachment, isUnread, std::move(spaces));
}

// Typographic double quotes: left, right and low-9.
const std::string kLeft = "\xE2\x80\x9C";
// Each typographic mark takes three bytes in UTF-8 and the straight quote one, which the expected
// ranges below have to count.
const std::string kRight = "\xE2\x80\x9D";
const std::string kLow = "\xE2\x80\x9E";

// Trimming depends on where a value ends up. Values of from:, to: and in: lose only spaces and
// tabs at their ends, while free text and has: or is: values lose line breaks too. So from:"ann\n"
// keeps its line break, but has:"attachment\n" is still the flag. In from:a:b the first colon
// turns "from" into the key; the second meets a token that already has one and stays in the value
// "a:b".
TEST(SearchQuery, ReadsEachSearchText) {
    const struct {
        // Shown by the trace when a case fails, since the texts themselves may hold invisible
        // characters.
        const char* name;
        std::string text;
        SearchQuery expected;
    } cases[] = {
        {"empty", "", SearchQuery()},
        {"blank with tabs and line breaks", " \t\n\r\n \xE2\x80\xA8", SearchQuery()},
        {"words, a phrase and a sender", "budget rep \"quarterly review\" from:billing",
         query({word("budget"), word("rep"), phrase("quarterly review")}, {"billing"})},
        {"repeated terms are kept", "tea tea", query({word("tea"), word("tea")})},
        {"key case-insensitive, value case kept", "FROM:Billing", query({}, {"Billing"})},
        {"an equal sender once", "from:billing from:billing", query({}, {"billing"})},
        {"senders differing in case both kept", "from:billing from:Billing", query({}, {"billing", "Billing"})},
        {"canonically equal senders once, first spelling kept", "from:Cafe\xCC\x81 from:Caf\xC3\xA9",
         query({}, {"Cafe\xCC\x81"})},
        {"a key and a space give no filter", "from: billing", query({word("billing")})},
        {"a quoted sender", "from:\"Billing Desk\"", query({}, {"Billing Desk"})},
        {"a quoted sender trimmed of spaces", "to:\"  Ann B \t\"", query({}, {}, {"Ann B"})},
        {"recipients and spaces distinct", "to:ann to:bob to:ann in:Work in:Work",
         query({}, {}, {"ann", "bob"}, false, false, {"Work"})},
        {"typographic quotes", kLeft + "quarterly review" + kRight, query({phrase("quarterly review")})},
        {"low-9 opening, left closing", kLow + "quarterly review" + kLeft, query({phrase("quarterly review")})},
        {"mixed pair", "\"quarterly review" + kRight, query({phrase("quarterly review")})},
        {"text after a closing quote joins the phrase", "\"a b\"c", query({phrase("a bc")})},
        {"a quote inside a word is literal", "ab\"cd\"", query({word("ab\"cd\"")})},
        {"an unterminated quote runs to the end", "\"quarterly review", query({phrase("quarterly review")})},
        {"empty quotes give nothing", "\"\" x \"   \"", query({word("x")})},
        {"quotes around line separators give nothing", "\"\xE2\x80\xA8\xE2\x80\xA9\"", SearchQuery()},
        {"an unknown key is text", "subject:x", query({word("subject:x")})},
        {"a key must be the whole token", "xfrom:y", query({word("xfrom:y")})},
        {"a second colon is literal", "from:a:b", query({}, {"a:b"})},
        {"has: with another value is a term", "has:pdf HAS:PDF", query({word("has:pdf"), word("has:PDF")})},
        {"is: with another value is a term", "is:starred", query({word("is:starred")})},
        {"is:unread in any case", "IS:UNREAD", query({}, {}, {}, false, true)},
        {"has:attachments in any case", "has:Attachments has:attachment", query({}, {}, {}, true, false)},
        {"a quoted key is a phrase", "\"from:billing\"", query({phrase("from:billing")})},
        {"a quoted has: value is still a flag", "has:\"attachment\"", query({}, {}, {}, true, false)},
        {"a quoted other has: value is a plain term", "has:\"big pdf\"", query({word("has:big pdf")})},
        {"an empty has: value gives nothing", "has: is:\"\"", SearchQuery()},
        {"a has: or is: term is trimmed of line breaks", "has:\"pdf\n\" is:\"\r\nstarred\xE2\x80\xA8\"",
         query({word("has:pdf"), word("is:starred")})},
        {"a flag value trimmed of line breaks is still a flag", "has:\"attachment\n\" is:\"unread\r\n\"",
         query({}, {}, {}, true, true)},
        {"a sender keeps its line breaks", "from:\"ann\n\"", query({}, {"ann\n"})},
        {"a phrase keeps inner line breaks but is trimmed", "\" a\nb \"", query({phrase("a\nb")})},
        {"punctuation stays a term", "--", query({word("--")})},
        {"any white space separates", "a\xC2\xA0" "b\xE3\x80\x80" "c", query({word("a"), word("b"), word("c")})},
        {"ill-formed bytes read as replacement characters", "from:a\xFF", query({}, {"a\xEF\xBF\xBD"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Strings compare byte by byte, so the two spellings of the accented sender are unequal
        // here. That is how the case proves that the first one typed was kept.
        EXPECT_EQ(SearchQuery(c.text), c.expected);
    }
}

// The range runs from lower up to but not including upper. A key of nullopt means plain text,
// whereas a key with an empty value is a key typed with nothing directly after it.
Token queryToken(std::size_t lower, std::size_t upper, std::optional<std::string> key, std::string value,
            bool isQuoted = false) {
    return Token{{lower, upper}, std::move(key), std::move(value), isQuoted};
}

// Ranges cover quotes and keys that the value leaves out. In from:"Billing Desk" x the key and
// colon take 5 bytes, the quotes 2 and the name 12, so the first token is 0 to 19 and x is 20 to
// 21. A value can also be longer than its range: the single byte FF becomes the three bytes of
// U+FFFD, while the range still counts one.
TEST(SearchQuery, CutsTokensAtUnquotedWhiteSpace) {
    const struct {
        const char* name;
        std::string text;
        std::vector<Token> tokens;
    } cases[] = {
        {"two keyed tokens", "from:alice to:bob", {queryToken(0, 10, "from", "alice"), queryToken(11, 17, "to", "bob")}},
        {"a key is lowercased", "FROM:alice", {queryToken(0, 10, "from", "alice")}},
        {"a value keeps its case", "From:Alice", {queryToken(0, 10, "from", "Alice")}},
        {"an unknown key is text", "subject:hello", {queryToken(0, 13, std::nullopt, "subject:hello")}},
        {"a second colon is part of the value", "in:a:b", {queryToken(0, 6, "in", "a:b")}},
        {"a quoted value keeps its spaces", "from:\"Billing Desk\" x",
         {queryToken(0, 19, "from", "Billing Desk", true), queryToken(20, 21, std::nullopt, "x")}},
        {"a pending key alone makes a token", "From: billing",
         {queryToken(0, 5, "from", ""), queryToken(6, 13, std::nullopt, "billing")}},
        {"empty quotes make an empty token", "\"\"", {queryToken(0, 2, std::nullopt, "", true)}},
        {"the range starts at the opening quote", "  " + kLeft + "a b" + kRight + " ",
         {queryToken(2, 11, std::nullopt, "a b", true)}},
        {"text after a closing quote joins the token", kLeft + "ab" + kRight + "cd",
         {queryToken(0, 10, std::nullopt, "abcd", true)}},
        {"a quote after text is literal", "ab" + kRight + "cd", {queryToken(0, 7, std::nullopt, "ab" + kRight + "cd")}},
        {"after a quoted section the colon is text", kLeft + "from" + kRight + ":x",
         {queryToken(0, 12, std::nullopt, "from:x", true)}},
        {"an unterminated quote runs to the end", "in:" + kLow + "Team notes",
         {queryToken(0, 16, "in", "Team notes", true)}},
        {"ranges count bytes of the text as given", "caf\xC3\xA9\xE3\x80\x80\xFF:x",
         {queryToken(0, 5, std::nullopt, "caf\xC3\xA9"), queryToken(8, 11, std::nullopt, "\xEF\xBF\xBD:x")}},
        {"blank text has none", " \t ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes to the tokenizer directly, so tokens that the parser would drop, such as empty
        // quotes or a lone key, are visible here.
        EXPECT_EQ(SearchQuery::tokens(c.text), c.tokens);
    }
}

// Runs all sixteen pairs, because the tokenizer remembers only that a quoted section is open, not
// which mark opened it.
TEST(SearchQuery, AnyOfTheFourQuotesOpensAndAnyClosesAPhrase) {
    for (const std::string& open : {std::string("\""), kLeft, kRight, kLow}) {
        for (const std::string& close : {std::string("\""), kLeft, kRight, kLow}) {
            const std::string text = open + "a b" + close + " c";
            SCOPED_TRACE(text);
            // The 3 is the length of "a b" in bytes. Two straight quotes give an end of 5, one
            // straight and one typographic 7, two typographic 9.
            const std::size_t end = open.size() + 3 + close.size();
            // The space sits at end, so the word after it covers end + 1 to end + 2.
            EXPECT_EQ(SearchQuery::tokens(text),
                      (std::vector<Token>{queryToken(0, end, std::nullopt, "a b", true), queryToken(end + 1, end + 2, std::nullopt, "c")}));
            // The space after the closing mark matters: without it c would join the phrase as "a
            // bc".
            EXPECT_EQ(SearchQuery(text), query({phrase("a b"), word("c")}));
        }
    }
}

TEST(SearchQuery, IsEmptyOnlyWithoutAnyCriterion) {
    EXPECT_TRUE(SearchQuery("").isEmpty());
    // The tokenizer still yields a token with the key "from" and an empty value; the parser skips
    // it, so no filter remains.
    EXPECT_TRUE(SearchQuery("  from: ").isEmpty());
    // The texts set each of the six fields on its own, so a field left out of isEmpty would fail
    // here. Punctuation alone counts as a term.
    for (const char* text : {"x", "from:a", "to:a", "in:a", "has:attachment", "is:unread", "--"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(SearchQuery(text).isEmpty());
    }
}

// These queries are built directly rather than parsed, so they can hold text that does not survive
// a second reading. The phrase say "hi" is written as "say "hi"", where the second quote closes
// the section and the last two are literal, so it would read back as the phrase say hi"". The
// sender a"b does survive, since a quote inside a word is literal.
TEST(SearchQuery, WritesItsTextForm) {
    const struct {
        const char* name;
        SearchQuery query;
        std::string text;
    } cases[] = {
        {"empty", SearchQuery(), ""},
        {"every part in order",
         query({word("budget"), phrase("quarterly review")}, {"billing"}, {"ann"}, true, true, {"Work"}),
         "budget \"quarterly review\" from:billing to:ann has:attachment is:unread in:Work"},
        {"values with white space are quoted", query({}, {"Billing Desk"}, {"Ann\tB"}, false, false, {"Big Project"}),
         "from:\"Billing Desk\" to:\"Ann\tB\" in:\"Big Project\""},
        {"nothing is escaped", query({phrase("say \"hi\"")}, {"a\"b"}), "\"say \"hi\"\" from:a\"b"},
        {"a has: term with white space is quoted after its key", query({word("has:big pdf"), word("is:a\nb")}),
         "has:\"big pdf\" is:\"a\nb\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.query.description(), c.text);
    }
}

// The query has to survive, not the typed text. "a b"c comes back as "a bc", has:attachments as
// has:attachment, and filters move behind the terms. A has: value with white space is quoted after
// its key, because quotes around the whole piece would make it a phrase. The sender ending in a
// line break needs its quotes too, or the break would end the token and be lost.
TEST(SearchQuery, TextFormReadsBackAsAnEqualQuery) {
    for (const char* text : {"budget rep \"quarterly review\" from:billing", "from:\"Billing Desk\" to:ann is:unread",
                             "IN:\"Big Project\" has:attachments has:pdf", "\"a b\"c x-ray in:Caf\xC3\xA9",
                             "has:\"big pdf\" is:\"x\n\" from:\"a\n\"", "has:\"pdf\n\"", "is:\"a\u2028b\""}) {
        SCOPED_TRACE(text);
        const SearchQuery parsed(text);
        // Reading the written form once more must give the same terms, flags and lists in the same
        // order.
        EXPECT_EQ(SearchQuery(parsed.description()), parsed);
    }
}

TEST(SearchQuery, EqualQueriesHashAlike) {
    const std::hash<SearchQuery> hash;
    // Extra spaces and the case of a key are gone after parsing, so both texts give the same
    // fields and must hash alike.
    EXPECT_EQ(hash(SearchQuery("a \"b c\" from:x is:unread")), hash(SearchQuery("a  \"b c\"   from:x IS:unread")));
    // Only the phrase flag differs here.
    EXPECT_NE(SearchQuery("\"a\""), SearchQuery("a"));
    // Both queries hold the same single text. The hash mixes in the size of each list before its
    // texts, so the list that holds the text changes the result.
    EXPECT_NE(hash(SearchQuery("from:a")), hash(SearchQuery("to:a")));
}

TEST(SearchQuery, ReadsAPasteOfMegabytesInLinearTime) {
    // Both numbers are even, so the two halves below add up to exactly this length.
    const std::size_t length = bySize<std::size_t>(4'000'000, 10'000);
    // Each colon used to lower-case the whole token before it, to see whether it was a key.
    const SearchQuery colons(std::string(length / 2, 'a') + std::string(length / 2, ':'));
    // The run of letters is far longer than the longest key spelling, so the colons are appended
    // without any lower-casing and everything stays one term. A wrong count stops the test before
    // the element is read.
    ASSERT_EQ(colons.terms.size(), 1u);
    EXPECT_EQ(colons.terms[0].text.size(), length);

    // Each value used to be composed again for every earlier one, to find canonical repeats.
    std::string text;
    // The expected senders, collected while the text is built.
    std::vector<std::string> from;
    // The text grows until it reaches the length in bytes, so the number of rounds follows from
    // the size of the pieces.
    for (std::size_t i = 0; text.size() < length; ++i) {
        from.push_back("a" + std::to_string(i));
        // The sender appears twice per round, the second time with an upper-case key, so half of
        // the from: tokens are repeats to drop.
        text += "from:" + from.back() + " in:s" + std::to_string(i) + " FROM:" + from.back() + " ";
    }
    // Two canonically equivalent spellings, the composed one first, so only that one is expected
    // below.
    text += "from:caf\u00e9 from:cafe\u0301";
    from.emplace_back("caf\u00e9");
    const SearchQuery filters(text);
    EXPECT_EQ(filters.from, from);
    // Each round adds one distinct in: name; the accented sender at the end has none, hence one
    // less.
    EXPECT_EQ(filters.spaces.size(), from.size() - 1);
}

}  // namespace
}  // namespace velmo
