/*
 * Checks the thread index at three levels: the SQL text and arguments built for one account, the
 * merge of hand-made indexes, and the rows, counts and query plans from a real store. The first
 * two levels need no database. The rest runs on a fixture whose helpers store threads first, then
 * their space copies and labels, and turn thread keys into row ids for comparison. Thread ages are
 * counted back from one fixed instant, so orders and cutoffs do not depend on the clock. First
 * pages are checked against the full read, whose own order the tests spell out.
 */
#include "ui/sources/store_thread_index.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/queries/needs_reply_query.hpp"
#include "core/queries/statement_log.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/thread_space.hpp"
#include "ui/sources/store_mailbox.hpp"

namespace velmo {
namespace {

using ::testing::HasSubstr;
using IndexArguments = std::vector<std::pair<std::string, SqlValue>>;

// 2026-11-01 12:00 UTC; thread dates below are close to it.
const StoreThreadIndex::Date kIndexNow{std::chrono::milliseconds(1'793'534'400'000)};
// One day in milliseconds, 24 * 60 * 60 * 1000, the unit of the thread dates.
constexpr std::int64_t kIndexDay = 86'400'000;

// Leaves the account and the filters at their defaults; a test sets them on the returned query.
// With no account set, a read covers all accounts.
ThreadQuery indexQuery(Destination destination, std::optional<std::string> spaceID = std::nullopt) {
    ThreadQuery query;
    query.destination = std::move(destination);
    query.spaceID = std::move(spaceID);
    return query;
}

// Accounts a (ann@example.com) and b (bea@example.com); space s1 "Work"; snooze labels Z1 and
// Z2 in a, none in b.
StoreMailbox indexMailbox() {
    // Built by hand, so the statement tests need no stored rows. The fixture's tests load a
    // mailbox from the store instead, except the plan test, which uses this one.
    StoreMailbox mailbox;
    // A statement for a space depends on this entry: "s1" gives SQL for both a and b, while "s9",
    // which is not listed, gives none.
    mailbox.spaces.push_back({"s1", "Work", std::nullopt, SpaceTint::none, {}});
    // The list and the set hold the same keys and must be changed together. The list's order
    // decides the numbering: Z1 is bound to :label0 and Z2 to :label1.
    mailbox.snoozeLabels = {{"a", "Z1"}, {"a", "Z2"}};
    mailbox.snoozeLabelSet = {{"a", "Z1"}, {"a", "Z2"}};
    mailbox.addresses = {{"a", "ann@example.com"}, {"b", "bea@example.com"}};
    return mailbox;
}

// Compares whole statements as text, so a change in spacing, condition order or argument order
// fails here even when the rows would stay the same.
TEST(StoreThreadIndex, BuildsEachSourceAndFilter) {
    // The ordinal follows the section order of the inbox: 0 must-see, 1 fyi, 2 low. ELSE catches
    // 'low' and any text not named here, so a row with an unknown stack still gets a section.
    const std::string stackColumn = "CASE t.stack WHEN 'mustSee' THEN 0 WHEN 'fyi' THEN 1 ELSE 2 END";
    // The two spaces after SELECT are part of the expected text: that is the place where the
    // snoozed form of two labels has DISTINCT.
    const std::string plain = "SELECT  t.rowid, t.last_date,\n" + stackColumn + "\nFROM thread t WHERE ";
    // Date, stack and flags come from the space's own row m; the thread is joined only for its row
    // id. In SQLite a CROSS JOIN also fixes the loop order, m outside and t inside, which keeps
    // the walk in the order of m's dates.
    const std::string space = "SELECT  t.rowid, m.last_date,\nCASE m.stack WHEN 'mustSee' THEN 0 WHEN 'fyi' THEN 1 ELSE 2 END"
                              "\nFROM thread_space m CROSS JOIN thread t ON t.account_id = m.account_id AND "
                              "t.id = m.thread_id WHERE m.account_id = :account AND m.space_id = :space AND ";
    // Starts from the label rows and looks up the thread of each. The fixed join order keeps the
    // planner from starting at the threads.
    const std::string labelSource =
        "FROM thread_label l CROSS JOIN thread t ON t.account_id = l.account_id AND t.id = l.thread_id WHERE ";
    const std::string fromCondition =
        "t.participants LIKE :fromPattern ESCAPE '\\' AND EXISTS (SELECT 1 FROM json_each(t.participants) person "
        "WHERE lowercased(json_extract(person.value, '$.email')) = :fromAddress)";
    // Thirty days before the fixed now: 30 * 86'400'000 = 2'592'000'000, so 1'793'534'400'000
    // becomes 1'790'942'400'000. The condition is >=, so a thread dated exactly at the cutoff
    // still counts as recent.
    const std::int64_t cutoff = Timestamp::fromDate(kIndexNow).milliseconds - 2'592'000'000;

    // Two filters on one stack, to show that their conditions are joined by AND after the stack
    // condition, unread before attachment.
    ThreadQuery fyiUnreadAttachment = indexQuery(Destination::stack(StackKind::fyi));
    fyiUnreadAttachment.filters.unreadOnly = true;
    fyiUnreadAttachment.filters.hasAttachment = true;
    ThreadQuery fromFilter = indexQuery(Destination::inbox());
    fromFilter.filters.from = Participant{"", "Ann_100%\\X@Example.com"};
    ThreadQuery needsReply = indexQuery(Destination::inbox());
    // Used twice below: the index form gets an extra column and the date cutoff, the count form is
    // the same as without the filter.
    needsReply.filters.needsReply = true;
    ThreadQuery spaceUnread = indexQuery(Destination::stack(StackKind::low), "s1");
    spaceUnread.filters.unreadOnly = true;

    // An expected nullopt means that the account must get no statement at all, which differs from
    // a statement that finds no rows.
    const struct {
        const char* name;
        ThreadQuery query;
        const char* account;
        bool counting;
        std::optional<StoreThreadIndex::Statement> expected;
    } cases[] = {
        {"plain inbox", indexQuery(Destination::inbox()), "a", false,
         StoreThreadIndex::Statement{plain + "t.account_id = :account AND t.in_inbox = 1 ORDER BY t.stack, t.last_date DESC",
                                     {{":account", "a"}}}},
        {"plain stack, unread, attachment", fyiUnreadAttachment, "a", false,
         StoreThreadIndex::Statement{plain + "t.account_id = :account AND t.in_inbox = 1 AND t.stack = :stack AND "
                                             "t.is_unread = 1 AND t.has_attachment = 1 ORDER BY t.stack, t.last_date DESC",
                                     {{":account", "a"}, {":stack", "fyi"}}}},
        {"sender, escaped and lower-cased", fromFilter, "a", false,
         StoreThreadIndex::Statement{
             plain + "t.account_id = :account AND t.in_inbox = 1 AND " + fromCondition + " ORDER BY t.stack, t.last_date DESC",
             {{":account", "a"}, {":fromPattern", "%ann\\_100\\%\\\\x@example.com%"},
              {":fromAddress", "ann_100%\\x@example.com"}}}},
        {"needs reply", needsReply, "a", false,
         StoreThreadIndex::Statement{"SELECT  t.rowid, t.last_date,\n" + stackColumn + ", " +
                                         NeedsReplyQuery::newestMessage("t") +
                                         "\nFROM thread t WHERE t.account_id = :account AND t.in_inbox = 1 AND "
                                         "t.in_inbox = 1 AND t.last_date >= :needsReplyCutoff ORDER BY t.stack, t.last_date DESC",
                                     {{":account", "a"}, {":needsReplyCutoff", cutoff}}}},
        {"needs reply ignored when counting", needsReply, "a", true,
         StoreThreadIndex::Statement{
             "SELECT t.stack, COUNT(*) FROM thread t WHERE t.account_id = :account AND t.in_inbox = 1 GROUP BY t.stack",
             {{":account", "a"}}}},
        {"snoozed, two labels", indexQuery(Destination::later()), "a", false,
         StoreThreadIndex::Statement{"SELECT DISTINCT t.rowid, t.last_date,\n" + stackColumn + "\n" + labelSource +
                                         "l.account_id = :account AND l.label_id IN (:label0, :label1) AND t.in_inbox = 0 "
                                         "ORDER BY t.last_date DESC, t.rowid DESC",
                                     {{":account", "a"}, {":label0", "Z1"}, {":label1", "Z2"}}}},
        {"snoozed count, two labels", indexQuery(Destination::later()), "a", true,
         StoreThreadIndex::Statement{"SELECT t.stack, COUNT(DISTINCT t.rowid) " + labelSource +
                                         "l.account_id = :account AND l.label_id IN (:label0, :label1) AND t.in_inbox = 0 "
                                         "GROUP BY t.stack",
                                     {{":account", "a"}, {":label0", "Z1"}, {":label1", "Z2"}}}},
        {"snoozed without a snooze label", indexQuery(Destination::later()), "b", false, std::nullopt},
        {"space inbox", indexQuery(Destination::inbox(), "s1"), "a", false,
         StoreThreadIndex::Statement{space + "m.in_inbox = 1 ORDER BY m.last_date DESC", {{":account", "a"}, {":space", "s1"}}}},
        {"space stack, unread", spaceUnread, "b", false,
         StoreThreadIndex::Statement{space + "m.in_inbox = 1 AND m.stack = :stack AND m.is_unread = 1 ORDER BY m.last_date DESC",
                                     {{":account", "b"}, {":space", "s1"}, {":stack", "low"}}}},
        {"space snoozed", indexQuery(Destination::later(), "s1"), "a", false,
         StoreThreadIndex::Statement{space + "m.in_inbox = 0 AND EXISTS (SELECT 1 FROM thread_label z WHERE "
                                             "z.account_id = t.account_id AND z.thread_id = t.id AND z.label_id IN "
                                             "(:label0, :label1)) ORDER BY m.last_date DESC",
                                     {{":account", "a"}, {":space", "s1"}, {":label0", "Z1"}, {":label1", "Z2"}}}},
        {"space count", indexQuery(Destination::inbox(), "s1"), "a", true,
         StoreThreadIndex::Statement{"SELECT m.stack, COUNT(*) FROM thread_space m CROSS JOIN thread t ON t.account_id "
                                     "= m.account_id AND t.id = m.thread_id WHERE m.account_id = :account AND "
                                     "m.space_id = :space AND m.in_inbox = 1 GROUP BY m.stack",
                                     {{":account", "a"}, {":space", "s1"}}}},
        {"space snoozed without a snooze label", indexQuery(Destination::later(), "s1"), "b", true, std::nullopt},
        {"unknown space", indexQuery(Destination::inbox(), "s9"), "a", false, std::nullopt},
    };
    // Shared by all cases, so the account named in a case decides whether there are snooze labels:
    // a has two, b has none.
    const StoreMailbox mailbox = indexMailbox();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Among these cases the now argument shows up only in the needs-reply cutoff.
        const auto statement = StoreThreadIndex::statement(c.query, c.account, mailbox, c.counting, kIndexNow);
        // Stops the whole test on a mismatch, because the lines below read both optionals.
        ASSERT_EQ(statement.has_value(), c.expected.has_value());
        // Both are empty here, as the assertion above has shown, so there is nothing further to
        // compare.
        if (!statement) continue;
        EXPECT_EQ(statement->sql, c.expected->sql);
        // Arguments are compared as an ordered list of name and value: the account comes first,
        // then the space or the labels, then what the filters add.
        EXPECT_EQ(statement->arguments, c.expected->arguments);
    }
}

// Checks both sides of the rule: the exact SQL for the one place that can be walked, and none for
// queries that cannot.
TEST(StoreThreadIndex, ArchiveWalkOnlyForTheUnfilteredSnoozedPlace) {
    ThreadQuery unread = indexQuery(Destination::later());
    unread.filters.unreadOnly = true;
    const StoreMailbox mailbox = indexMailbox();
    const auto walk = StoreThreadIndex::archiveWalk(indexQuery(Destination::later()), "a", mailbox);
    ASSERT_TRUE(walk);
    // The label test is a third column and not a WHERE condition, so every archived thread is
    // returned, snoozed or not. That lets the reader count how many rows it has walked for each
    // snoozed one and stop a walk that finds too few.
    EXPECT_EQ(walk->sql,
              "SELECT t.rowid, t.last_date,\nt.id IN (SELECT z.thread_id FROM thread_label z WHERE z.account_id = "
              ":account AND z.label_id IN (:label0, :label1))\nFROM thread t WHERE t.account_id = :account AND "
              "t.in_inbox = 0 ORDER BY t.last_date DESC");
    // The account is bound once although the SQL names it twice, because a named SQLite parameter
    // has one value throughout the statement.
    EXPECT_EQ(walk->arguments, (IndexArguments{{":account", "a"}, {":label0", "Z1"}, {":label1", "Z2"}}));

    // Each entry differs from the accepted query above in one respect only: a filter, a space,
    // another destination, or an account without snooze labels.
    const struct {
        const char* name;
        ThreadQuery query;
        const char* account;
    } none[] = {
        {"filtered", unread, "a"},
        {"space", indexQuery(Destination::later(), "s1"), "a"},
        {"stack", indexQuery(Destination::stack(StackKind::fyi)), "a"},
        {"no snooze label", indexQuery(Destination::later()), "b"},
    };
    for (const auto& c : none) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(StoreThreadIndex::archiveWalk(c.query, c.account, mailbox));
    }
}

