/*
 * Checks that the in-memory and the SQL computation of thread_space agree with each other and with
 * rows worked out by hand. Helpers write accounts, threads, labels and exceptions straight into
 * the tables, so memberships stay as they were until a test runs an engine. A seeded generator
 * fills two stores alike, one engine runs on each, and temporary triggers then show that further
 * runs write nothing. Smaller tests cover scoped recomputation, label changes and the adoption of
 * labels as spaces.
 */
#include "core/store/space_membership.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/store/json_column.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/space_exception.hpp"
#include "core/store/space_rules.hpp"
#include "core/store/split_mix64.hpp"
#include "core/store/store.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/thread_label.hpp"
#include "core/store/thread_space.hpp"
#include "platform/async/async_runtime.hpp"
#include "tools/test-main/test_size.hpp"

namespace velmo {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// ThreadSpace and not in the unnamed one below. It makes a failed comparison of rows readable.
void PrintTo(const ThreadSpace& row, std::ostream* out) {
    *out << row.accountID << "/" << row.threadID << " in " << row.spaceID << " (inbox " << row.inInbox << ", "
         << rawValue(row.stack) << ", " << row.lastDate.milliseconds << ", unread " << row.isUnread << ")";
}

namespace {

using enum SpaceRuleKind;
using Rows = std::vector<ThreadSpace>;
using SpaceMembershipIDs = std::vector<std::string>;

// Ordering by account, thread and space gives a fixed sequence, so results compare as plain
// vectors and expected lists must be written in that order.
constexpr std::string_view kAllRows = "SELECT * FROM thread_space ORDER BY account_id, thread_id, space_id";

// Counts every row written to thread_space from here on, through temporary triggers of the
// writer connection.
constexpr std::string_view kCountMembershipWrites = R"sql(
CREATE TEMP TABLE IF NOT EXISTS membership_write (what TEXT NOT NULL);
CREATE TEMP TRIGGER IF NOT EXISTS membership_inserted AFTER INSERT ON main.thread_space
BEGIN INSERT INTO membership_write VALUES ('insert'); END;
CREATE TEMP TRIGGER IF NOT EXISTS membership_updated AFTER UPDATE ON main.thread_space
BEGIN INSERT INTO membership_write VALUES ('update'); END;
CREATE TEMP TRIGGER IF NOT EXISTS membership_deleted AFTER DELETE ON main.thread_space
BEGIN INSERT INTO membership_write VALUES ('delete'); END;
DELETE FROM membership_write;
)sql";

// A row the rules may no longer grant, with the copies the schema's triggers would keep.
constexpr std::string_view kStaleMembership = R"sql(
INSERT INTO thread_space (account_id, thread_id, space_id, in_inbox, stack, last_date, is_unread)
SELECT account_id, id, :spaceID, in_inbox, stack, last_date, is_unread FROM thread
WHERE account_id = :accountID AND id = :threadID
)sql";

// A query without a row gives -1, which cannot be mistaken for the count of 0 that several tests
// expect.
std::int64_t spaceMembershipCount(Connection& db, std::string_view sql) { return db.fetchInt64(sql).value_or(-1); }

// The icon is "label", while adopted spaces get an empty one, so a comparison tells the two apart.
MailSpace space(std::string id, std::string name, std::int64_t sortOrder = 0) {
    return MailSpace{.id = std::move(id), .name = std::move(name), .icon = "label", .sortOrder = sortOrder};
}

// Takes the participants as raw column text, so that a test can store null or text that does not
// decode. The defaults suit tests that care only about membership.
MailThread spaceMembershipThread(std::string accountID, std::string id, std::optional<std::string> participantsJSON,
                  std::int64_t lastDate = 1'000, Stack stack = Stack::fyi, bool inInbox = true, bool isUnread = false) {
    return MailThread{.accountID = std::move(accountID),
                      .id = std::move(id),
                      .participantsJSON = std::move(participantsJSON),
                      .lastDate = Timestamp{lastDate},
                      .messageCount = 1,
                      .isUnread = isUnread,
                      .inInbox = inInbox,
                      .stack = stack};
}

