/*
 * Exercises both directions between a typed line and a rule. One table sends lines through
 * fromLine and compares the whole optional, so a wrong kind, a wrong value and a rule where none
 * belongs all fail. The other writes a rule with text and reads that line back, which ties the two
 * methods to one wording.
 */
#include "ui/mailbox/space_rule_summary.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace velmo {
namespace {

// The rows that expect none leave fromLine at different points: "label" alone has no space,
// at-sign or dot; "example.com example.org" fails the keyword lookup before its dots count;
// "domain @." parses and is dropped only once normalised.
TEST(SpaceRuleSummary, ReadsTypedLines) {
    using K = SpaceRuleSummary::Kind;
    // "@example.com" is a sender because the at-sign is looked for before the dot, and a sender's
    // value keeps the sign that a domain's loses.
    const struct {
        const char* name;
        std::string_view line;
        std::optional<SpaceRuleSummary> expected;
    } cases[] = {
        {"empty", "", std::nullopt},
        {"white space and line breaks only", " \t\n\r\n ", std::nullopt},
        {"account keyword", "account Ann@Example.com", SpaceRuleSummary{K::account, "ann@example.com"}},
        {"from is a sender", "from Bob@Example.com", SpaceRuleSummary{K::sender, "bob@example.com"}},
        {"sender keyword", "sender bob@example.com", SpaceRuleSummary{K::sender, "bob@example.com"}},
        {"keyword in capitals", "FROM bob@example.com", SpaceRuleSummary{K::sender, "bob@example.com"}},
        {"domain keyword drops a leading at-sign", "Domain @Example.COM", SpaceRuleSummary{K::domain, "example.com"}},
        {"label keeps case and inner spaces", "label  Clients/Big Co ", SpaceRuleSummary{K::label, "Clients/Big Co"}},
        {"several spaces after the keyword", "sender    \tann@example.com",
         SpaceRuleSummary{K::sender, "ann@example.com"}},
        {"surrounding line breaks", "\n  domain example.org\n", SpaceRuleSummary{K::domain, "example.org"}},
        {"bare address", "  Ann@Example.COM ", SpaceRuleSummary{K::sender, "ann@example.com"}},
        {"bare dotted name", "Example.org", SpaceRuleSummary{K::domain, "example.org"}},
        {"bare at-sign word with a dot is a sender", "@example.com", SpaceRuleSummary{K::sender, "@example.com"}},
        {"bare word", "newsletters", std::nullopt},
        {"unknown keyword", "to ann@example.com", std::nullopt},
        {"two bare words", "example.com example.org", std::nullopt},
        {"keyword alone", "label", std::nullopt},
        {"value that normalises to nothing", "domain @.", std::nullopt},
        {"bare dot", ".", std::nullopt},
        {"a line feed inside a label", "label a\nb", std::nullopt},
        {"a carriage return inside a bare address", "ann\r@example.com", std::nullopt},
        {"a keyword and a value on two lines", "from\nbo@example.com", std::nullopt},
        {"a line separator inside a domain", "domain a\xE2\x80\xA8.example", std::nullopt},
    };
    for (const auto& c : cases) {
        // A failed EXPECT lets the loop go on, so this trace tells which row failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpaceRuleSummary::fromLine(c.line), c.expected);
    }
}

TEST(SpaceRuleSummary, WritesEachKindAsALineThatReadsBack) {
    using K = SpaceRuleSummary::Kind;
    const struct {
        SpaceRuleSummary rule;
        std::string_view text;
    } cases[] = {
        {{K::account, "ann@example.com"}, "account ann@example.com"},
        {{K::sender, "bo@example.com"}, "from bo@example.com"},
        {{K::domain, "example.org"}, "domain example.org"},
        {{K::label, "receipts"}, "label receipts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.rule.text(), c.text);
        EXPECT_EQ(SpaceRuleSummary::fromLine(c.rule.text()), c.rule);
    }
}

}  // namespace
}  // namespace velmo