// The input is deliberately not in id order: Z2 stands before Z1 and must stay there, and b's key
// between the arguments is left out. An account without keys gives an empty list, not an error.
TEST(StoreThreadIndex, SnoozeLabelIDsKeepTheKeysOrder) {
    const std::vector<StoreLabelKey> keys{{"b", "Z9"}, {"a", "Z2"}, {"a", "Z1"}};
    EXPECT_EQ(snoozeLabelIDs(keys, "a"), (std::vector<std::string>{"Z2", "Z1"}));
    EXPECT_TRUE(snoozeLabelIDs(keys, "c").empty());
}

// Works on literal indexes, so the merge rule is tested apart from SQL. Each input must already be
// newest first.
TEST(StoreThreadIndex, MergesNewestFirstWithTheEarlierIndexWinningTies) {
    // The inputs carry the fyi section and the merge is asked for later, so the results show that
    // the id comes from the argument and not from the inputs.
    const auto section = ThreadSection::ID::stack(StackKind::fyi);
    const StoreThreadIndex a{section, {1, 2, 3}, {500, 300, 100}};
    const StoreThreadIndex b{section, {11, 12}, {400, 300}};
    const StoreThreadIndex c{section, {21}, {300}};
    const StoreThreadIndex empty{section};
    const auto later = ThreadSection::ID::later();

    // Row 1 (500) and row 11 (400) come first. At 300 three indexes tie, and their order in the
    // list decides: 2 from a, 12 from b, 21 from c. Row 3 (100) is last. The empty index between a
    // and b adds nothing and does not disturb the ties.
    EXPECT_EQ(StoreThreadIndex::merged({a, empty, b, c}, later),
              (StoreThreadIndex{later, {1, 11, 2, 12, 21, 3}, {500, 400, 300, 300, 300, 100}}));
    // With one index that has rows, these pass through unchanged.
    EXPECT_EQ(StoreThreadIndex::merged({empty, b}, later), (StoreThreadIndex{later, b.rowIDs, b.dates}));
    // No rows at all still gives an index with the asked section id, both for an empty input and,
    // below, for no input.
    EXPECT_EQ(StoreThreadIndex::merged({empty}, later), StoreThreadIndex{later});
    EXPECT_EQ(StoreThreadIndex::merged({}, later), StoreThreadIndex{later});
}