// Uses the store's own encoder, so the addresses reach both engines in the form the column
// normally holds.
std::string spaceMembershipPeople(const std::vector<std::string>& emails) {
    std::vector<MailAddress> addresses;
    for (const auto& email : emails) addresses.push_back({.name = std::nullopt, .email = email});
    return encodeAddressListColumn(addresses);
}

void insertAccount(Connection& db, const std::string& id, const std::string& email) {
    db.execute("INSERT INTO account (id, email, sync_state) VALUES (:id, :email, 'idle')",
               {{":id", id}, {":email", email}});
}

// Without a role the label still backs a space of its name; the role matters to adoption only.
void addLabel(Connection& db, const std::string& accountID, const std::string& id, const std::string& name,
              std::optional<LabelRole> role = std::nullopt) {
    MailRecords::insert(db, MailLabel{.accountID = accountID, .id = id, .name = name, .type = LabelType::user,
                                      .role = role});
}

// Inserts the row without calling labelsChanged, so memberships do not move until the test asks
// for it.
void tag(Connection& db, const std::string& accountID, const std::string& threadID, const std::string& labelID) {
    MailRecords::insert(db, ThreadLabel{.accountID = accountID, .threadID = threadID, .labelID = labelID});
}

// Bypasses SpaceException::add, which would refresh the thread at once and hide what the engine
// under test does.
void addException(Connection& db, const std::string& accountID, const std::string& threadID,
                  const std::string& spaceID) {
    MailRecords::insert(db, SpaceException{.accountID = accountID, .threadID = threadID, .spaceID = spaceID});
}

// The row expected for a thread in a space: its four copied columns come from the thread as it is
// now, so a test that changes the thread must change its own copy before calling this.
ThreadSpace member(const MailThread& spaceMembershipThread, std::string spaceID) {
    return ThreadSpace{.accountID = spaceMembershipThread.accountID,
                       .threadID = spaceMembershipThread.id,
                       .spaceID = std::move(spaceID),
                       .inInbox = spaceMembershipThread.inInbox,
                       .stack = spaceMembershipThread.stack,
                       .lastDate = spaceMembershipThread.lastDate,
                       .isUnread = spaceMembershipThread.isUnread};
}

class SpaceMembershipTest : public StoreFixture {
protected:
    Rows rows() {
        return write([](Connection& db) { return MailRecords::fetchAll<ThreadSpace>(db, kAllRows); });
    }
};

