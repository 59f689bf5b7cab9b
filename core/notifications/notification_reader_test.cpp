/*
 * Exercises the snapshot reader against a real store with a fixed clock. Each test writes rows
 * through the fixture, adjusts the shared ledger if it needs to, then takes a snapshot and
 * inspects it. Together they pin which threads are read, which facts are filled in for them, the
 * order of the results and the badge's count.
 */
#include "core/notifications/notification_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/notifications/label_space_resolver.hpp"
#include "core/notifications/thread_space_resolver.hpp"
#include "core/queries/statement_log.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/thread_summary_record.hpp"

namespace velmo {
namespace {

// Milliseconds; the floor lies 86,400,000 ms, one day, before this moment. The clock is passed to
// the reader, so the age checks do not depend on when the tests run.
constexpr std::int64_t kReaderNow = 1'768'464'900'000;
constexpr std::int64_t kReaderFloor = kReaderNow - 86'400'000;
// Text in which the sign-in lookup finds a secret of the code kind.
constexpr const char* kReaderCode = "Your verification code: 482913";

// A real store with two accounts, "a" (ann@example.com) and "b"; the ledger sets both floors a day back.
class NotificationReaderTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a", "ann@example.com");
        addAccount("b", "bo@example.com");
        ledger.floors = {{"a", Timestamp{kReaderFloor}}, {"b", Timestamp{kReaderFloor}}};
    }

    // An unread Must-see inbox thread; `ago` milliseconds before now.
    MailThread thread(const std::string& id, std::int64_t ago, const std::string& account = "a") {
        // Ann is the user of account "a", spelled here in capitals so that passing over the user
        // among the participants has to ignore case. Cleo is then the sender expected when a
        // thread has no messages.
        return MailThread::withParticipants(account, id, "Subject " + id, "Snippet " + id,
                                            {{.name = "Ann", .email = "ANN@example.com"},
                                             {.name = "Cleo", .email = "cleo@example.org"}},
                                            Timestamp{kReaderNow - ago}, 1, true, true, Stack::mustSee, false, "h");
    }
    void add(const MailThread& row) {
        write([&](Connection& db) { MailRecords::insert(db, row); });
    }
    // Stores the message under account "a", so the thread named must be one of that account's.
    void addMessage(const std::string& threadID, const std::string& id, std::int64_t ago, MailAddress from) {
        write([&](Connection& db) {
            MailRecords::insert(db, Message{.accountID = "a",
                                            .id = id,
                                            .threadID = threadID,
                                            .from = std::move(from),
                                            .date = Timestamp{kReaderNow - ago}});
        });
    }
    void sql(const std::string& text) {
        write([&](Connection& db) { db.execute(text); });
    }

    // Uses the ledger as the test has left it, so changes to it must come before this call.
    NotificationSnapshot snapshot(const NotificationSpaceResolving& resolver, std::set<ThreadRef> restore = {}) {
        return read([&](Connection& db) {
            return NotificationReader::snapshot(db, ledger, resolver, Timestamp{kReaderNow}, restore);
        });
    }
    // The temporary resolver lives until the whole call has finished, so passing it by reference
    // is fine here.
    NotificationSnapshot snapshot(std::set<ThreadRef> restore = {}) { return snapshot(ThreadSpaceResolver{}, restore); }

    // Matches on the thread id alone, so ids must differ between accounts within a test. The
    // pointer leads into the snapshot given, which has to outlive its use.
    static const NotifiableThread* find(const NotificationSnapshot& snapshot, const std::string& id) {
        for (const NotifiableThread& thread : snapshot.threads) {
            if (thread.ref.threadID == id) return &thread;
        }
        return nullptr;
    }

    NotificationLedger ledger;
};

// With the accounts gone, the result equals a default snapshot: no accounts, no threads and a
// count of zero.
TEST_F(NotificationReaderTest, AnEmptyDatabaseGivesNothing) {
    sql("DELETE FROM account");
    EXPECT_EQ(snapshot(), NotificationSnapshot{});
}