// Fills a store with two accounts, one space and a's two snooze labels, and offers helpers to add
// threads, copies and labels. Order matters: threads come first, since the copy into a space reads
// the stored thread.
class StoreThreadIndexTest : public StoreFixture {
protected:
    void SetUp() override {
        // The capital letter is on purpose: the messages of the needs-reply test spell this
        // address in other cases.
        addAccount("a", "Ann@example.com");
        addAccount("b", "bea@example.com");
        write([](Connection& db) {
            db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Work', 'mail', 0)");
            // The role, not the name, is the same for both labels: 'Snoozed' and 'Later' both act
            // as snooze labels. Account b has none; a test that needs one for b adds it itself.
            db.execute("INSERT INTO label (account_id, id, name, type, role) VALUES "
                       "('a', 'Z1', 'Snoozed', 'user', 'snoozed'), ('a', 'Z2', 'Later', 'user', 'snoozed')");
        });
    }

    // The field order matters, since tests fill it by position. The defaults describe a read
    // must-see thread in the inbox, so a test spells out only what differs.
    struct IndexThread {
        std::string account;
        std::string id;
        // An age, so a larger number means an older thread, which stands later in the list.
        std::int64_t lastDate;  // milliseconds before now
        Stack stack = Stack::mustSee;
        bool inInbox = true;
        bool isUnread = false;
        std::vector<MailAddress> participants{};
    };