// A mailbox drawn from pools that hold what the two engines could read differently: letters
// beyond ASCII in either case, domains that end in another domain's letters, addresses
// without "@" or with two, the account's own address in any case, participants that do not
// decode, label names differing only in case, a rule of a kind this version does not know,
// exceptions, and stale rows.
struct Corpus {
    // Addresses in mixed case, one starting with a letter beyond ASCII, to show whether both
    // engines fold case alike when they match account rules and leave out the account's own
    // address.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> accounts{{
        {"a1", "Me@Example.com"}, {"a2", "ops@Corp.Example"}, {"a3", "\xC3\x96@umlaut.example"}}};
    static constexpr std::array<std::string_view, 22> addresses{
        "Me@Example.com", "me@example.com", "ME@EXAMPLE.COM", "ann@corp.example", "Ann@Corp.Example",
        "bob@mail.corp.example", "eve@notcorp.example", "eve@corp.example.org", "zo\xC3\xAB@umlaut.example",
        "ZO\xC3\x8B@umlaut.example", "Zo\xC3\xAB@Umlaut.Example", "ops@corp.example", "no-at-sign",
        "x@y@corp.example", "@corp.example", "\xC3\x96@umlaut.example", "\xC3\xB6@umlaut.example",
        "carl@sub.mail.corp.example", "dee@example", "fay@mple.com", "gus@corp.examples", "x.y@corp.example"};
    static constexpr std::array<std::string_view, 7> oddParticipants{
        "not json", "[1, 2]", R"([{"email":"ann@corp.example"},{"name":"x"}])", R"({"email":"ann@corp.example"})",
        R"([{"email":"ann@corp.example","name":5}])", R"([{"email":"Ann@Corp.Example","name":null}])", "null"};
    // Pairs that differ only in case check that labels match exactly. "Spaces/ Padded" backs the
    // space " Padded" although adoption would refuse that name, and "Spaces/Empty" belongs to no
    // space.
    static constexpr std::array<std::string_view, 11> labelNames{
        "Travel", "travel", "Clients", "News", "Spaces/Work", "Spaces/work", "Spaces/\xC3\x84rzte",
        "Spaces/\xC3\xA4rzte", "Spaces/News", "Spaces/ Padded", "Spaces/Empty"};
    // "Clients" and "Quiet" have no label of their own in the pool, so threads can reach them
    // through rules alone.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> spaces{{
        {"work", "Work"}, {"aerzte", "\xC3\x84rzte"}, {"news", "News"}, {"padded", " Padded"}, {"clients", "Clients"},
        {"quiet", "Quiet"}}};
    static constexpr std::array<std::pair<SpaceRuleKind, std::string_view>, 27> rules{{
        {account, "me@example.com"}, {account, "OPS@corp.example"}, {account, "\xC3\x96@umlaut.example"},
        {account, "\xC3\xB6@umlaut.example"}, {sender, "ann@corp.example"}, {sender, "ZO\xC3\x8B@umlaut.example"},
        {sender, "zo\xC3\xAB@umlaut.example"}, {sender, "Me@example.com"}, {sender, "ops@corp.example"},
        {sender, "x@y@corp.example"}, {sender, "no-at-sign"}, {domain, "corp.example"}, {domain, "@Corp.Example"},
        {domain, "orp.example"}, {domain, "example"}, {domain, "UMLAUT.example"}, {domain, "mail.corp.example"},
        {domain, "y@corp.example"}, {domain, "@."}, {domain, "example.org"}, {domain, "mple.com"},
        {domain, "example.com"}, {label, "Travel"}, {label, "travel"}, {label, "Clients"}, {label, "Spaces/News"},
        {label, " News "}}};

    static constexpr int threadsPerAccount = 30;

    // Draws everything from one generator, so two stores built with the same seed hold the same
    // mailbox. An added or moved draw changes the mailboxes of existing seeds.
    static void build(Connection& db, std::uint64_t seed) {
        SplitMix64 random{seed};
        const auto pick = [&](const auto& pool) { return pool[random.next(pool.size())]; };
        const auto chance = [&](int percent) { return random.next(100) < static_cast<std::uint64_t>(percent); };

        for (std::size_t s = 0; s < spaces.size(); ++s) {
            MailRecords::insert(db, space(std::string(spaces[s].first), std::string(spaces[s].second),
                                          static_cast<std::int64_t>(s)));
            // Gives each space up to three rules. The same rule can be drawn twice, which is why
            // the insert ignores duplicates.
            for (int r = 0, n = static_cast<int>(random.next(4)); r < n; ++r) {
                const auto [kind, value] = pick(rules);
                db.execute("INSERT OR IGNORE INTO space_rule (space_id, kind, value) VALUES (:spaceID, :kind, :value)",
                           {{":spaceID", spaces[s].first},
                            {":kind", rawValue(kind)},
                            {":value", SpaceRules::normalizedValue(value, kind)}});
            }
        }
        // The value is an address that occurs in the pool, so an engine that treated the unknown
        // kind as a sender rule would put threads into "quiet" and be noticed.
        db.execute("INSERT INTO space_rule (space_id, kind, value) VALUES ('quiet', 'subject', 'ann@corp.example')");

        for (const auto& [accountID, email] : accounts) {
            const std::string account(accountID);
            insertAccount(db, account, std::string(email));
            for (std::size_t l = 0; l < labelNames.size(); ++l) {
                // Half of the labels carry the space role at random, as membership must not depend
                // on it.
                addLabel(db, account, "L" + std::to_string(l), std::string(labelNames[l]),
                         chance(50) ? std::optional(LabelRole::space) : std::nullopt);
            }
            for (int t = 0; t < threadsPerAccount; ++t) {
                const std::string id = "t" + std::to_string(t);
                std::optional<std::string> participants;
                // About 85 % of the threads get a list of up to four addresses, repeats included.
                // Of the remaining 15 % four fifths get odd text, which is 12 % overall, and the
                // last 3 % keep null.
                if (chance(85)) {
                    std::vector<std::string> emails;
                    const auto n = random.next(5);
                    for (std::uint64_t p = 0; p < n; ++p) emails.emplace_back(pick(addresses));
                    participants = spaceMembershipPeople(emails);
                } else if (chance(80)) {
                    participants = std::string(pick(oddParticipants));
                }
                const auto lastDate = static_cast<std::int64_t>(random.next(1'000'000));
                const Stack stack = pick(std::array{Stack::mustSee, Stack::fyi, Stack::low});
                MailRecords::insert(db, spaceMembershipThread(account, id, participants, lastDate, stack, chance(50), chance(50)));
                for (std::size_t l = 0; l < labelNames.size(); ++l) {
                    if (chance(15)) tag(db, account, id, "L" + std::to_string(l));
                }
                // No label row has this id, so it must neither grant a space nor upset either
                // engine.
                if (chance(10)) tag(db, account, id, "Label_gone");
                for (const auto& [spaceID, name] : spaces) {
                    if (chance(12)) addException(db, account, id, std::string(spaceID));
                    // Independent of the exception drawn above, so a stale row can also sit in a
                    // space the thread is excepted from. At most one is made per thread and space,
                    // so the plain insert meets no duplicate.
                    if (chance(10)) {
                        db.execute(kStaleMembership,
                                   {{":spaceID", spaceID}, {":accountID", account}, {":threadID", id}});
                    }
                }
            }
        }
    }

    // Runs the in-memory engine over the whole store with one catalog; the catalog must be loaded
    // after the last change to spaces or rules.
    static void refreshEveryThread(Connection& db, const SpaceMembership::Catalog& catalog) {
        db.forEachRow("SELECT account_id, id FROM thread", {}, [&](const Row& row) {
            SpaceMembership::refreshThread(db, row.text(0), row.text(1), catalog);
        });
    }
};

