#include "core/store/space_definition.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/record_decoding_error.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/async/async_stream.hpp"
#include "platform/log/log_capture.hpp"

namespace velmo {
namespace {

using enum SpaceRuleKind;
using Definitions = std::vector<SpaceDefinition>;

class SpaceDefinitionTest : public StoreFixture {
protected:
    void addSpace(const MailSpace& space) {
        write([&](Connection& db) { MailRecords::insert(db, space); });
    }
    // As some other path might have written it: no normalising on the way in.
    void addRawRule(const std::string& spaceID, const std::string& kind, const std::string& value) {
        write([&](Connection& db) {
            db.execute("INSERT INTO space_rule (space_id, kind, value) VALUES (:spaceID, :kind, :value)",
                       {{":spaceID", spaceID}, {":kind", kind}, {":value", value}});
        });
    }
    Definitions definitions() {
        return read([](Connection& db) { return SpaceDefinition::fetchAll(db); });
    }

    const MailSpace work{.id = "work", .name = "Work", .icon = "briefcase", .sortOrder = 1};
    const MailSpace bills{.id = "bills", .name = "Bills", .icon = "doc", .sortOrder = 1};
    const MailSpace first{.id = "z", .name = "Zeta", .icon = "", .sortOrder = 0};
};

TEST_F(SpaceDefinitionTest, LoadsNothingWithoutSpaces) { EXPECT_EQ(definitions(), Definitions{}); }

TEST_F(SpaceDefinitionTest, LoadsSpacesInSidebarOrderWithTheirRulesInNormalForm) {
    for (const auto& space : {work, bills, first}) addSpace(space);
    addRawRule("work", "sender", " Boss@Corp.Example\t");
    addRawRule("work", "domain", "@Corp.Example");
    addRawRule("work", "label", " Clients ");
    addRawRule("work", "account", "Me@Example.com");
    addRawRule("bills", "sender", "billing@shop.example");

    const Definitions expected{
        SpaceDefinition(first, std::vector<SpaceRule>{}),
        SpaceDefinition(bills, std::vector<SpaceRule>{SpaceRule("bills", sender, "billing@shop.example")}),
        SpaceDefinition(
            work, std::vector<SpaceRule>{SpaceRule("work", account, "me@example.com"),
                                         SpaceRule("work", domain, "corp.example"), SpaceRule("work", label, "Clients"),
                                         SpaceRule("work", sender, "boss@corp.example")}),
    };
    const Definitions loaded = definitions();
    EXPECT_EQ(loaded, expected);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[2].rules[3].value, "boss@corp.example");
    EXPECT_EQ(read([](Connection& db) { return MailSpace::fetchOrdered(db); }),
              (std::vector<MailSpace>{first, bills, work}));
    EXPECT_EQ(work.labelName(), "Spaces/Work");
}

TEST_F(SpaceDefinitionTest, LeavesOutAndLogsARuleOfUnknownKind) {
    addSpace(work);
    addRawRule("work", "subject", "invoice");
    addRawRule("work", "sender", "boss@corp.example");
    LogCapture log;
    EXPECT_EQ(
        definitions(),
        (Definitions{SpaceDefinition(work, std::vector<SpaceRule>{SpaceRule("work", sender, "boss@corp.example")})}));
    const auto lines = log.messages();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line == "Space work: a rule of unknown kind subject was left out";
                            }),
              1);

    // The record itself stays strict.
    EXPECT_THROW(read([](Connection& db) {
                     return MailRecords::fetchOne<SpaceRule>(db, "SELECT * FROM space_rule WHERE kind = 'subject'");
                 }),
                 RecordDecodingError);
}

TEST_F(SpaceDefinitionTest, SavingASpaceKeepsItsColour) {
    addSpace(work);
    MailSpace renamed = work;
    renamed.name = "Office";
    write([&](Connection& db) {
        db.execute("UPDATE space SET icon_color = 'sage' WHERE id = 'work'");
        MailRecords::upsert(db, renamed);
        MailRecords::update(db, renamed);
    });
    EXPECT_EQ(read([](Connection& db) { return db.fetchText("SELECT icon_color FROM space WHERE id = 'work'"); }),
              "sage");
    EXPECT_EQ(read([](Connection& db) { return MailRecords::fetchByKey<MailSpace>(db, {"work"}); }), renamed);
}

TEST_F(SpaceDefinitionTest, TheStoreReadsAndObservesDefinitions) {
    addSpace(work);
    const auto& executor = AsyncRuntime::shared().workers();
    EXPECT_EQ(blockOn(executor, spaceDefinitions(store)),
              (Definitions{SpaceDefinition(work, std::vector<SpaceRule>{})}));

    auto stream = observeSpaceDefinitions(store);
    EXPECT_EQ(blockOn(executor, stream.next()), (Definitions{SpaceDefinition(work, std::vector<SpaceRule>{})}));
    addRawRule("work", "label", "Clients");
    EXPECT_EQ(blockOn(executor, stream.next()),
              (Definitions{SpaceDefinition(work, std::vector<SpaceRule>{SpaceRule("work", label, "Clients")})}));
}

}  // namespace
}  // namespace velmo