    // Threads are stored through the store's own column writer, so participants are JSON as the
    // sync writes them.
    void addIndexThreads(const std::vector<IndexThread>& threads) {
        // All threads go in by one write, in list order. That order shows in the row ids, which
        // decide between threads of one date in the snoozed place: the one stored later comes
        // first.
        write([&](Connection& db) {
            for (const auto& t : threads) {
                MailRecords::insert(db, MailThread::withParticipants(t.account, t.id, std::nullopt, std::nullopt,
                                                                     t.participants, indexDate(t.lastDate), 1,
                                                                     t.isUnread, t.inInbox, t.stack, false, std::nullopt));
            }
        });
    }
    void addToSpace(const std::string& account, const std::string& thread) {
        write([&](Connection& db) {
            // Copies inbox state, stack, date and unread flag as they are stored now. The thread
            // must exist, because the result is dereferenced unchecked, and a later change to the
            // thread does not reach the copy through this helper.
            const auto stored = MailThread::fetchOne(db, account, thread);
            MailRecords::insert(db, ThreadSpace{account, thread, "s1", stored->inInbox, stored->stack,
                                                stored->lastDate, stored->isUnread});
        });
    }
    // Adds one row per label, so a thread labelled twice has two rows in thread_label. The snoozed
    // tests use this to provoke duplicates.
    void labelThread(const std::string& account, const std::string& thread, const std::string& label) {
        write([&](Connection& db) {
            db.execute("INSERT INTO thread_label (account_id, thread_id, label_id) VALUES (:a, :t, :l)",
                       {{":a", account}, {":t", thread}, {":l", label}});
        });
    }
    static Timestamp indexDate(std::int64_t beforeNow) {
        // For example an age of 100 gives 1'793'534'399'900.
        return Timestamp{Timestamp::fromDate(kIndexNow).milliseconds - beforeNow};
    }
    // The account is part of the key, since a thread id alone does not identify a thread. The
    // thread must be stored: an absent one leaves nothing to dereference.
    std::int64_t rowIDOf(const std::string& account, const std::string& thread) {
        return read([&](Connection& db) {
            return *db.fetchInt64("SELECT rowid FROM thread WHERE account_id = :a AND id = :t",
                                  {{":a", account}, {":t", thread}});
        });
    }
    // Keeps the order given, so comparing with the result checks the order of the rows and not
    // just which rows are there.
    std::vector<std::int64_t> rowIDsOf(const std::vector<std::pair<std::string, std::string>>& threads) {
        std::vector<std::int64_t> ids;
        for (const auto& thread : threads) ids.push_back(rowIDOf(thread.first, thread.second));
        return ids;
    }
    std::vector<StoreThreadIndex> readIndex(const ThreadQuery& query) {
        // The mailbox is loaded inside the same read as the rows, so its spaces and labels belong
        // to the same state of the store.
        return read([&](Connection& db) { return StoreThreadIndex::read(db, query, StoreMailbox::load(db), kIndexNow); });
    }
    // readFirst must give the first rows of what read gives.
    void expectFirstRowsOfRead(const ThreadQuery& query, std::size_t limit) {
        // Takes the first section, so the query must be for a place of one section: a stack or the
        // snoozed threads.
        StoreThreadIndex expected = readIndex(query).at(0);
        // The smaller of the two sizes, because resizing beyond the end would append zeros as row
        // ids. With three rows a limit of 2 keeps two and a limit of 10 keeps three.
        expected.rowIDs.resize(std::min(limit, expected.rowIDs.size()));
        expected.dates.resize(expected.rowIDs.size());
        const StoreThreadIndex first = read([&](Connection& db) {
            // The limit goes in unchanged, also when it is 0 or beyond the number of rows; both
            // must simply give what there is.
            return StoreThreadIndex::readFirst(db, query, StoreMailbox::load(db), kIndexNow, limit);
        });
        EXPECT_EQ(first.id, expected.id);
        EXPECT_EQ(first.rowIDs, expected.rowIDs);
        EXPECT_EQ(first.dates, expected.dates);
    }
    // Gives the counts of one account by the stack text as stored, not by ordinal, so an unknown
    // stack would show under its own text.
    std::map<std::string, std::int64_t> countIndex(const ThreadQuery& query, const std::string& account) {
        return read([&](Connection& db) {
            std::map<std::string, std::int64_t> counts;
            const auto statement =
                StoreThreadIndex::statement(query, account, StoreMailbox::load(db), true, kIndexNow);
            // An account with nothing to show for the place has no statement, and the map stays
            // empty.
            if (statement) {
                db.forEachRow(statement->sql, statement->bound(),
                              [&counts](const Row& row) { counts[row.text(0)] += row.int64(1); });
            }
            return counts;
        });
    }
};