// Each engine starts from the same mailbox, stale rows included, in a store of its own, so neither
// can profit from the other's work.
TEST_F(SpaceMembershipTest, TheMemoryAndTheSQLEngineGiveTheSameRowsForRandomMailboxes) {
    const std::uint64_t seeds = bySize<std::uint64_t>(12, 2);
    for (std::uint64_t seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Store inMemory = Store::inMemory();
        Store inSQL = Store::inMemory();
        // Waits for the write to finish before returning, so the steps run in order and the
        // lambdas may capture locals by reference.
        const auto run = [](Store& target, auto work) {
            return blockOn(AsyncRuntime::shared().workers(), target.write(std::move(work)));
        };
        const auto rowsOf = [&](Store& target) {
            return run(target, [](Connection& db) { return MailRecords::fetchAll<ThreadSpace>(db, kAllRows); });
        };
        run(inMemory, [&](Connection& db) { Corpus::build(db, seed); });
        run(inSQL, [&](Connection& db) { Corpus::build(db, seed); });

        run(inMemory, [](Connection& db) {
            Corpus::refreshEveryThread(db, SpaceMembership::Catalog{SpaceDefinition::fetchAll(db)});
        });
        run(inSQL, [](Connection& db) { recomputeSpaceMembership(db, std::nullopt); });
        const Rows expected = rowsOf(inMemory);
        EXPECT_EQ(rowsOf(inSQL), expected);
        // Two engines that both granted nothing would agree as well; this makes the comparison
        // mean something.
        EXPECT_FALSE(expected.empty());

        // Each engine finds nothing to change after the other, and the SQL one nothing after itself.
        run(inSQL, [](Connection& db) {
            // Counting starts here, after the first run has replaced the stale rows, so a write
            // seen from now on is an unneeded one. Comparing rows alone would miss a delete
            // followed by an equal insert.
            db.execute(kCountMembershipWrites);
            recomputeSpaceMembership(db, std::nullopt);
            EXPECT_EQ(spaceMembershipCount(db, "SELECT count(*) FROM temp.space_wanted"), 0);
            Corpus::refreshEveryThread(db, SpaceMembership::Catalog{SpaceDefinition::fetchAll(db)});
            EXPECT_EQ(spaceMembershipCount(db, "SELECT count(*) FROM temp.membership_write"), 0);
        });
        // The same in the other direction: the SQL engine runs over rows the in-memory one wrote,
        // first for all spaces and then for each space by itself.
        run(inMemory, [](Connection& db) {
            db.execute(kCountMembershipWrites);
            recomputeSpaceMembership(db, std::nullopt);
            for (const auto& [spaceID, name] : Corpus::spaces) recomputeSpaceMembership(db, std::string(spaceID));
            EXPECT_EQ(spaceMembershipCount(db, "SELECT count(*) FROM temp.membership_write"), 0);
        });
        // A last look at the contents, after both engines have passed over this store.
        EXPECT_EQ(rowsOf(inSQL), expected);
    }
}

