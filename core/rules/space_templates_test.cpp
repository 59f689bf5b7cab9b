/*
 * Runs the domain helpers, the proposal builders and the rule collection of a proposal on small
 * literal profiles, and checks ids, order, volumes and rules against exact values. The row helpers
 * build senders and correspondents, and optionIDs reduces a proposal to its ranked ids. Most tests
 * assert that list or its size first, because an ASSERT stops the test before a wrong count could
 * lead to indexing past the end of the options. The last tests then check how chosen options
 * become rules of a space and how the general entry point passes each template its inputs and
 * limit.
 */
#include "core/rules/space_templates.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/rules/mail_domains.hpp"
#include "core/store/space_definition.hpp"

namespace velmo {
namespace {

using enum SpaceRuleKind;
using TemplateRules = std::vector<SpaceRule::Content>;
using TemplateSenderRow = MailboxProfile::Sender;
using TemplateCorrespondentRow = MailboxProfile::Correspondent;

// With the default of no list mail, a sender can count as automated only through the look of its
// address, so a test that wants the list-mail share must pass it.
TemplateSenderRow templateSender(std::string address, std::int64_t messages, std::int64_t listMail = 0) {
    return TemplateSenderRow{.address = std::move(address), .name = std::nullopt, .messageCount = messages, .listMailCount = listMail};
}

// The raw number becomes a Timestamp; the ranking tests depend on which value is greater, not on
// the moment it stands for.
TemplateCorrespondentRow templateCorrespondent(std::string address, std::int64_t sent, std::int64_t lastSent,
                                    std::optional<std::string> name = std::nullopt) {
    return TemplateCorrespondentRow{.address = std::move(address), .name = std::move(name), .sentCount = sent,
                         .lastSent = Timestamp{lastSent}};
}

// Keeps the proposal's order, so one comparison covers which options exist, how they rank and
// where the list is cut.
std::vector<std::string> optionIDs(const SpaceTemplateProposal& proposal) {
    std::vector<std::string> ids;
    for (const auto& option : proposal.options) ids.push_back(option.id);
    return ids;
}

// Covers the two steps the builders depend on: taking the domain from an address, then reducing a
// domain to its organisation. An address without a usable domain gives nullopt, not an empty
// string.
TEST(MailDomains, ReadsDomainsAndOrganisations) {
    const struct {
        const char* name;
        std::string_view address;
        std::optional<std::string> domain;
    } domains[] = {
        {"trimmed and lowered", "  Ann@Corp.Example \n", "corp.example"},
        {"later at signs stay", "a@b@corp.example", "b@corp.example"},
        {"no at sign", "corp.example", std::nullopt},
        {"empty domain", "ann@", std::nullopt},
        {"domain without a dot", "ann@localhost", std::nullopt},
    };
    // The trace puts the row's name in the failure message, as these rows share one assertion.
    for (const auto& c : domains) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MailDomains::domain(c.address), c.domain);
    }

    // An organisation is the last two labels, or the last three when the last two form a listed
    // suffix. "news..shop.co.jp." loses its empty labels, leaving news, shop, co, jp; co.jp is
    // listed, so shop.co.jp remains. co.de is not listed, so "a.shop.co.de" ends as co.de.
    const struct {
        const char* name;
        std::string_view domain;
        std::string organization;
    } organizations[] = {
        {"two labels stand alone", "Corp.Example", "corp.example"},
        {"ordinary top-level domain keeps two", "a.b.corp.com", "corp.com"},
        {"two-level suffix keeps three", "mail.shop.co.uk", "shop.co.uk"},
        {"the suffix alone", "co.uk", "co.uk"},
        {"com under a country", "news.bank.com.br", "bank.com.br"},
        {"empty labels dropped", "news..shop.co.jp.", "shop.co.jp"},
        {"a country suffix not in the list", "a.shop.co.de", "co.de"},
    };
    for (const auto& c : organizations) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MailDomains::organization(c.domain), c.organization);
    }

    // Case is ignored in the lookup of consumer mail domains.
    EXPECT_TRUE(MailDomains::isPublic("GMAIL.com"));
    EXPECT_TRUE(MailDomains::isPublic("web.de"));
    EXPECT_FALSE(MailDomains::isPublic("eu.gmail.com"));  // exact entries only
    EXPECT_FALSE(MailDomains::isPublic("corp.example"));
}