// Also covers the account filter, first pages and the lookup of a position. Equal ages of 300 in a
// and b provoke the tie, and a-archived must be missing everywhere.
TEST_F(StoreThreadIndexTest, InboxSplitsStacksAndMergesAccountsNewestFirst) {
    addIndexThreads({{"a", "a-must", 300}, {"a", "a-fyi", 200, Stack::fyi}, {"a", "a-odd", 100, Stack::low},
                     {"a", "a-archived", 50, Stack::mustSee, false}, {"b", "b-must", 300}, {"b", "b-newer", 100}});
    // A stack text this version does not know lands among the low-priority threads.
    write([](Connection& db) { db.execute("UPDATE thread SET stack = 'someday' WHERE id = 'a-odd'"); });

    const auto sections = readIndex(indexQuery(Destination::inbox()));
    // Fatal, because the sections are then read by number.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].id, ThreadSection::ID::stack(StackKind::mustSee));
    // b-newer (100) is newest. a-must and b-must share the age 300, so the smaller account id, a,
    // comes first.
    EXPECT_EQ(sections[0].rowIDs, rowIDsOf({{"b", "b-newer"}, {"a", "a-must"}, {"b", "b-must"}}));
    EXPECT_EQ(sections[0].dates, (std::vector<std::int64_t>{indexDate(100).milliseconds, indexDate(300).milliseconds,
                                                            indexDate(300).milliseconds}));
    EXPECT_EQ(sections[1].rowIDs, rowIDsOf({{"a", "a-fyi"}}));
    EXPECT_EQ(sections[2].id, ThreadSection::ID::stack(StackKind::low));
    EXPECT_EQ(sections[2].rowIDs, rowIDsOf({{"a", "a-odd"}}));

    // A limit of 2 cuts through the tie: a-must is kept and b-must is not. The limit of 10 below
    // asks for more than the three rows there are.
    expectFirstRowsOfRead(indexQuery(Destination::stack(StackKind::mustSee)), 2);
    expectFirstRowsOfRead(indexQuery(Destination::stack(StackKind::mustSee)), 10);
    // The inbox has three sections, and a first page is defined for one only, so the call throws
    // instead of picking one.
    EXPECT_THROW(read([](Connection& db) {
                     return StoreThreadIndex::readFirst(db, indexQuery(Destination::inbox()), StoreMailbox::load(db),
                                                        kIndexNow, 2);
                 }),
                 std::invalid_argument);

    ThreadQuery onlyB = indexQuery(Destination::stack(StackKind::mustSee));
    onlyB.accountID = "b";
    const auto bSections = readIndex(onlyB);
    ASSERT_EQ(bSections.size(), 1u);
    EXPECT_EQ(bSections[0].rowIDs, rowIDsOf({{"b", "b-newer"}, {"b", "b-must"}}));

    // An unknown account gives the place's one section without rows, not an empty list, so callers
    // can rely on the number of sections.
    onlyB.accountID = "nobody";
    EXPECT_EQ(readIndex(onlyB), (std::vector<StoreThreadIndex>{{ThreadSection::ID::stack(StackKind::mustSee)}}));

    // A thread is found by its key, in its own section only.
    const auto positionIn = [&](std::size_t section, const std::string& account, const std::string& thread) {
        return read([&](Connection& db) { return sections[section].positionOf(db, ThreadID{account, thread}); });
    };
    // Positions count from 0: a-must stands behind b-newer.
    EXPECT_EQ(positionIn(0, "a", "a-must"), 1);
    EXPECT_EQ(positionIn(0, "b", "b-must"), 2);
    EXPECT_EQ(positionIn(0, "b", "a-must"), std::nullopt);  // the id in another account
    EXPECT_EQ(positionIn(0, "a", "a-fyi"), std::nullopt);   // in another section
    // This thread is stored but archived, so it has a row id that no section holds; the next one
    // has no row id at all.
    EXPECT_EQ(positionIn(0, "a", "a-archived"), std::nullopt);
    EXPECT_EQ(positionIn(0, "a", "nothing"), std::nullopt);
}

TEST_F(StoreThreadIndexTest, SnoozedThreadWithTwoSnoozeLabelsIsListedAndCountedOnce) {
    // Two threads must be left out: back-in-inbox has a snooze label but is in the inbox, and
    // b-archived is archived in an account without a snooze label.
    addIndexThreads({{"a", "both", 100, Stack::fyi, false}, {"a", "one", 200, Stack::low, false},
                     {"a", "back-in-inbox", 50, Stack::fyi, true}, {"b", "b-archived", 10, Stack::fyi, false}});
    labelThread("a", "both", "Z1");
    // The second label makes the join return this thread twice; only DISTINCT in the list and
    // COUNT(DISTINCT) in the count bring it back to one.
    labelThread("a", "both", "Z2");
    labelThread("a", "one", "Z2");
    labelThread("a", "back-in-inbox", "Z1");

    const auto sections = readIndex(indexQuery(Destination::later()));
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].id, ThreadSection::ID::later());
    EXPECT_EQ(sections[0].rowIDs, rowIDsOf({{"a", "both"}, {"a", "one"}}));
    // A plain COUNT(*) would give 2 for fyi, one for each label row of "both".
    EXPECT_EQ(countIndex(indexQuery(Destination::later()), "a"),
              (std::map<std::string, std::int64_t>{{"fyi", 1}, {"low", 1}}));

    // "one" stays out of the space, and back-in-inbox joins it while still in the inbox, so the
    // snoozed place of s1 must hold "both" alone.
    addToSpace("a", "both");
    addToSpace("a", "back-in-inbox");
    EXPECT_EQ(readIndex(indexQuery(Destination::later(), "s1"))[0].rowIDs, rowIDsOf({{"a", "both"}}));
    expectFirstRowsOfRead(indexQuery(Destination::later()), 1);
}