// Compares three states of one mailbox: as built, after recomputing "work" alone, and after
// recomputing everything.
TEST_F(SpaceMembershipTest, ARecomputationOfOneSpaceTouchesNoOtherSpace) {
    write([](Connection& db) { Corpus::build(db, 7); });
    const Rows before = rows();
    write([](Connection& db) { recomputeSpaceMembership(db, std::string("work")); });
    const Rows scoped = rows();
    write([](Connection& db) { recomputeSpaceMembership(db, std::nullopt); });
    const Rows full = rows();

    // Splits rows by whether they belong to "work": true keeps that space's rows, false keeps the
    // others.
    const auto inSpace = [](const Rows& all, bool work) {
        Rows kept;
        for (const auto& row : all) {
            if ((row.spaceID == "work") == work) kept.push_back(row);
        }
        return kept;
    };
    // Outside "work" the scoped run must leave even the stale rows in place; inside it, the result
    // must equal that of the full run.
    EXPECT_EQ(inSpace(scoped, false), inSpace(before, false));
    EXPECT_EQ(inSpace(scoped, true), inSpace(full, true));
    EXPECT_NE(inSpace(full, false), inSpace(before, false));  // the stale rows elsewhere were real
}

// Hand-checked membership, so that the engines agree on the right answer and not merely on one.
TEST_F(SpaceMembershipTest, BothEnginesFollowTheRulesOnAHandCheckedMailbox) {
    // The rule "@Corp.Example" wants this thread for Ann. The other participant is the account's
    // own address and is left out.
    const MailThread byAnn = spaceMembershipThread("a1", "ann", spaceMembershipPeople({"Me@Example.com", "Ann@Corp.Example"}));
    // "mail.corp.example" ends in ".corp.example", so the thread counts as a subdomain's and joins
    // "work".
    const MailThread bySub = spaceMembershipThread("a1", "sub", spaceMembershipPeople({"bob@mail.corp.example"}), 2'000, Stack::low);
    // Must stay out of "work": there is no dot before "corp" in the first address, and the second
    // has no domain at all.
    const MailThread lookAlike = spaceMembershipThread("a1", "alike", spaceMembershipPeople({"eve@notcorp.example", "no-at-sign"}));
    // Holds the address in upper case where the sender rule has it in lower case, with a letter
    // beyond ASCII; a fold limited to ASCII would miss it.
    const MailThread umlaut = spaceMembershipThread("a1", "umlaut", spaceMembershipPeople({"ZO\xC3\x8B@umlaut.example"}));
    // No participants, so this thread and the next differ only in their labels, "Travel" and
    // "travel"; the rule wants just the first.
    const MailThread trip = spaceMembershipThread("a1", "trip", "[]");
    const MailThread lowerTrip = spaceMembershipThread("a1", "lower", "[]");
    // Ends up in no space: its one participant is the account itself, although the domain fits,
    // and its label "spaces/work" has the wrong case.
    const MailThread mineOnly = spaceMembershipThread("a2", "mine", spaceMembershipPeople({"OPS@corp.example"}));
    // Ann's address alone would put this into "work", but the second element has no email, so the
    // list counts as empty and the thread is in no space.
    const MailThread undecodable = spaceMembershipThread("a2", "odd", R"([{"email":"ann@corp.example"},{"name":"x"}])");
    // Participants that do not decode must not stop the label: "Spaces/Work" alone brings this
    // thread into "work".
    const MailThread labelled = spaceMembershipThread("a2", "labelled", "not json");
    // Wanted by "work" for its sender and by "umlaut" for its label "Travel", and excepted from
    // both, so only "me" remains.
    const MailThread excepted = spaceMembershipThread("a1", "excepted", spaceMembershipPeople({"ann@corp.example"}));
    write([&](Connection& db) {
        insertAccount(db, "a1", "Me@Example.com");
        insertAccount(db, "a2", "ops@corp.example");
        for (const auto& t :
             {byAnn, bySub, lookAlike, umlaut, trip, lowerTrip, mineOnly, undecodable, labelled, excepted}) {
            MailRecords::insert(db, t);
        }
        addLabel(db, "a2", "L1", "Spaces/Work");
        addLabel(db, "a2", "L2", "spaces/work");
        addLabel(db, "a1", "L3", "Travel");
        addLabel(db, "a1", "L4", "travel");
        tag(db, "a2", "labelled", "L1");
        tag(db, "a2", "mine", "L2");
        tag(db, "a1", "trip", "L3");
        tag(db, "a1", "lower", "L4");
        tag(db, "a1", "excepted", "L3");
        MailRecords::insert(db, space("work", "Work"));
        MailRecords::insert(db, space("umlaut", "Umlaut"));
        MailRecords::insert(db, space("me", "Me"));
        // Has neither a rule nor a label, so it must stay empty.
        MailRecords::insert(db, space("none", "None"));
        MailRecords::insert(db, SpaceRule("work", domain, "@Corp.Example"));
        MailRecords::insert(db, SpaceRule("umlaut", sender, "zo\xC3\xAB@umlaut.example"));
        MailRecords::insert(db, SpaceRule("umlaut", label, "Travel"));
        // Wants every thread of account a1, which is why each of them appears under "me" below,
        // and none of a2.
        MailRecords::insert(db, SpaceRule("me", account, "ME@example.com"));
        addException(db, "a1", "excepted", "work");
        addException(db, "a1", "excepted", "umlaut");
    });
    // Listed in the order of kAllRows: account first, then thread id, then space id.
    const Rows expected{member(lookAlike, "me"), member(byAnn, "me"),         member(byAnn, "work"),
                        member(excepted, "me"),  member(lowerTrip, "me"),     member(bySub, "me"),
                        member(bySub, "work"),   member(trip, "me"),          member(trip, "umlaut"),
                        member(umlaut, "me"),    member(umlaut, "umlaut"),    member(labelled, "work")};
    write([](Connection& db) { recomputeSpaceMembership(db, std::nullopt); });
    EXPECT_EQ(rows(), expected);
    write([](Connection& db) {
        // Clears the rows first, so that the in-memory engine has to produce them itself and does
        // not merely keep what the SQL one left.
        db.execute("DELETE FROM thread_space");
        Corpus::refreshEveryThread(db, SpaceMembership::Catalog{SpaceDefinition::fetchAll(db)});
    });
    EXPECT_EQ(rows(), expected);
}

// Goes through the cases of a refresh in turn: replacing a stale row, leaving a right one alone,
// and emptying when there is no space or no thread.
TEST_F(SpaceMembershipTest, RefreshingAThreadWritesOnlyTheDifference) {
    MailThread t = spaceMembershipThread("a1", "t1", spaceMembershipPeople({"ann@corp.example"}));
    write([&](Connection& db) {
        insertAccount(db, "a1", "me@example.com");
        MailRecords::insert(db, t);
        MailRecords::insert(db, space("work", "Work"));
        MailRecords::insert(db, space("stale", "Stale"));
        MailRecords::insert(db, SpaceRule("work", sender, "ann@corp.example"));
        // No rule grants this row, so one refresh has to delete it and insert the one for "work".
        MailRecords::insert(db, member(t, "stale"));
        SpaceMembership::refreshThread(db, "a1", "t1");
    });
    EXPECT_EQ(rows(), Rows{member(t, "work")});

    // A row that stays is not rewritten; its copies follow the thread through the schema.
    write([](Connection& db) {
        db.execute(kCountMembershipWrites);
        SpaceMembership::refreshThread(db, "a1", "t1");
        // Checked before the update below, because the copies that follow the thread are writes to
        // thread_space too and would be counted.
        EXPECT_EQ(spaceMembershipCount(db, "SELECT count(*) FROM temp.membership_write"), 0);
        db.execute("UPDATE thread SET stack = 'low', is_unread = 1 WHERE id = 't1'");
    });
    // Brings the local copy in line with the database, as member() takes the expected columns from
    // it.
    t.stack = Stack::low;
    t.isUnread = true;
    EXPECT_EQ(rows(), Rows{member(t, "work")});

    // No spaces in the catalog, or no thread: no memberships.
    write([](Connection& db) { SpaceMembership::refreshThread(db, "a1", "t1", SpaceMembership::Catalog{}); });
    EXPECT_EQ(rows(), Rows{});
    write([&](Connection& db) {
        MailRecords::insert(db, member(t, "work"));
        // The thread "gone" does not exist, so the refresh must delete this row. The empty set
        // passed next must delete nothing, which the surviving row of t1 shows.
        MailRecords::insert(db, ThreadSpace{.accountID = "a1", .threadID = "gone", .spaceID = "work",
                                            .inInbox = true, .stack = Stack::fyi, .lastDate = Timestamp{5},
                                            .isUnread = false});
        SpaceMembership::refreshThread(db, "a1", "gone");
        SpaceMembership::removeMemberships(db, "a1", "t1", {});
    });
    EXPECT_EQ(rows(), Rows{member(t, "work")});
}

// One thread and two spaces that labels reach in different ways: "work" through its own label,
// "trips" through a label rule. "Receipts" means nothing to either.
class SpaceLabelsTest : public SpaceMembershipTest {
protected:
    void SetUp() override {
        write([this](Connection& db) {
            insertAccount(db, "a1", "me@example.com");
            MailRecords::insert(db, mail);
            MailRecords::insert(db, space("work", "Work"));
            MailRecords::insert(db, space("trips", "Trips"));
            MailRecords::insert(db, SpaceRule("trips", label, "Travel"));
            addLabel(db, "a1", "L_work", "Spaces/Work", LabelRole::space);
            addLabel(db, "a1", "L_travel", "Travel");
            addLabel(db, "a1", "L_other", "Receipts");
        });
    }
    // Changes thread_label first and reports afterwards, the order labelsChanged needs, since its
    // refresh reads the label names back from the table. The label rows themselves stay, so
    // removed ids can still be looked up.
    void change(const std::set<std::string>& added, const std::set<std::string>& removed) {
        write([&](Connection& db) {
            for (const auto& labelID : added) tag(db, "a1", "t1", labelID);
            for (const auto& labelID : removed) {
                db.execute("DELETE FROM thread_label WHERE thread_id = 't1' AND label_id = :labelID",
                           {{":labelID", labelID}});
            }
            SpaceMembership::labelsChanged(db, "a1", "t1", added, removed);
        });
    }
    std::int64_t exceptions() {
        return write([](Connection& db) { return spaceMembershipCount(db, "SELECT count(*) FROM space_exception"); });
    }

    // Ann's address matches no rule here, so memberships in these tests come from labels alone.
    const MailThread mail = spaceMembershipThread("a1", "t1", spaceMembershipPeople({"ann@corp.example"}));
};

TEST_F(SpaceLabelsTest, ASpacesLabelBringsAThreadInAndBackFromAnException) {
    change({"L_work"}, {});
    EXPECT_EQ(rows(), Rows{member(mail, "work")});
    change({}, {"L_work"});
    EXPECT_EQ(rows(), Rows{});
    // Taking the label off ends the membership without recording an exception, so a later label
    // can bring the thread back.
    EXPECT_EQ(exceptions(), 0);

    // Now the thread is excepted from "work". Adding the label has to delete that exception before
    // the refresh, or only "trips" would come back. Two labels in one call also show that both are
    // handled.
    write([](Connection& db) { addException(db, "a1", "t1", "work"); });
    change({"L_work", "L_travel"}, {});
    EXPECT_EQ(rows(), (Rows{member(mail, "trips"), member(mail, "work")}));
    EXPECT_EQ(exceptions(), 0);
}

// The stale row in "trips" is one that a refresh would delete, so as long as it is there, no
// refresh has happened.
TEST_F(SpaceLabelsTest, ALabelThatNoSpaceLooksAtChangesNothing) {
    // A stale row shows whether the thread was refreshed.
    write([this](Connection& db) { MailRecords::insert(db, member(mail, "trips")); });
    change({"L_other"}, {});
    change({}, {"L_other"});
    EXPECT_EQ(rows(), Rows{member(mail, "trips")});
    // The thread never carried this label. That a rule names it is enough to trigger the refresh,
    // which then removes the stale row.
    change({}, {"L_travel"});
    EXPECT_EQ(rows(), Rows{});
}

// Adopts for one account, then for all, then once more, to show which names qualify and that a
// repeated run makes nothing.
TEST_F(SpaceMembershipTest, AdoptsLabelSpacesOnceEachUnderAFreeId) {
    const MailThread tagged = spaceMembershipThread("a2", "t1", "[]");
    write([&](Connection& db) {
        insertAccount(db, "a1", "me@example.com");
        insertAccount(db, "a2", "you@example.com");
        MailRecords::insert(db, tagged);
        // Takes the id "news" under another name, as the next space takes "news-2", so the label
        // "News" is still free to be adopted but has to move on to "news-3".
        MailRecords::insert(db, space("news", "Headlines", 4));
        MailRecords::insert(db, space("news-2", "Press", 2));
        // Blocks "Spaces/Travel" by its name, which differs only in case; its id would not have
        // been in the way.
        MailRecords::insert(db, space("travel-old", "TRAVEL", 1));
        // L2 and L3 have a blank or a tab at an end and L4 has no name after the prefix, so these
        // three are refused.
        const std::pair<const char*, const char*> labels[] = {
            {"L1", "Spaces/News"},   {"L2", "Spaces/ Padded"}, {"L3", "Spaces/Tabbed\t"}, {"L4", "Spaces/"},
            {"L5", "Spaces/Travel"}, {"L6", "Spaces/\xC3\x84rzte"}, {"L7", "Spaces/Work"}};
        // Both accounts get the same labels, and still one space is made per name.
        for (const auto& [id, name] : labels) {
            addLabel(db, "a1", id, name, LabelRole::space);
            addLabel(db, "a2", id, name, LabelRole::space);
        }
        addLabel(db, "a1", "L8", "Spaces/Unmarked");  // no space role
        // Exists in a2 only, so the run limited to a1 must pass it by and the run for all accounts
        // must find it.
        addLabel(db, "a2", "L9", "Spaces/Only b", LabelRole::space);
        // The tagged thread is in a2 while "Work" is adopted through a1, which shows that a new
        // space takes in threads from other accounts too.
        tag(db, "a2", "t1", "L7");
    });

    // The ids come in the order of the names, where the one beginning beyond ASCII sorts after the
    // plain letters.
    EXPECT_EQ(write([](Connection& db) { return SpaceMembership::adoptLabelSpaces(db, std::string("a1")); }),
              (SpaceMembershipIDs{"news-3", "work", "\xC3\xA4rzte"}));
    EXPECT_EQ(write([](Connection& db) { return SpaceMembership::adoptLabelSpaces(db, std::nullopt); }),
              SpaceMembershipIDs{"only b"});
    const auto adopted = [](std::string id, std::string name, std::int64_t sortOrder) {
        return MailSpace{.id = std::move(id), .name = std::move(name), .icon = "", .sortOrder = sortOrder};
    };
    // Adopted spaces are numbered on from the highest order in use: 4 before the first run, so 5,
    // 6 and 7, and then 8 in the second.
    EXPECT_EQ(write([](Connection& db) { return MailSpace::fetchOrdered(db); }),
              (std::vector<MailSpace>{space("travel-old", "TRAVEL", 1), space("news-2", "Press", 2),
                                      space("news", "Headlines", 4), adopted("news-3", "News", 5),
                                      adopted("work", "Work", 6), adopted("\xC3\xA4rzte", "\xC3\x84rzte", 7),
                                      adopted("only b", "Only b", 8)}));
    // The adoption filled the new space by itself; no refresh or recomputation was called here.
    EXPECT_EQ(rows(), Rows{member(tagged, "work")});
    EXPECT_EQ(write([](Connection& db) { return SpaceMembership::adoptLabelSpaces(db, std::nullopt); }), SpaceMembershipIDs{});
}

}  // namespace
}  // namespace velmo