// The thread exactly 86,400,000 ms old sits on the floor and is left out, while the one a
// millisecond younger is in. The threads two and three days old come in only through the ledger
// and the restore set. Account "b" has lost its floor, so its minute-old thread is measured from
// now and left out. The thread a summary names but the store lacks is dropped without an error.
TEST_F(NotificationReaderTest, TheWindowHoldsThreadsStrictlyAfterTheFloorOrTracked) {
    add(thread("at-floor", kReaderNow - kReaderFloor));
    add(thread("after-floor", kReaderNow - kReaderFloor - 1));
    add(thread("tracked-old", 2 * 86'400'000));
    add(thread("restored-old", 3 * 86'400'000));
    add(thread("new-account", 60'000, "b"));
    ledger.floors.erase("b");
    ledger.posted[{"a", "tracked-old"}] = {};
    ledger.summaries["all"].threads = {{"a", "missing"}};
    const NotificationSnapshot result = snapshot({{"a", "restored-old"}});
    // Account "b" is still listed, although it has neither a floor nor a thread in the result.
    EXPECT_EQ(result.accountIDs, (std::vector<std::string>{"a", "b"}));
    std::vector<std::string> ids;
    for (const NotifiableThread& read : result.threads) ids.push_back(read.ref.threadID);
    // The order is that of the references, here by thread id, and not that of the dates.
    EXPECT_EQ(ids, (std::vector<std::string>{"after-floor", "restored-old", "tracked-old"}));
}

// Thread t1000 is 1,000 ms old and t2000 is 2,000 ms old, so of the 1,001 rows the limit drops
// t2000, the oldest. Once the ledger tracks it, it is fetched on its own and comes on top of the
// thousand. It is last because its id sorts last.
TEST_F(NotificationReaderTest, TheWindowKeepsTheNewestThousandPerAccount) {
    write([&](Connection& db) {
        for (int i = 0; i < 1001; ++i) MailRecords::insert(db, thread("t" + std::to_string(1000 + i), 1000 + i));
    });
    EXPECT_EQ(snapshot().threads.size(), 1000u);
    EXPECT_EQ(find(snapshot(), "t2000"), nullptr);
    ledger.posted[{"a", "t2000"}] = {};
    const NotificationSnapshot tracked = snapshot();
    EXPECT_EQ(tracked.threads.size(), 1001u);
    EXPECT_EQ(tracked.threads.back().ref.threadID, "t2000");
}

TEST_F(NotificationReaderTest, AReadOrArchivedThreadCarriesItsStoredStateOnly) {
    MailThread readRow = thread("read", 60'000);
    readRow.isUnread = false;
    MailThread archived = thread("archived", 60'000);
    archived.inInbox = false;
    archived.stack = Stack::low;
    add(readRow);
    add(archived);
    // The message and the space row below are stored so that the missing sender and spaces show
    // that the reader did not look for them, rather than that there was nothing to find.
    addMessage("read", "m1", 60'000, {.name = "Cleo", .email = "cleo@example.org"});
    sql("INSERT INTO space (id, name, icon, sort_order) VALUES ('w', 'Work', 'briefcase', 0);"
        "INSERT INTO thread_space VALUES ('a', 'read', 'w', 1, 'mustSee', 0, 0)");
    const NotificationSnapshot result = snapshot();
    ASSERT_EQ(result.threads.size(), 2u);
    // Comparing the whole thread also pins that the fields not named here keep their defaults.
    // "archived" sorts before "read", hence the index.
    EXPECT_EQ(result.threads[0], (NotifiableThread{.ref = {"a", "archived"},
                                                   .stack = Stack::low,
                                                   .isUnread = true,
                                                   .inInbox = false,
                                                   .lastDate = Timestamp{kReaderNow - 60'000},
                                                   .subject = "Subject archived",
                                                   .preview = "Snippet archived"}));
    EXPECT_FALSE(result.threads[1].isUnread);
    EXPECT_EQ(result.threads[1].sender, std::nullopt);
    EXPECT_TRUE(result.threads[1].spaces.empty());
}

// Three threads cover the ways a sender is found: the user's own newest message, someone else's
// newest message, and no message at all.
TEST_F(NotificationReaderTest, TheUsersOwnNewestMessageIsKnownWhateverItsCase) {
    add(thread("mine", 60'000));
    addMessage("mine", "m1", 120'000, {.name = "Cleo", .email = "cleo@example.org"});
    addMessage("mine", "m2", 60'000, {.name = "Ann", .email = "Ann@Example.COM"});
    add(thread("theirs", 60'000));
    addMessage("theirs", "m3", 120'000, {.name = "Ann", .email = "ann@example.com"});
    // Same date: the greater id is the newest.
    addMessage("theirs", "m4", 60'000, {.name = "Bea", .email = "bea@example.org"});
    // m4 and m5 share a date, so Dan is expected only if the greater id wins.
    addMessage("theirs", "m5", 60'000, {.name = "Dan", .email = "dan@example.org"});
    add(thread("silent", 60'000));
    const NotificationSnapshot result = snapshot();
    const NotifiableThread* mine = find(result, "mine");
    // Stops the test before the pointer is dereferenced if the thread is not there.
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->newestIsFromUser);
    EXPECT_TRUE(mine->userTookPart);
    // The comparison ignores case, but the sender is reported as the message spells it.
    EXPECT_EQ(mine->sender, (MailAddress{.name = "Ann", .email = "Ann@Example.COM"}));
    EXPECT_EQ(mine->loginSecret, std::nullopt);
    const NotifiableThread* theirs = find(result, "theirs");
    EXPECT_FALSE(theirs->newestIsFromUser);
    // Ann wrote the older message, so she took part although the newest is not hers.
    EXPECT_TRUE(theirs->userTookPart);
    EXPECT_EQ(theirs->sender->email, "dan@example.org");
    // No messages: the first participant who is not the user.
    const NotifiableThread* silent = find(result, "silent");
    EXPECT_FALSE(silent->newestIsFromUser);
    EXPECT_FALSE(silent->userTookPart);
    EXPECT_EQ(silent->sender, (MailAddress{.name = "Cleo", .email = "cleo@example.org"}));
    EXPECT_EQ(silent->summaryLine, std::nullopt);
}

// The stale thread's summary was made for m2, but m3 is newer, so that summary must not be shown.
TEST_F(NotificationReaderTest, TheSummaryLineMustBeOfTheNewestMessage) {
    add(thread("current", 60'000));
    addMessage("current", "m1", 60'000, {.email = "cleo@example.org"});
    add(thread("stale", 60'000));
    addMessage("stale", "m2", 120'000, {.email = "cleo@example.org"});
    addMessage("stale", "m3", 60'000, {.email = "cleo@example.org"});
    write([&](Connection& db) {
        MailRecords::insert(db, ThreadSummaryRecord::made("a", "current", "m1", "They want a date", std::nullopt,
                                                          Timestamp{kReaderNow}));
        MailRecords::insert(db, ThreadSummaryRecord::made("a", "stale", "m2", "Old news", std::nullopt,
                                                          Timestamp{kReaderNow}));
    });
    const NotificationSnapshot result = snapshot();
    EXPECT_EQ(find(result, "current")->summaryLine, "They want a date");
    EXPECT_EQ(find(result, "stale")->summaryLine, std::nullopt);
}

// Tries both sides of each age limit: 900 seconds old is already too old, while 300 seconds ahead
// is still accepted.
TEST_F(NotificationReaderTest, LooksForASignInSecretOnlyInRecentMail) {
    const struct {
        const char* name;
        std::int64_t ago;
        bool asked;
    } cases[] = {
        {"899 s old", 899'000, true},
        {"900 s old", 900'000, false},
        {"300 s ahead", -300'000, true},
        {"301 s ahead", -301'000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reuses the thread id "t", so the row of the case before has to go first.
        sql("DELETE FROM thread");
        MailThread row = thread("t", c.ago);
        // No message is stored, so the newest one cannot count as the user's own, and the code can
        // come only from the snippet.
        row.snippet = kReaderCode;
        add(row);
        NotificationSnapshot result;
        // The lookup judges the age itself too: the statements it runs show whether it was asked.
        const std::vector<std::string> statements = read([&](Connection& db) {
            // Collects the text of the statements run during the snapshot, which is itself kept in
            // result for the checks below.
            return detail::statementsRun(db, [&] {
                result = NotificationReader::snapshot(db, ledger, ThreadSpaceResolver{}, Timestamp{kReaderNow}, {});
            });
        });
        // Recognizes the lookup by how its statement begins. If that query is reworded, this
        // prefix must change with it, or the cases that expect a lookup will fail.
        const bool asked = std::any_of(statements.begin(), statements.end(), [](const std::string& text) {
            return text.starts_with("SELECT last_date, subject, snippet FROM thread");
        });
        EXPECT_EQ(asked, c.asked);
        ASSERT_EQ(result.threads.size(), 1u);
        EXPECT_EQ(result.threads[0].loginSecret, c.asked ? std::optional(LoginSecret::Kind::code) : std::nullopt);
    }
}

// Zed comes first by its sort order of 0. The two spaces named Bee tie on order and name, so their
// ids decide, "a" before "b". Thread t2 has no space rows and gets an empty list.
TEST_F(NotificationReaderTest, ThreadSpacesFollowTheSpacesOrderForUnreadInboxThreadsOnly) {
    add(thread("t1", 60'000));
    add(thread("t2", 60'000));
    sql("INSERT INTO space (id, name, icon, sort_order) VALUES ('z', 'Zed', 'i', 0), ('b', 'Bee', 'i', 1),"
        " ('a', 'Bee', 'i', 1);"
        "INSERT INTO thread_space VALUES ('a', 't1', 'b', 1, 'mustSee', 0, 1), ('a', 't1', 'z', 1, 'mustSee', 0, 1),"
        " ('a', 't1', 'a', 1, 'mustSee', 0, 1)");
    const NotificationSnapshot result = snapshot();
    EXPECT_EQ(find(result, "t1")->spaces,
              (std::vector<NotificationSpace>{{"z", "Zed"}, {"a", "Bee"}, {"b", "Bee"}}));
    EXPECT_TRUE(find(result, "t2")->spaces.empty());
}

// "Clients/Work" and "Work/" both become "Work", since a trailing slash does not leave an empty
// name, and a lone "/" stays as it is. The space and room roles count; the inbox label and the one
// without a role do not. Equal names are ordered by label id.
TEST_F(NotificationReaderTest, LabelSpacesAreNamedByTheLastPartOfTheirName) {
    add(thread("t1", 60'000));
    sql("INSERT INTO label (account_id, id, name, type, role) VALUES"
        " ('a', 'L1', 'Clients/Work', 'user', 'space'), ('a', 'L2', 'Work/', 'user', 'room'),"
        " ('a', 'L3', '/', 'user', 'space'), ('a', 'L4', 'Inbox', 'system', 'inbox'), ('a', 'L5', 'Plain', 'user', NULL);"
        "INSERT INTO thread_label VALUES ('a', 't1', 'L1'), ('a', 't1', 'L2'), ('a', 't1', 'L3'), ('a', 't1', 'L4'),"
        " ('a', 't1', 'L5')");
    const NotificationSnapshot result = snapshot(LabelSpaceResolver{});
    EXPECT_EQ(find(result, "t1")->spaces,
              (std::vector<NotificationSpace>{{"L3", "/"}, {"L1", "Work"}, {"L2", "Work"}}));
}

TEST_F(NotificationReaderTest, CountsUnreadMustSeeInboxThreadsIgnoringFloorsAndTheWindow) {
    // Thirty days are 2,592,000,000 ms, more than a 32-bit int holds, hence the LL suffix. This
    // thread is far below the floor and still counts.
    add(thread("old", 30 * 86'400'000LL));
    add(thread("b-new", 60'000, "b"));
    MailThread fyi = thread("fyi", 60'000);
    fyi.stack = Stack::fyi;
    add(fyi);
    MailThread read = thread("read", 60'000);
    read.isUnread = false;
    add(read);
    // The two counted are "old" and "b-new"; the others fail on the stack or on being read.
    EXPECT_EQ(snapshot().unreadMustSee, 2);
}

// By date the newest is z, then y, then x; the expected order is the reverse, so sorting by date
// could not pass.
TEST_F(NotificationReaderTest, ListsThreadsInReferenceOrderNotByDate) {
    add(thread("z", 10'000, "b"));
    add(thread("y", 20'000));
    add(thread("x", 30'000));
    std::vector<ThreadRef> refs;
    // Looping over a member of the returned temporary keeps the whole snapshot alive until the
    // loop ends.
    for (const NotifiableThread& read : snapshot().threads) refs.push_back(read.ref);
    EXPECT_EQ(refs, (std::vector<ThreadRef>{{"a", "x"}, {"a", "y"}, {"b", "z"}}));
}

TEST_F(NotificationReaderTest, AFailingQueryFailsTheWholeSnapshot) {
    // The thread has to be unread and in the inbox, or the summary table would not be queried and
    // nothing would throw.
    add(thread("t1", 60'000));
    sql("DROP TABLE thread_summary");
    EXPECT_ANY_THROW(snapshot());
}

}  // namespace
}  // namespace velmo