// The first page of the snoozed place walks each account's archive newest first, gives up on the
// walk once past 256 threads fewer than one in 32 is snoozed and goes on from the labels' rows;
// an account with fewer snooze-labelled rows than asked for sorts those. Whatever the way, the
// rows are the first rows of the full read: the limits below meet each way and their changes.
TEST_F(StoreThreadIndexTest, SnoozedFirstRowsWalkTheArchiveAndGiveTheFullReadsOrder) {
    write([](Connection& db) {
        // Gives b a snooze label, so that both accounts feed the merge.
        db.execute("INSERT INTO label (account_id, id, name, type, role) VALUES ('b', 'Zb', 'Snoozed', 'user', "
                   "'snoozed')");
    });
    std::vector<IndexThread> threads;
    // The ages are 1000 to 3490 for the new- threads, 3500 for all the ties, and 3510 to 3550 for
    // old-0 to old-4.
    std::int64_t age = 1000;
    const auto archived = [&threads, &age](const std::string& id) {
        threads.push_back({"a", id, age, Stack::fyi, false});
        age += 10;
    };
    threads.push_back({"a", "woke", 10, Stack::fyi, true});  // snoozed label, back in the inbox
    // None of these 250 gets a snooze label, so a walk of a's archive meets no snoozed thread
    // before the ties, at rows 251 to 320. Row 256 falls among them, so a restart by date alone
    // has to deal with tied rows on both sides of the stop.
    for (int i = 0; i < 250; ++i) archived("new-" + std::to_string(i));
    // Seventy threads of one date, across the point where the walk gives up, stored out of id
    // order; two are snoozed, one of them under both labels.
    std::vector<std::string> tied{"tie-2", "tie-1", "tie-4", "tie-3"};
    for (int i = 0; i < 66; ++i) tied.push_back("tie-x" + std::to_string(i));
    // The age is not advanced inside this loop, which is what makes all seventy dates equal.
    for (const auto& id : tied) threads.push_back({"a", id, age, Stack::fyi, false});
    age += 10;
    for (int i = 0; i < 5; ++i) archived("old-" + std::to_string(i));
    // The age stands at 3560 now, so this is 3550, equal to old-4 in account a.
    threads.push_back({"b", "b-tie", age - 10, Stack::low, false});  // the date of old-4
    threads.push_back({"b", "b-new", 500, Stack::low, false});
    threads.push_back({"b", "b-old", age + 5000, Stack::low, false});
    // Newer than every snoozed thread of b and without a label, so b's walk has to step over it.
    threads.push_back({"b", "b-plain", 400, Stack::low, false});
    threads.push_back({"b", "b-woke", 20, Stack::low, true});
    addIndexThreads(threads);
    // With the two Z2 rows below, a has ten snooze-labelled rows but only seven snoozed threads:
    // woke is in the inbox, and tie-4 and old-2 count twice.
    for (const char* id : {"woke", "tie-1", "tie-4", "old-0", "old-1", "old-2", "old-3", "old-4"}) {
        labelThread("a", id, "Z1");
    }
    labelThread("a", "tie-4", "Z2");
    labelThread("a", "old-2", "Z2");
    for (const char* id : {"b-tie", "b-new", "b-old", "b-woke"}) labelThread("b", id, "Zb");

    const ThreadQuery later = indexQuery(Destination::later());
    const StoreThreadIndex full = readIndex(later).at(0);
    // tie-4 precedes tie-1 because it was stored later and has the larger row id. old-4 precedes
    // b-tie, on the same date, because a comes before b.
    EXPECT_EQ(full.rowIDs, rowIDsOf({{"b", "b-new"}, {"a", "tie-4"}, {"a", "tie-1"}, {"a", "old-0"}, {"a", "old-1"},
                                     {"a", "old-2"}, {"a", "old-3"}, {"a", "old-4"}, {"b", "b-tie"}, {"b", "b-old"}}));
    // b's walk reaches the end of its archive while the merge still asks for rows.
    const struct {
        std::optional<std::string> account;
        // The last limit tried, inclusive. For all accounts it is 11, more than a's ten labelled
        // rows; for a alone it is 9, below them; for b it is 5, one more than b's four.
        std::size_t lastLimit;
    } places[] = {{std::nullopt, full.rowIDs.size() + 1}, {"a", 9}, {"b", 5}};
    for (const auto& place : places) {
        ThreadQuery query = later;
        query.accountID = place.account;
        // Starts at 0, so the empty page is covered as well.
        for (std::size_t limit = 0; limit <= place.lastLimit; ++limit) {
            SCOPED_TRACE(place.account.value_or("all") + " " + std::to_string(limit));
            expectFirstRowsOfRead(query, limit);
        }
    }
}

