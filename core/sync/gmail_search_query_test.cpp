/*
 * Pins the exact text sent to Gmail for single values, for searches built field by field and for
 * one parsed from typed text. The first two tests walk tables of named cases, and the last joins
 * the parser and the renderer in one check.
 */
#include "core/sync/gmail_search_query.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/queries/search_query.hpp"

namespace velmo {
namespace {

using GmailSearchQueryTerm = SearchQuery::Term;

TEST(GmailSearchQuery, CleansOnePhrase) {
    // In the case for other white space, the literal is split after \xA0 because a hex escape
    // would otherwise take the following b as one more digit.
    const struct {
        const char* name;
        std::string text;
        std::string phrase;
    } cases[] = {
        {"one word", "hello", "hello"},
        {"several words are quoted", "big deal", "\"big deal\""},
        {"brackets become spaces", "Sales (EU)", "\"Sales EU\""},
        {"braces and quotes become spaces", "{a}\"b\"", "\"a b\""},
        {"tabs, line breaks and repeated spaces collapse", "  a\t\tb \n c  ", "\"a b c\""},
        {"other white space separates too", "a\xC2\xA0" "b", "\"a b\""},
        {"only brackets and quotes", "(\"{}\")", ""},
        {"empty", "", ""},
        {"other operators pass through", "-spam OR label:x", "\"-spam OR label:x\""},
    };
    // The trace adds the case name to a failure message, and EXPECT_EQ lets the remaining cases
    // run after one fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gmailSearchPhrase(c.text), c.phrase);
    }
}

TEST(GmailSearchQuery, RendersEachSearch) {
    // The six constructor arguments are terms, from, to, hasAttachment, isUnread and the spaces. A
    // term's flag marks it as a phrase, which matters only for a single word, since several words
    // are quoted either way.
    const struct {
        const char* name;
        SearchQuery query;
        std::string q;
    } cases[] = {
        {"nothing", SearchQuery(), ""},
        {"spaces alone are never sent", SearchQuery({}, {}, {}, false, false, {"Work"}), ""},
        {"terms and values empty after cleaning", SearchQuery({{"()", false}}, {"\"\""}, {" "}, false, false, {}), ""},
        {"a word", SearchQuery({{"hello", false}}, {}, {}, false, false, {}), "hello"},
        {"a one-word phrase is quoted", SearchQuery({{"hello", true}}, {}, {}, false, false, {}), "\"hello\""},
        {"several words are quoted once", SearchQuery({{"big deal", false}, {"big deal", true}}, {}, {}, false, false, {}),
         "\"big deal\" \"big deal\""},
        {"a sender with brackets", SearchQuery({}, {"Sales (EU)"}, {}, false, false, {}), "from:\"Sales EU\""},
        {"flags alone, in order", SearchQuery({}, {}, {}, true, true, {}), "has:attachment is:unread"},
        {"only is:unread", SearchQuery({}, {}, {}, false, true, {}), "is:unread"},
        {"every part in order",
         SearchQuery({{"budget", false}, {"quarterly review", true}}, {"billing@example.com", "Ann B"}, {"bob\tc"}, true,
                     true, {"Work"}),
         "budget \"quarterly review\" from:billing@example.com from:\"Ann B\" to:\"bob c\" has:attachment is:unread"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gmailSearchQuery(c.query), c.q);
    }
}

TEST(GmailSearchQuery, RendersAParsedSearchText) {
    // The typed order differs from the expected order on purpose: terms come first, then from:,
    // then the flags. It also shows has:attachments rendered as has:attachment, and in:Work
    // leaving no trace in the result.
    EXPECT_EQ(gmailSearchQuery(SearchQuery("is:unread from:\"Sales (EU)\" \"quarterly review\" has:attachments x-ray in:Work")),
              "\"quarterly review\" x-ray from:\"Sales EU\" has:attachment is:unread");
}

}  // namespace
}  // namespace velmo