TEST(SpaceTemplates, MyTeamOffersEachCompanyDomainOfTheAccounts) {
    // The row at notcorp.example ends in the same letters as corp.example but is no subdomain of
    // it, so matching needs the dot before the domain. "nobody" has no domain at all and must add
    // nothing.
    const std::vector<TemplateSenderRow> senders = {
        templateSender("kim@corp.example", 5),    templateSender("Lee@Corp.Example", 2),
        templateSender("ops@eu.corp.example", 4), templateSender("ann@corp.example", 9),  // the user's own
        templateSender("pat@notcorp.example", 7), templateSender("nobody", 3),
        templateSender("pat@gmail.com", 8),
    };
    // Four accounts give two options. The gmail.com account is on a consumer domain, the second
    // and third both reduce to corp.example and share one option, and eu.corp.example stays
    // separate instead of folding into its parent.
    const auto proposal =
        SpaceTemplates::myTeam({"me@gmail.com", "ann@corp.example", " Bob@CORP.example", "x@eu.corp.example"}, senders);
    ASSERT_EQ(optionIDs(proposal), (std::vector<std::string>{"corp.example", "eu.corp.example"}));
    const auto& company = proposal.options[0];
    EXPECT_EQ(company.title, "corp.example");
    EXPECT_EQ(company.detail, std::nullopt);
    EXPECT_EQ(company.rules, (TemplateRules{{domain, "corp.example"}}));
    EXPECT_EQ(company.volume, 5 + 2 + 4);  // the subdomain counts, the own address and look-alikes do not
    EXPECT_TRUE(company.isPreselected);
    // A subdomain account counts senders at and below it, not at its parent.
    EXPECT_EQ(proposal.options[1].volume, 4);

    // No sender row is at quiet.example, so the option rests on the account alone, with volume 0,
    // and is still preselected.
    const auto quiet = SpaceTemplates::myTeam({"ann@quiet.example"}, senders);
    ASSERT_EQ(quiet.options.size(), 1u);
    EXPECT_EQ(quiet.options[0].volume, 0);
    EXPECT_TRUE(quiet.options[0].isPreselected);
    // Accounts that are all on consumer domains leave no company to offer, which gives an empty
    // list and not an error.
    EXPECT_TRUE(SpaceTemplates::myTeam({"me@gmail.com", "me@web.de"}, senders).options.empty());
}

// Checks merging first, then ranking and the cut, since the counts that decide the rank exist only
// after rows for the same address are added up.
TEST(SpaceTemplates, VIPsMergeRankAndCutCorrespondents) {
    // Three spellings of one address merge to 2 + 3 + 1 = 6 sent, last sent at 300. The
    // machine-sent row with 50, the row without an at sign with 40 and the account's own with 30
    // would all rank above it if they were not dropped.
    std::vector<TemplateCorrespondentRow> correspondents = {
        templateCorrespondent("Pat@Example.org ", 2, 100),
        templateCorrespondent("pat@example.org", 3, 300, "Pat Lee"),
        templateCorrespondent("\tPAT@example.org", 1, 200, "Someone else"),
        templateCorrespondent("noreply@shop.example", 50, 100),
        templateCorrespondent("no address", 40, 100),
        templateCorrespondent("ann@corp.example", 30, 100),  // the user's own
        templateCorrespondent("kim@example.org", 6, 100, "  "),
    };
    const auto proposal = SpaceTemplates::vips({"ann@corp.example"}, correspondents, 10);
    ASSERT_EQ(optionIDs(proposal), (std::vector<std::string>{"pat@example.org", "kim@example.org"}));
    const auto& pat = proposal.options[0];
    // Two of the merged rows carry a name. "Pat Lee" wins over "Someone else"; its row comes
    // earlier in the input and also has the later date and the higher count.
    EXPECT_EQ(pat.title, "Pat Lee");
    // The detail shows the merged address, trimmed and lowered, because the title is taken by the
    // name.
    EXPECT_EQ(pat.detail, "pat@example.org");
    EXPECT_EQ(pat.volume, 6);
    EXPECT_EQ(pat.rules, (TemplateRules{{sender, "pat@example.org"}}));
    // People are offered but not chosen in advance, unlike company domains.
    EXPECT_FALSE(pat.isPreselected);
    // Equal counts: the later last-sent time wins, so the merged entry (300) ranks first; a blank
    // name gives the address as title and no detail.
    EXPECT_EQ(proposal.options[1].title, "kim@example.org");
    EXPECT_EQ(proposal.options[1].detail, std::nullopt);

    // All twelve have the same count, so date and address alone decide the order.
    std::vector<TemplateCorrespondentRow> twelve;
    for (int i = 0; i < 12; ++i) {
        // The loop runs from p11 down to p0, so input order cannot pass for sorted order. p11 to
        // p6 get the later date 500, p5 to p0 get 100.
        twelve.push_back(templateCorrespondent("p" + std::to_string(11 - i) + "@example.org", 4, i < 6 ? 500 : 100));
    }
    const auto cut = SpaceTemplates::vips({}, twelve, 10);
    ASSERT_EQ(cut.options.size(), 10u);
    // Addresses compare as text, so p10 and p11 come before p6. The order is p10, p11, p6, p7, p8,
    // p9, then p0, p1, p2, p3; the limit of 10 drops p4 and p5.
    EXPECT_EQ(cut.options.front().id, "p10@example.org");  // newest first, then by address
    EXPECT_EQ(cut.options[5].id, "p9@example.org");
    EXPECT_EQ(cut.options[6].id, "p0@example.org");
    EXPECT_EQ(cut.options.back().id, "p3@example.org");
    EXPECT_TRUE(SpaceTemplates::vips({}, twelve, -1).options.empty());
}