TEST_F(StoreThreadIndexTest, SpacePlaceReadsTheCopiesOfItsMembers) {
    // a-out is the newest thread but no member of the space, so it would head the must-see section
    // if membership were ignored.
    addIndexThreads({{"a", "a-in", 100, Stack::fyi, true, true}, {"a", "a-read", 200, Stack::fyi},
                     {"a", "a-out", 50}, {"b", "b-in", 150, Stack::mustSee, true, true}});
    for (const auto& [account, thread] : std::vector<std::pair<std::string, std::string>>{
             {"a", "a-in"}, {"a", "a-read"}, {"b", "b-in"}}) {
        addToSpace(account, thread);
    }

    // A space spans accounts: the must-see thread comes from b, the fyi threads from a.
    const auto inbox = readIndex(indexQuery(Destination::inbox(), "s1"));
    EXPECT_EQ(inbox[0].rowIDs, rowIDsOf({{"b", "b-in"}}));
    EXPECT_EQ(inbox[1].rowIDs, rowIDsOf({{"a", "a-in"}, {"a", "a-read"}}));

    // Account, space, stack and unread filter together; a-read is a member of the same stack and
    // falls out by its unread flag alone.
    ThreadQuery unreadOfA = indexQuery(Destination::stack(StackKind::fyi), "s1");
    unreadOfA.accountID = "a";
    unreadOfA.filters.unreadOnly = true;
    EXPECT_EQ(readIndex(unreadOfA)[0].rowIDs, rowIDsOf({{"a", "a-in"}}));
    expectFirstRowsOfRead(indexQuery(Destination::stack(StackKind::fyi), "s1"), 1);

    // An unknown space gives no account a statement, yet the three sections come back, empty and
    // in their usual order.
    EXPECT_EQ(readIndex(indexQuery(Destination::inbox(), "s9")),
              (std::vector<StoreThreadIndex>{{ThreadSection::ID::stack(StackKind::mustSee)},
                                             {ThreadSection::ID::stack(StackKind::fyi)},
                                             {ThreadSection::ID::stack(StackKind::low)}}));
}

