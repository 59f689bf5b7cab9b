#include "core/store/space_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/store/json_column.hpp"
#include "core/store/label_role.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/thread_label.hpp"
#include "core/store/thread_space.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

using enum SpaceRuleKind;
using SpaceStoreIDs = std::vector<std::string>;
using ::testing::UnorderedElementsAre;

// Account a1 with three inbox threads: t1 from boss@corp.example, t2 and t3 carrying the label
// "Spaces/Projects". Space "work" (Work, sage) takes t1 by its sender rule.
class SpaceStoreTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        write([](Connection& db) {
            for (const auto& [id, sender] : std::map<std::string, std::string>{
                     {"t1", "boss@corp.example"}, {"t2", "pat@example.org"}, {"t3", "kim@example.org"}}) {
                MailRecords::insert(
                    db, MailThread{.accountID = "a1",
                                   .id = id,
                                   .participantsJSON = encodeAddressListColumn(
                                       {{.name = std::nullopt, .email = sender}, {.name = std::nullopt, .email = "ann@example.com"}}),
                                   .lastDate = Timestamp{100},
                                   .messageCount = 1,
                                   .inInbox = true,
                                   .stack = Stack::fyi});
            }
            MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "L1", .name = "Spaces/Projects",
                                              .type = LabelType::user, .role = LabelRole::space});
            MailRecords::insert(db, ThreadLabel{.accountID = "a1", .threadID = "t2", .labelID = "L1"});
            MailRecords::insert(db, ThreadLabel{.accountID = "a1", .threadID = "t3", .labelID = "L1"});
        });
        run(saveSpace(store, SpaceDefinition(work, std::vector<SpaceRule::Content>{{sender, "boss@corp.example"}})));
        run(setSpaceIconColor(store, "work", "sage"));
    }

    template <class T>
    T run(asio::awaitable<T> work) {
        return blockOn(AsyncRuntime::shared().workers(), std::move(work));
    }

    SpaceStoreIDs members(const std::string& spaceID) {
        return read([&](Connection& db) {
            return db.fetchAll("SELECT thread_id FROM thread_space WHERE space_id = :spaceID ORDER BY thread_id",
                               {{":spaceID", spaceID}}, [](const Row& row) { return row.text(0); });
        });
    }
    std::vector<SpaceRule> rules(const std::string& spaceID) {
        return read([&](Connection& db) {
            return MailRecords::fetchAll<SpaceRule>(db, "SELECT * FROM space_rule WHERE space_id = :spaceID ORDER BY kind, value",
                                                    {{":spaceID", spaceID}});
        });
    }
    std::optional<MailSpace> space(const std::string& id) {
        return read([&](Connection& db) { return MailRecords::fetchByKey<MailSpace>(db, {id}); });
    }
    std::int64_t count(std::string_view sql) {
        return read([&](Connection& db) { return db.fetchInt64(sql).value_or(-1); });
    }

    const MailSpace work{.id = "work", .name = "Work", .icon = "briefcase", .sortOrder = 0};
};

TEST_F(SpaceStoreTest, SavingCreatesTheSpaceWithItsDistinctNonEmptyRulesAndItsMembers) {
    EXPECT_EQ(space("work"), work);
    EXPECT_EQ(members("work"), SpaceStoreIDs{"t1"});

    run(saveSpace(store, SpaceDefinition(MailSpace{.id = "people", .name = "People", .icon = "person", .sortOrder = 1},
                                         std::vector<SpaceRule::Content>{{sender, " Pat@Example.org "},
                                                                         {sender, "pat@example.org"},
                                                                         {sender, "  \n"},
                                                                         {domain, "@corp.example"}})));
    EXPECT_EQ(rules("people"), (std::vector<SpaceRule>{SpaceRule("people", domain, "corp.example"),
                                                      SpaceRule("people", sender, "pat@example.org")}));
    EXPECT_EQ(members("people"), (SpaceStoreIDs{"t1", "t2"}));
}

