#include "core/store/space_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/space_definition.hpp"

namespace velmo {
namespace {

using enum SpaceRuleKind;
using SpaceRulesIDs = std::set<std::string>;

SpaceThreadFacts facts(std::vector<std::string> participants, std::set<std::string> labelNames = {},
                       std::string accountEmail = "Me@Example.com") {
    return SpaceThreadFacts{.accountEmail = std::move(accountEmail),
                            .participants = std::move(participants),
                            .labelNames = std::move(labelNames)};
}

TEST(SpaceRules, NormalisesEachKindsValue) {
    const struct {
        const char* name;
        SpaceRuleKind kind;
        std::string typed, stored;
    } cases[] = {
        {"sender trimmed and lowered", sender, " \tAnn@Example.COM\n", "ann@example.com"},
        {"account lowered", account, "Me@Example.com", "me@example.com"},
        {"non-ASCII capital lowered", sender, "\xC3\x84rger@X.de", "\xC3\xA4rger@x.de"},
        {"non-ASCII domain lowered", domain, "@\xC3\x84RZTE.Example", "\xC3\xA4rzte.example"},
        {"domain loses leading @ and dots", domain, "  @.@Example.COM ", "example.com"},
        {"domain loses a blank behind its @", domain, "@ Example.com", "example.com"},
        {"domain of only marks is empty", domain, "@..@", ""},
        {"inner dots stay", domain, "mail.example.com.", "mail.example.com."},
        {"label keeps its capitals", label, "  Travel/Flights \u2028", "Travel/Flights"},
        {"line and paragraph separators trimmed", sender, "\u2029a@b.c\u0085", "a@b.c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpaceRules::normalizedValue(c.typed, c.kind), c.stored);
        EXPECT_EQ(SpaceRules::normalizedValue(c.stored, c.kind), c.stored);
        EXPECT_EQ(SpaceRule("s", c.kind, c.typed).value, c.stored);
    }
}

TEST(SpaceRules, MatchesOneRuleAgainstAThread) {
    const SpaceThreadFacts thread = facts({"Boss@Corp.Example.com", "me@example.com", "news@mail.shop.example",
                                           "ZO\xC3\x84@Umlaut.example", "no-at-sign", "x@notcorp.example.com"},
                                          {"Travel", "Spaces/Trips"});
    const struct {
        const char* name;
        SpaceRuleKind kind;
        std::string value;
        bool matches;
    } cases[] = {
        {"sender in other case", sender, "boss@corp.example.com", true},
        {"sender absent", sender, "boss@example.com", false},
        {"the account itself is no sender", sender, "me@example.com", false},
        {"domain itself", domain, "corp.example.com", true},
        {"subdomain", domain, "shop.example", true},
        {"parent of a subdomain", domain, "example.com", true},
        {"look-alike suffix without a dot", domain, "orp.example.com", false},
        {"look-alike suffix of another domain", domain, "tcorp.example.com", false},
        {"empty domain", domain, "", false},
        // Ä and ä fold together, here as in the SQL engine.
        {"non-ASCII capital folded (sender)", sender, "zo\xC3\xA4@umlaut.example", true},
        {"non-ASCII capital in the rule (sender)", sender, "ZO\xC3\x84@umlaut.example", true},
        {"non-ASCII capital folded (domain)", domain, "UMLAUT.example", true},
        {"another letter is no match", sender, "zo\xC3\xAB@umlaut.example", false},
        {"account in any stored case", account, "me@example.com", true},
        {"other account", account, "you@example.com", false},
        {"label exactly", label, "Travel", true},
        {"label in other case", label, "travel", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpaceRules::matches(SpaceRule("s", c.kind, c.value), thread), c.matches);
    }
}

TEST(SpaceRules, SenderAndDomainRulesNeverMatchTheAccountsOwnAddress) {
    const SpaceThreadFacts alone = facts({"ME@example.com", "me@EXAMPLE.com"});
    EXPECT_EQ(SpaceRules::otherParticipants(alone), std::vector<std::string>{});
    EXPECT_FALSE(SpaceRules::matches(SpaceRule("s", sender, "me@example.com"), alone));
    EXPECT_FALSE(SpaceRules::matches(SpaceRule("s", domain, "example.com"), alone));

    const SpaceThreadFacts withOthers = facts({"Ann@A.example", "me@example.com", "ann@a.example"});
    EXPECT_EQ(SpaceRules::otherParticipants(withOthers), (std::vector<std::string>{"ann@a.example", "ann@a.example"}));
}

TEST(SpaceRules, GathersTheSpacesOfAThread) {
    const std::vector<SpaceDefinition> definitions{
        SpaceDefinition(MailSpace{.id = "work", .name = "Work", .icon = "", .sortOrder = 0},
                        std::vector<SpaceRule::Content>{{.kind = domain, .value = "corp.example"}}),
        SpaceDefinition(MailSpace{.id = "trips", .name = "Trips", .icon = "", .sortOrder = 1},
                        std::vector<SpaceRule::Content>{}),
        SpaceDefinition(MailSpace{.id = "empty", .name = "Empty", .icon = "", .sortOrder = 2},
                        std::vector<SpaceRule::Content>{}),
        SpaceDefinition(MailSpace{.id = "news", .name = "News", .icon = "", .sortOrder = 3},
                        std::vector<SpaceRule::Content>{{.kind = label, .value = "Letters"},
                                                        {.kind = sender, .value = "ann@corp.example"}}),
    };
    const SpaceThreadFacts thread = facts({"ann@corp.example"}, {"Spaces/Trips", "Spaces/empty"});
    EXPECT_EQ(SpaceRules::spaceIDs(thread, definitions, {}), (SpaceRulesIDs{"work", "trips", "news"}));
    EXPECT_EQ(SpaceRules::spaceIDs(thread, definitions, {"work", "trips"}), SpaceRulesIDs{"news"});
    EXPECT_EQ(SpaceRules::spaceIDs(facts({}), definitions, {}), SpaceRulesIDs{});
    EXPECT_EQ(SpaceRules::labelName("Trips"), "Spaces/Trips");
}

TEST(SpaceRules, DefinitionsOwnTheirRulesInNormalForm) {
    const SpaceDefinition definition(MailSpace{.id = "news", .name = "News", .icon = "", .sortOrder = 0},
                                     std::vector<SpaceRule>{SpaceRule("elsewhere", domain, "x.example"),
                                                            SpaceRule("elsewhere", domain, "x.example")});
    ASSERT_EQ(definition.rules.size(), 2u);  // duplicates kept; saving drops them
    EXPECT_EQ(definition.rules[0].spaceID, "news");
    EXPECT_EQ(definition.rules[1], SpaceRule("news", domain, "@X.Example"));
    EXPECT_EQ(std::hash<SpaceRule::Content>{}(definition.rules[0].content()),
              std::hash<SpaceRule::Content>{}(SpaceRule::Content{.kind = domain, .value = "x.example"}));
}

}  // namespace
}  // namespace velmo
