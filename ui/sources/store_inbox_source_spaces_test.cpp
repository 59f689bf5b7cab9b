/*
 * Checks how spaces are saved, renamed and given rules through the inbox source, and how spaces
 * and mail labels are matched to each other. Each test calls the source or a resolver over the
 * fixture's store and blocks until the coroutine has ended on the shared worker pool. Much of what
 * was stored is then read straight from the database, so the checks do not rest on the source's
 * own answers alone. Tests that need a failing read drop a table near their end, because the reads
 * after that point must cope without it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/space_definition.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/async/async_runtime.hpp"
#include "ui/sources/store_inbox_source.hpp"
#include "ui/sources/store_space_resolver.hpp"

namespace velmo {
namespace {

template <class T>
T spaceEditRun(asio::awaitable<T> work) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}
// For work without a value. Being no template, this overload is preferred to the one above.
void spaceEditRun(asio::awaitable<void> work) { blockOn(AsyncRuntime::shared().workers(), std::move(work)); }

class StoreSpaceEditingTest : public StoreFixture {
protected:
    // The domain of this address matters: the template test expects acme.io as its one option.
    void SetUp() override { addAccount("a1", "ann@acme.io"); }

    std::shared_ptr<StoreInboxSource> spaceSource(std::optional<SystemLabels> profileLabels = std::nullopt) {
        StoreInboxSource::Options options;
        options.profileLabels = std::move(profileLabels);
        return StoreInboxSource::make(store, std::move(options));
    }
    // The label belongs to a1 whatever the test, which is why the resolver finds none for a2.
    void addSpaceLabel(const std::string& id, const std::string& name) {
        write([&](Connection& db) {
            MailRecords::insert(db, MailLabel{.accountID = "a1", .id = id, .name = name, .type = LabelType::user});
        });
    }
    std::vector<MailSpace> storedSpaces() {
        return read([](Connection& db) { return MailSpace::fetchOrdered(db); });
    }
    // The stored rules of the space as "<kind> <value>" lines.
    std::vector<std::string> storedRules(const std::string& spaceID) {
        // The lines keep the order in which the rules are fetched, and the expected lists rely on
        // it. An unknown space gives an empty list, just like a space without rules.
        return read([&spaceID](Connection& db) {
            std::vector<std::string> lines;
            for (const auto& definition : SpaceDefinition::fetchAll(db)) {
                if (definition.space.id != spaceID) continue;
                for (const auto& rule : definition.rules) {
                    lines.push_back(std::string(rawValue(rule.kind)) + " " + rule.value);
                }
            }
            return lines;
        });
    }
    std::optional<std::string> storedColor(const std::string& spaceID) {
        return read([&spaceID](Connection& db) {
            return db.fetchText("SELECT icon_color FROM space WHERE id = :id", {{":id", spaceID}});
        });
    }
    // Icon and tint keep the defaults of the edit; a space saved that way is stored with the icon
    // "label".
    static SpaceEdit spaceEdit(std::string id, std::string name, std::vector<SpaceRuleSummary> rules = {}) {
        return SpaceEdit{.id = std::move(id), .name = std::move(name), .rules = std::move(rules)};
    }
};

// A name of nothing but white space is refused with false and writes no row. Saving s1 a second
// time updates it in place: it keeps sort order 0 although s2 came in between, and the later icon
// and tint win.
TEST_F(StoreSpaceEditingTest, SavesNamedSpacesInCreationOrder) {
    const auto source = spaceSource();
    EXPECT_FALSE(spaceEditRun(source->saveSpace(spaceEdit("blank", " \n\t "))));
    EXPECT_TRUE(storedSpaces().empty());

    SpaceEdit work = spaceEdit("s1", "  Work\n", {{SpaceRuleKind::sender, " Boss@Acme.IO "},
                                                  {SpaceRuleKind::domain, "@Clients.com"}});
    work.icon = Icon::inbox;
    work.tint = SpaceTint::sage;
    EXPECT_TRUE(spaceEditRun(source->saveSpace(work)));
    EXPECT_TRUE(spaceEditRun(source->saveSpace(spaceEdit("s2", "Home"))));
    work.icon = Icon::mail;
    work.tint = SpaceTint::rose;
    EXPECT_TRUE(spaceEditRun(source->saveSpace(work)));

    EXPECT_EQ(storedSpaces(), (std::vector<MailSpace>{{.id = "s1", .name = "Work", .icon = "mail", .sortOrder = 0},
                                                      {.id = "s2", .name = "Home", .icon = "label", .sortOrder = 1}}));
    EXPECT_EQ(storedRules("s1"), (std::vector<std::string>{"domain clients.com", "sender boss@acme.io"}));
    EXPECT_EQ(storedColor("s1"), "rose");
}

TEST_F(StoreSpaceEditingTest, RenamingKeepsTheOldLabelAsARule) {
    // The name is both the title of the case and the first name of its space, so the old label is
    // "Spaces/" plus that name. In the second case the edit's padded label value counts as the
    // same label, and one rule is stored instead of two. In the last case the trimmed name equals
    // the old one, so nothing was renamed and no rule is added.
    const struct {
        const char* name;
        bool oldLabelExists;
        std::string newName;
        std::vector<SpaceRuleSummary> rules;
        std::vector<std::string> expected;
    } cases[] = {
        {"old label exists", true, "Renamed", {{SpaceRuleKind::sender, "a@b.com"}},
         {"label Spaces/old label exists", "sender a@b.com"}},
        {"edit already holds it", true, "Renamed", {{SpaceRuleKind::label, " Spaces/edit already holds it "}},
         {"label Spaces/edit already holds it"}},
        {"no such label", false, "Renamed", {}, {}},
        {"same name after trimming", true, " same name after trimming\n", {}, {}},
    };
    const auto source = spaceSource();
    int next = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The spaces of earlier cases stay in the store; an id for each case keeps their rules
        // apart.
        const std::string id = "c" + std::to_string(next++);
        if (c.oldLabelExists) addSpaceLabel("Label_" + id, std::string("Spaces/") + c.name);
        ASSERT_TRUE(spaceEditRun(source->saveSpace(spaceEdit(id, c.name))));
        ASSERT_TRUE(spaceEditRun(source->saveSpace(spaceEdit(id, c.newName, c.rules))));
        EXPECT_EQ(storedRules(id), c.expected);
    }
}

TEST_F(StoreSpaceEditingTest, RulesAreKnownOrPlainlyUnknown) {
    const auto source = spaceSource();
    ASSERT_TRUE(spaceEditRun(source->saveSpace(spaceEdit("s1", "Work", {{SpaceRuleKind::label, "Clients"}}))));
    const SpaceRuleSummary added{SpaceRuleKind::domain, " @Acme.IO "};
    spaceEditRun(source->addRule(added, "s1"));
    spaceEditRun(source->addRule(added, "s1"));
    spaceEditRun(source->addRule(added, "no such space"));  // no error reaches the caller

    using Rules = std::optional<std::vector<SpaceRuleSummary>>;
    EXPECT_EQ(spaceEditRun(source->rules("s1")),
              Rules({{SpaceRuleKind::domain, "acme.io"}, {SpaceRuleKind::label, "Clients"}}));
    EXPECT_EQ(spaceEditRun(source->rules("no such space")), Rules(std::vector<SpaceRuleSummary>{}));
    // With the table gone the read fails and must give nullopt. An empty list would pass for a
    // space without rules, as the unknown space above shows.
    write([](Connection& db) { db.execute("DROP TABLE space_rule"); });
    EXPECT_EQ(spaceEditRun(source->rules("s1")), std::nullopt);
}

TEST_F(StoreSpaceEditingTest, TemplatesNeedTheMailboxsSystemLabels) {
    // Without system labels a proposal is nullopt, not a proposal with no options.
    const auto without = spaceSource();
    EXPECT_FALSE(without->offersTemplates());
    EXPECT_EQ(spaceEditRun(without->templateProposal(SpaceTemplate::myTeam)), std::nullopt);

    const auto with = spaceSource(SystemLabels::gmail());
    EXPECT_TRUE(with->offersTemplates());
    const std::optional<SpaceTemplateProposal> proposal = spaceEditRun(with->templateProposal(SpaceTemplate::myTeam));
    ASSERT_TRUE(proposal.has_value());
    ASSERT_EQ(proposal->options.size(), 1U);
    EXPECT_EQ(proposal->options[0].id, "acme.io");
}

// A label belongs to a space when it is named "Spaces/" plus the space's name, and the match is
// made within one account.
TEST_F(StoreSpaceEditingTest, ResolverLinksSpacesAndTheirLabels) {
    write([](Connection& db) {
        db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Work', '', 0)");
    });
    addAccount("a2", "bob@example.com");
    addSpaceLabel("Label_Work", "Spaces/Work");
    addSpaceLabel("Label_Other", "Other");
    std::vector<std::string> asked;
    StoreSpaceResolver::CreateLabel create =
        [&asked](std::string spaceID, std::string accountID) -> asio::awaitable<std::optional<std::string>> {
        // Noting the request shows whether a label was found or made. The strings are taken by
        // value, so they live in the coroutine's own frame.
        asked.push_back(spaceID + " " + accountID);
        co_return "made-" + accountID;
    };
    StoreSpaceResolver making(store, create);
    StoreSpaceResolver finding(store);

    using Found = std::optional<std::string>;
    EXPECT_EQ(spaceEditRun(finding.labelForSpace("s1", "a1")), Found("Label_Work"));
    EXPECT_EQ(spaceEditRun(finding.labelForSpace("s1", "a2")), std::nullopt);
    EXPECT_EQ(spaceEditRun(making.labelForSpace("s1", "a1")), Found("Label_Work"));
    EXPECT_EQ(spaceEditRun(making.labelForSpace("s1", "a2")), Found("made-a2"));
    // Only the lookup that found no stored label asked for a new one.
    EXPECT_EQ(asked, std::vector<std::string>{"s1 a2"});
    EXPECT_EQ(spaceEditRun(finding.spaceForLabel("Label_Work", "a1")), Found("s1"));
    EXPECT_EQ(spaceEditRun(finding.spaceForLabel("Label_Work", "a2")), std::nullopt);
    EXPECT_EQ(spaceEditRun(finding.spaceForLabel("Label_Other", "a1")), std::nullopt);

    // A failed read counts as no label, so the label is made.
    write([](Connection& db) { db.execute("DROP TABLE label"); });
    EXPECT_EQ(spaceEditRun(making.labelForSpace("s1", "a1")), Found("made-a1"));
    // Without a callback, a failed read and a missing label give the same nullopt.
    EXPECT_EQ(spaceEditRun(finding.labelForSpace("s1", "a1")), std::nullopt);
    EXPECT_EQ(spaceEditRun(finding.spaceForLabel("Label_Work", "a1")), std::nullopt);
}

}  // namespace
}  // namespace velmo