TEST_F(SpaceStoreTest, SavingUnderANewNameUpdatesInPlaceKeepingColourAndExceptions) {
    run(addSpaceException(store, SpaceException{.accountID = "a1", .threadID = "t3", .spaceID = "work"}));

    const MailSpace renamed{.id = "work", .name = "Projects", .icon = "folder", .sortOrder = 4};
    run(saveSpace(store, SpaceDefinition(renamed, std::vector<SpaceRule>{})));

    EXPECT_EQ(space("work"), renamed);
    EXPECT_EQ(run(spaceIconColors(store)), (std::map<std::string, std::string>{{"work", "sage"}}));
    EXPECT_EQ(run(spaceExceptions(store, "work")),
              (std::vector<SpaceException>{{.accountID = "a1", .threadID = "t3", .spaceID = "work"}}));
    EXPECT_TRUE(rules("work").empty());
    // The rule's member leaves; the new name's label brings t2, and t3 stays out by its exception.
    EXPECT_EQ(members("work"), SpaceStoreIDs{"t2"});
}

TEST_F(SpaceStoreTest, ReorderingPutsTheListedSpacesFirstAndKeepsTheOthersInOrder) {
    const struct {
        const char* name;
        std::map<std::string, std::int64_t> before;
        SpaceStoreIDs list;
        std::map<std::string, std::int64_t> after;
    } cases[] = {
        {"one space listed", {{"a", 0}, {"b", 1}, {"c", 2}}, {"c"}, {{"a", 1}, {"b", 2}, {"c", 0}}},
        // Equal positions fall back to the name: "b" is named "B", "a" is named "Z".
        {"an empty list closes gaps in sidebar order", {{"a", 5}, {"b", 5}, {"c", -3}}, {}, {{"a", 2}, {"b", 1}, {"c", 0}}},
        {"an unknown id takes a place", {{"a", 0}, {"b", 1}, {"c", 2}}, {"b", "gone", "a"}, {{"a", 2}, {"b", 0}, {"c", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write([&](Connection& db) {
            db.execute("DELETE FROM space");
            for (const auto& [id, sortOrder] : c.before) {
                MailRecords::insert(db, MailSpace{.id = id, .name = id == "a" ? "Z" : "B", .icon = "", .sortOrder = sortOrder});
            }
        });
        run(reorderSpaces(store, c.list));
        const auto spaces = read([](Connection& db) { return MailSpace::fetchOrdered(db); });
        std::map<std::string, std::int64_t> positions;
        for (const auto& s : spaces) positions[s.id] = s.sortOrder;
        EXPECT_EQ(positions, c.after);
    }
}

TEST_F(SpaceStoreTest, DeletingASpaceTakesItsRulesExceptionsAndMembersButNoPlanOrLabel) {
    run(saveSpace(store, SpaceDefinition(MailSpace{.id = "other", .name = "Other", .icon = "", .sortOrder = 1},
                                         std::vector<SpaceRule::Content>{{sender, "pat@example.org"}})));
    run(addSpaceException(store, SpaceException{.accountID = "a1", .threadID = "t3", .spaceID = "work"}));
    write([](Connection& db) {
        db.execute("INSERT INTO planned_space (id, name, icon, sort_order, space_id) VALUES ('p1', 'Work', '', 0, 'work')");
    });

    run(deleteSpace(store, "work"));
    run(deleteSpace(store, "never-was"));

    EXPECT_EQ(space("work"), std::nullopt);
    EXPECT_EQ(count("SELECT count(*) FROM space_rule WHERE space_id = 'work'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM space_exception WHERE space_id = 'work'"), 0);
    EXPECT_TRUE(members("work").empty());
    EXPECT_EQ(count("SELECT count(*) FROM planned_space WHERE space_id = 'work'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM label WHERE id = 'L1'"), 1);
    EXPECT_EQ(members("other"), SpaceStoreIDs{"t2"});
    EXPECT_EQ(rules("other").size(), 1u);
}

TEST_F(SpaceStoreTest, IconAndColourWritesTouchARowOnlyWhenTheValueChanges) {
    const auto changed = [this](const std::function<void(Connection&)>& update) {
        return write([&](Connection& db) {
            const std::int64_t before = db.fetchInt64("SELECT total_changes()").value_or(0);
            update(db);
            return db.fetchInt64("SELECT total_changes()").value_or(0) - before;
        });
    };
    const std::optional<std::string> none, rose = "rose";
    const struct {
        const char* name;
        std::function<void(Connection&)> update;
        std::int64_t rows;
    } cases[] = {
        {"the same icon", [](Connection& db) { MailSpace::setIcon(db, "briefcase", "work"); }, 0},
        {"another icon", [](Connection& db) { MailSpace::setIcon(db, "star", "work"); }, 1},
        {"an icon of an unknown space", [](Connection& db) { MailSpace::setIcon(db, "star", "gone"); }, 0},
        {"colour to none", [&](Connection& db) { MailSpace::setIconColor(db, none, "work"); }, 1},
        {"none to none", [&](Connection& db) { MailSpace::setIconColor(db, none, "work"); }, 0},
        {"none to a colour", [&](Connection& db) { MailSpace::setIconColor(db, rose, "work"); }, 1},
        {"the same colour", [&](Connection& db) { MailSpace::setIconColor(db, rose, "work"); }, 0},
        {"a colour of an unknown space", [&](Connection& db) { MailSpace::setIconColor(db, rose, "gone"); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(changed(c.update), c.rows);
    }
    EXPECT_EQ(space("work")->icon, "star");
    EXPECT_EQ(run(spaceIconColors(store)), (std::map<std::string, std::string>{{"work", "rose"}}));

    // The store writes the empty text as no colour, so the space leaves the colour map.
    run(setSpaceIconColor(store, "work", ""));
    EXPECT_EQ(count("SELECT count(*) FROM space WHERE icon_color IS NULL"), 1);
    EXPECT_TRUE(run(spaceIconColors(store)).empty());
    run(setSpaceIcon(store, "work", "house"));
    EXPECT_EQ(space("work")->icon, "house");
}

TEST_F(SpaceStoreTest, RuleChangesRecomputeTheSpaceAndAddingIsIdempotent) {
    const SpaceRule pat("work", sender, "Pat@Example.org");
    run(addSpaceRule(store, pat));
    run(addSpaceRule(store, pat));
    EXPECT_EQ(rules("work"), (std::vector<SpaceRule>{SpaceRule("work", sender, "boss@corp.example"), pat}));
    EXPECT_EQ(members("work"), (SpaceStoreIDs{"t1", "t2"}));

    // An empty rule is no rule: nothing is written, and no error.
    run(addSpaceRule(store, SpaceRule("work", sender, "   ")));
    EXPECT_EQ(rules("work").size(), 2u);

    run(removeSpaceRule(store, SpaceRule("work", sender, "boss@corp.example")));
    run(removeSpaceRule(store, SpaceRule("work", domain, "never.example")));
    EXPECT_EQ(rules("work"), std::vector<SpaceRule>{pat});
    EXPECT_EQ(members("work"), SpaceStoreIDs{"t2"});
}

TEST_F(SpaceStoreTest, ExceptionChangesRefreshTheThread) {
    const SpaceException out{.accountID = "a1", .threadID = "t1", .spaceID = "work"};
    run(addSpaceException(store, out));
    run(addSpaceException(store, out));
    EXPECT_TRUE(members("work").empty());
    EXPECT_EQ(run(spaceExceptions(store, "work")), std::vector<SpaceException>{out});
    EXPECT_TRUE(run(spaceExceptions(store, "other")).empty());

    run(removeSpaceException(store, out));
    run(removeSpaceException(store, out));
    EXPECT_EQ(members("work"), SpaceStoreIDs{"t1"});
    EXPECT_TRUE(run(spaceExceptions(store, "work")).empty());
}

TEST_F(SpaceStoreTest, AFailedRecomputeRollsTheWholeSaveBack) {
    write([](Connection& db) {
        db.execute(R"sql(
            CREATE TEMP TRIGGER refuse_membership BEFORE INSERT ON main.thread_space
            BEGIN SELECT RAISE(ABORT, 'refused'); END
        )sql");
    });
    const MailSpace renamed{.id = "work", .name = "Projects", .icon = "folder", .sortOrder = 4};
    EXPECT_THROW(run(saveSpace(store, SpaceDefinition(renamed, std::vector<SpaceRule>{}))), SqliteError);
    EXPECT_EQ(space("work"), work);
    EXPECT_EQ(rules("work").size(), 1u);
    EXPECT_EQ(members("work"), SpaceStoreIDs{"t1"});
}

TEST_F(SpaceStoreTest, AdoptsLabelSpacesOfEveryAccountAndRecomputesAllSpaces) {
    addAccount("a2", "bob@example.com");
    write([](Connection& db) {
        MailRecords::insert(db, MailLabel{.accountID = "a2", .id = "L9", .name = "Spaces/Travel",
                                          .type = LabelType::user, .role = LabelRole::space});
        db.execute("DELETE FROM thread_space");
    });
    EXPECT_EQ(run(adoptLabelSpaces(store)), (SpaceStoreIDs{"projects", "travel"}));
    EXPECT_EQ(members("projects"), (SpaceStoreIDs{"t2", "t3"}));

    run(recomputeAllSpaces(store));
    EXPECT_EQ(members("work"), SpaceStoreIDs{"t1"});
}

TEST_F(SpaceStoreTest, AThreadsSpacesComeInSidebarOrder) {
    write([](Connection& db) {
        for (const MailSpace& s : {MailSpace{.id = "x", .name = "B", .icon = "", .sortOrder = 2},
                                   MailSpace{.id = "y", .name = "A", .icon = "", .sortOrder = 2},
                                   MailSpace{.id = "z", .name = "Z", .icon = "", .sortOrder = 1}}) {
            MailRecords::insert(db, s);
            MailRecords::insert(db, ThreadSpace{.accountID = "a1", .threadID = "t9", .spaceID = s.id,
                                                .inInbox = false, .stack = Stack::low, .lastDate = Timestamp{1}});
        }
    });
    EXPECT_EQ(run(spaceIDs(store, "a1", "t9")), (SpaceStoreIDs{"z", "y", "x"}));
    EXPECT_TRUE(run(spaceIDs(store, "a1", "t-none")).empty());
}

TEST_F(SpaceStoreTest, ASpaceAndALabelOfTheAccountAreLinkedByTheExactName) {
    addAccount("a2", "bob@example.com");
    run(saveSpace(store, SpaceDefinition(MailSpace{.id = "projects", .name = "Projects", .icon = "", .sortOrder = 1},
                                         std::vector<SpaceRule>{})));
    write([](Connection& db) {
        MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "L2", .name = "Spaces/work",
                                          .type = LabelType::user, .role = LabelRole::space});
        MailRecords::insert(db, MailLabel{.accountID = "a2", .id = "L7", .name = "Spaces/Work",
                                          .type = LabelType::user, .role = LabelRole::space});
    });
    EXPECT_EQ(run(spaceID(store, "L1", "a1")), "projects");
    EXPECT_EQ(run(labelID(store, "projects", "a1")), "L1");
    // Letter case counts, and a label belongs to its own account only.
    EXPECT_EQ(run(spaceID(store, "L2", "a1")), std::nullopt);
    EXPECT_EQ(run(labelID(store, "work", "a1")), std::nullopt);
    EXPECT_EQ(run(spaceID(store, "L1", "a2")), std::nullopt);
    EXPECT_EQ(run(spaceID(store, "L7", "a2")), "work");
    EXPECT_EQ(run(labelID(store, "work", "a2")), "L7");
    EXPECT_EQ(run(labelID(store, "projects", "a2")), std::nullopt);
}

}  // namespace
}  // namespace velmo