// The sender prefilter is a LIKE on the stored JSON text, so it needs that text to hold "/" and
// letters beyond ASCII as they are, never as JSON escapes. LIKE folds A to Z only: letters beyond
// ASCII fold in full Unicode, in any case on either side.
TEST_F(StoreThreadIndexTest, SenderFilterMatchesOnlyThatAddressInAnyLetterCase) {
    // Pairs of near misses: annYx fits ann_x if _ is a wildcard, 100ab fits 100% if % is one, and
    // "longer" contains the address of "capitals" as a prefix. The escapes \xC3\x96 are the UTF-8
    // bytes of a capital O with umlaut.
    addIndexThreads({
        {"a", "underscore", 10, Stack::fyi, true, false, {{std::nullopt, "ann_x@example.com"}}},
        {"a", "any-letter", 20, Stack::fyi, true, false, {{std::nullopt, "annYx@example.com"}}},
        {"a", "percent", 30, Stack::fyi, true, false, {{std::nullopt, "100%@example.com"}}},
        {"a", "digits", 40, Stack::fyi, true, false, {{std::nullopt, "100ab@example.com"}}},
        {"a", "slash", 50, Stack::fyi, true, false, {{"Jörg", "Jörg/Ops@Exämple.org"}, {std::nullopt, "me@x.org"}}},
        {"a", "capitals", 60, Stack::fyi, true, false, {{std::nullopt, "MiXed@Example.COM"}}},
        {"a", "longer", 70, Stack::fyi, true, false, {{std::nullopt, "mixed@example.com.evil.org"}}},
        {"a", "umlaut-capitals", 80, Stack::fyi, true, false, {{std::nullopt, "J\xC3\x96RG@Example.DE"}}},
    });
    // Reads the raw column, to check the text the LIKE works on and not only the result of the
    // filter.
    const std::string stored =
        read([](Connection& db) { return *db.fetchText("SELECT participants FROM thread WHERE id = 'slash'"); });
    EXPECT_THAT(stored, HasSubstr("\"Jörg/Ops@Exämple.org\""));

    // The same thread is looked for in lower case and in capitals, so folding is tested on the
    // filter's side as well as on the stored side.
    const struct {
        const char* filter;
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {"ann_x@example.com", {{"a", "underscore"}}},
        {"100%@example.com", {{"a", "percent"}}},
        {"jörg/ops@exämple.org", {{"a", "slash"}}},
        {"mixed@example.com", {{"a", "capitals"}}},
        {"MIXED@example.com", {{"a", "capitals"}}},
        {"j\xC3\xB6rg@example.de", {{"a", "umlaut-capitals"}}},
        {"J\xC3\x96RG@EXAMPLE.DE", {{"a", "umlaut-capitals"}}},
        {"nobody@example.com", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        ThreadQuery query = indexQuery(Destination::stack(StackKind::fyi));
        query.filters.from = Participant{"", c.filter};
        // Compares the whole list, so an extra match fails as much as a missing one.
        EXPECT_EQ(readIndex(query)[0].rowIDs, rowIDsOf(c.expected));
    }
}

TEST_F(StoreThreadIndexTest, NeedsReplyListsRecentInboxThreadsWaitingForTheUser) {
    // Each thread but the first misses one condition: the user wrote the message in "answered",
    // "old" is 31 days old against a cutoff of 30, "no-message" has no message row, and "archived"
    // is not in the inbox.
    addIndexThreads({{"a", "asks", 100}, {"a", "answered", 200}, {"a", "old", 31 * kIndexDay},
                     {"a", "no-message", 300}, {"a", "archived", 400, Stack::mustSee, false}});
    write([](Connection& db) {
        const struct {
            const char* thread;
            const char* from;
            const char* labels;
        } messages[] = {{"asks", "{\"email\":\"carl@example.com\"}", "[\"INBOX\"]"},
                        {"answered", "{\"email\":\"ann@example.com\"}", "[\"SENT\"]"},
                        {"old", "{\"email\":\"carl@example.com\"}", "[\"INBOX\"]"},
                        {"archived", "{\"email\":\"carl@example.com\"}", "[]"}};
        for (const auto& m : messages) {
            // :id serves as message id and thread id alike, so each thread gets exactly one
            // message, which is then its newest.
            db.execute("INSERT INTO message (account_id, id, thread_id, from_addr, to_addrs, date, headers, label_ids, "
                       "body_state) VALUES ('a', :id, :id, :from, '[{\"email\":\"ANN@example.com\"}]', 1, '{}', "
                       ":labels, 'loaded')",
                       {{":id", m.thread}, {":from", m.from}, {":labels", m.labels}});
        }
    });

    ThreadQuery query = indexQuery(Destination::stack(StackKind::mustSee));
    query.filters.needsReply = true;
    EXPECT_EQ(readIndex(query)[0].rowIDs, rowIDsOf({{"a", "asks"}}));
    expectFirstRowsOfRead(query, 1);
    // The count form ignores needs-reply, so it gives all four inbox threads: asks, answered, old
    // and no-message.
    EXPECT_EQ(countIndex(query, "a"), (std::map<std::string, std::int64_t>{{"mustSee", 4}}));
}

// Each source walks an index newest first, so a page costs the page, not a sort of the source.
// The snoozed place's full read starts from its labels' rows and sorts only those; its first page
// walks the archive in date order, probing the labels' thread ids gathered once.
TEST_F(StoreThreadIndexTest, EachSourceWalksAnIndexInDateOrder) {
    ThreadQuery unreadStack = indexQuery(Destination::stack(StackKind::fyi));
    unreadStack.filters.unreadOnly = true;
    ThreadQuery spaceStackUnread = indexQuery(Destination::stack(StackKind::fyi), "s1");
    spaceStackUnread.filters.unreadOnly = true;
    // index is what the first step of the plan must name, thread the lookup that a space's row
    // needs to get the thread's row id.
    const struct {
        const char* name;
        ThreadQuery query;
        std::string index;
        std::string thread;  // how a space's row reaches its thread
    } cases[] = {
        {"plain inbox", indexQuery(Destination::inbox()), "INDEX thread_inbox (", ""},
        {"plain stack", indexQuery(Destination::stack(StackKind::low)), "INDEX thread_inbox (", ""},
        {"plain stack, unread", unreadStack, "INDEX thread_inbox (", ""},
        {"space inbox", indexQuery(Destination::inbox(), "s1"), "COVERING INDEX thread_space_account_date (",
         "SEARCH t USING COVERING INDEX sqlite_autoindex_thread_1 (account_id=? AND id=?)"},
        {"space stack, unread", spaceStackUnread, "COVERING INDEX thread_space_account_date (",
         "SEARCH t USING COVERING INDEX sqlite_autoindex_thread_1 (account_id=? AND id=?)"},
        {"space snoozed", indexQuery(Destination::later(), "s1"), "COVERING INDEX thread_space_account_date (",
         "SEARCH t USING COVERING INDEX sqlite_autoindex_thread_1 (account_id=? AND id=?)"},
    };
    const StoreMailbox mailbox = indexMailbox();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto statement = StoreThreadIndex::statement(c.query, "a", mailbox, false, kIndexNow);
        ASSERT_TRUE(statement);
        // Only the SQL text is passed, without arguments, so these checks concern the form of the
        // statement and not the stored rows.
        const auto plan = read([&](Connection& db) { return detail::queryPlan(db, statement->sql); });
        std::string text;
        for (const auto& step : plan) text += step.detail + "\n";
        SCOPED_TRACE(text);
        // The first step is the outer loop, and its index decides the order in which the rows come
        // out.
        EXPECT_THAT(plan.front().detail, HasSubstr(c.index));
        EXPECT_THAT(text, HasSubstr(c.thread));
        // SQLite reports a sort as a temporary B-tree. None may appear, or the first row would
        // cost a pass over the whole source.
        EXPECT_THAT(text, ::testing::Not(HasSubstr("TEMP B-TREE")));
    }

    // Dereferenced below without a check: the place has a statement because the mailbox gives a
    // its two snooze labels.
    const auto snoozed = StoreThreadIndex::statement(indexQuery(Destination::later()), "a", mailbox, false, kIndexNow);
    const auto plan = read([&](Connection& db) { return detail::queryPlan(db, snoozed->sql); });
    std::string text;
    for (const auto& step : plan) text += step.detail + "\n";
    EXPECT_THAT(text, HasSubstr("SEARCH l USING COVERING INDEX thread_label_by_label (account_id=? AND label_id=?)"));
    EXPECT_THAT(text, HasSubstr("SEARCH t USING INDEX sqlite_autoindex_thread_1 (account_id=? AND id=?)"));
    // No check for a temporary B-tree here, since this form does sort. What must not happen is a
    // scan of a whole table or index.
    EXPECT_THAT(text, ::testing::Not(HasSubstr("SCAN")));

    const auto walk = StoreThreadIndex::archiveWalk(indexQuery(Destination::later()), "a", mailbox);
    const auto walkPlan = read([&](Connection& db) { return detail::queryPlan(db, walk->sql); });
    std::string walkText;
    for (const auto& step : walkPlan) walkText += step.detail + "\n";
    SCOPED_TRACE(walkText);
    // The whole text is compared: the index must cover the query, so that stepping over threads
    // that are not snoozed never reads the thread table.
    EXPECT_EQ(walkPlan.front().detail, "SEARCH t USING COVERING INDEX thread_archive_account_date (account_id=?)");
    EXPECT_THAT(walkText, HasSubstr("SEARCH z USING COVERING INDEX thread_label_by_label (account_id=? AND label_id=?)"));
    // The order must come from the index itself; a sort would read the whole archive before the
    // first row and defeat the early stop.
    EXPECT_THAT(walkText, ::testing::Not(HasSubstr("TEMP B-TREE")));
}

}  // namespace
}  // namespace velmo