TEST(SpaceTemplates, FromToolsGroupsAutomatedSendersByOrganisation) {
    const std::vector<TemplateSenderRow> senders = {
        templateSender("news@mail.shop.co.uk", 4, 2),      // half list mail: automated
        templateSender("billing@pay.shop.co.uk", 3, 3),
        templateSender("Ada@Shop.co.uk", 5, 0),            // a person at the same organisation
        templateSender("team@a.b.tool.example", 6, 6),     // four labels: groups under tool.example
        templateSender("kim@person.example", 4, 1),        // one in four: not automated
        templateSender("noreply@alerts.example", 1, 0),    // machine-sent address
        templateSender("digest@googlemail.com", 9, 9),     // public mail domain
        templateSender("news@gmx.net", 9, 9),
        templateSender("ann@corp.example", 9, 9),          // the user's own
        templateSender("zero@empty.example", 0, 0),
        templateSender("a@one.example", 2, 2),
        templateSender("b@one.example", 2, 2),
        templateSender("c@one.example", 2, 2),
    };
    // The ranking uses automated mail alone: shop.co.uk has 4 + 3 = 7, one.example 2 + 2 + 2 = 6,
    // tool.example 6 and alerts.example 1. The 5 personal messages at shop.co.uk stay out of its
    // volume.
    const auto proposal = SpaceTemplates::fromTools({"ann@corp.example"}, senders, 20);
    ASSERT_EQ(optionIDs(proposal),
              (std::vector<std::string>{"shop.co.uk", "one.example", "tool.example", "alerts.example"}));
    const auto& shop = proposal.options[0];
    EXPECT_EQ(shop.title, "shop.co.uk");
    EXPECT_EQ(shop.detail, "2 senders");
    EXPECT_EQ(shop.volume, 7);
    // The organisation also writes in person: only its automated addresses, sorted.
    EXPECT_EQ(shop.rules, (TemplateRules{{sender, "billing@pay.shop.co.uk"}, {sender, "news@mail.shop.co.uk"}}));
    EXPECT_FALSE(shop.isPreselected);

    // Ties on volume (6) go by organisation domain.
    EXPECT_EQ(proposal.options[1].detail, "3 senders");
    // With no personal mail at the organisation, one domain rule replaces the three address rules.
    EXPECT_EQ(proposal.options[1].rules, (TemplateRules{{domain, "one.example"}}));
    // A lone automated sender is shown by its address instead of a count, while the rule still
    // covers the whole organisation.
    EXPECT_EQ(proposal.options[2].detail, "team@a.b.tool.example");
    EXPECT_EQ(proposal.options[2].rules, (TemplateRules{{domain, "tool.example"}}));
    EXPECT_EQ(proposal.options[3].volume, 1);

    // The limit applies after ranking, so the two options kept are the first two of the full list
    // above.
    EXPECT_EQ(optionIDs(SpaceTemplates::fromTools({"ann@corp.example"}, senders, 2)),
              (std::vector<std::string>{"shop.co.uk", "one.example"}));
    EXPECT_TRUE(SpaceTemplates::fromTools({}, senders, -3).options.empty());
}

TEST(SpaceTemplates, ProposalRulesFollowTheChoice) {
    const SpaceTemplateProposal proposal{
        .spaceTemplate = SpaceTemplate::myTeam,
        .options = {
            {.id = "a", .title = "A", .detail = std::nullopt, .rules = {{domain, "a.example"}, {sender, "x@b.example"}},
             .volume = 1, .isPreselected = true},
            {.id = "b", .title = "B", .detail = std::nullopt, .rules = {{domain, "b.example"}}, .volume = 1,
             .isPreselected = false},
            {.id = "c", .title = "C", .detail = std::nullopt, .rules = {{sender, "x@b.example"}, {domain, "c.example"}},
             .volume = 1, .isPreselected = true},
        }};
    // nullopt means the user made no choice, so the preselected options count. The shared sender
    // rule is kept once, at its first position, before c's domain rule.
    EXPECT_EQ(proposal.rules(std::nullopt),
              (TemplateRules{{domain, "a.example"}, {sender, "x@b.example"}, {domain, "c.example"}}));
    // An empty set is a choice of nothing and must not fall back to the preselected options.
    EXPECT_TRUE(proposal.rules(std::set<std::string>{}).empty());
    // "zz" matches no option and is ignored.
    EXPECT_EQ(proposal.rules(std::set<std::string>{"b", "zz"}), (TemplateRules{{domain, "b.example"}}));

    const SpaceTemplateProposal typed{
        .spaceTemplate = SpaceTemplate::vips,
        .options = {{.id = "p", .title = "P", .detail = std::nullopt, .rules = {{sender, " Pat@Example.org "}},
                     .volume = 1, .isPreselected = false}}};
    // The definition keeps the space unchanged and stamps its id, "s1", on the rules.
    const MailSpace space{.id = "s1", .name = "VIPs", .icon = "star", .sortOrder = 2};
    const SpaceDefinition definition = typed.definition(space, std::set<std::string>{"p"});
    EXPECT_EQ(definition.space, space);
    ASSERT_EQ(definition.rules.size(), 1u);
    // The padded, mixed-case address of the option ends up equal to a rule built from the trimmed,
    // lowered one.
    EXPECT_EQ(definition.rules[0], SpaceRule("s1", sender, "pat@example.org"));
}

// Uses 25 usable rows for each list, more than either limit, so the option count shows which limit
// was applied.
TEST(SpaceTemplates, ProposalPicksEachTemplatesInputsAndLimit) {
    MailboxProfile profile{.accountAddresses = {"ann@corp.example"}, .correspondents = {}, .senders = {}};
    for (int i = 0; i < 25; ++i) {
        const std::string n = std::to_string(i);
        // The loop index serves as the last-sent time, which keeps the correspondents distinct in
        // rank.
        profile.correspondents.push_back(templateCorrespondent("p" + n + "@example.org", 1, i));
        profile.senders.push_back(templateSender("news@org" + n + ".example", 2, 2));
    }
    EXPECT_EQ(SpaceTemplates::proposal(SpaceTemplate::myTeam, profile),
              SpaceTemplates::myTeam(profile.accountAddresses, profile.senders));
    const auto vips = SpaceTemplates::proposal(SpaceTemplate::vips, profile);
    EXPECT_EQ(vips.spaceTemplate, SpaceTemplate::vips);
    EXPECT_EQ(vips.options.size(), 10u);
    EXPECT_EQ(SpaceTemplates::proposal(SpaceTemplate::fromTools, profile).options.size(), 20u);

    // The raw names must survive a round trip exactly. Parsing is case-sensitive, so "VIPs" gives
    // nullopt although "vips" is known.
    EXPECT_EQ(rawValue(SpaceTemplate::fromTools), "fromTools");
    EXPECT_EQ(fromRaw<SpaceTemplate>("vips"), SpaceTemplate::vips);
    EXPECT_EQ(fromRaw<SpaceTemplate>("VIPs"), std::nullopt);
    EXPECT_EQ(title(SpaceTemplate::myTeam), "My team");
}

}  // namespace
}  // namespace velmo
