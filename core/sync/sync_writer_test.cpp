/*
 * Runs SyncWriter over fetched messages and threads and checks the stored rows, the statistics and
 * the ids it reports. Small builders make the remote data, and batch() makes a writer inside one
 * transaction, runs the test's steps, restacks and returns the result. State passes from batch to
 * batch through the database, so most tests store a first version and then send a second one that
 * conflicts with it. History ids, pending local actions and learned correspondents decide what the
 * second one may change.
 */
#include "core/sync/sync_writer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/queries/stacking_fixture.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/pending_action.hpp"
#include "core/sync/remote_thread.hpp"
#include "core/sync/stored_body.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using ::testing::ElementsAre;

MailAddress syncWriterAddress(std::string email, std::optional<std::string> name = std::nullopt) {
    return MailAddress{.name = std::move(name), .email = std::move(email)};
}

// Snippet and subject are built from the date, so a thread's fields show which message they came
// from: date 100 gives "snippet of 100" and "Subject 100". Unless told otherwise the message is
// unread and in the inbox.
RemoteMessage syncWriterMessage(std::string id, std::string threadID, std::int64_t date, std::string from,
                      std::vector<std::string> labelIDs = {"INBOX", "UNREAD"}) {
    return RemoteMessage{.id = std::move(id),
                         .threadID = std::move(threadID),
                         .labelIDs = std::move(labelIDs),
                         .snippet = "snippet of " + std::to_string(date),
                         .date = Timestamp{date},
                         .from = syncWriterAddress(std::move(from)),
                         .to = {syncWriterAddress("me@example.com")},
                         .subject = "Subject " + std::to_string(date)};
}

// isComplete lets the writer treat the list as the whole thread: stored messages missing from it
// are deleted, and an empty list deletes the thread itself.
RemoteThread complete(std::string id, std::optional<std::string> historyID, std::vector<RemoteMessage> messages) {
    return RemoteThread{.id = std::move(id), .historyID = std::move(historyID), .messages = std::move(messages),
                        .isComplete = true};
}

class SyncWriterTest : public StackingFixture {
protected:
    // One batch, as the engine runs it: the writer made in the transaction, the body, then the
    // restack of learned correspondents.
    template <class Body>
    SyncWriteResult batch(Body body, ThreadProtections protections = {}) {
        return write([&](Connection& db) {
            // Without protections the writer comes from make(), as in a normal sync. With them the
            // constructor takes the test's own set, so no pending_action rows have to be stored
            // first.
            SyncWriter writer = protections.empty()
                                    ? SyncWriter::make(db, "a1", kMe, MailboxTraits::gmail())
                                    : SyncWriter(db, "a1", kMe, MailboxTraits::gmail(), protections, InboxLabels{});
            body(writer);
            // Has to follow the body, since it acts on the correspondents learned there. The
            // result is taken last.
            writer.restackIfLearned();
            return writer.result();
        });
    }
    // One thread in a batch of its own, so two calls in a row behave like two separate syncs.
    SyncWriteResult store(const RemoteThread& thread) {
        return batch([&](SyncWriter& writer) { writer.writeThread(thread); });
    }

    // Both arguments become part of the SQL text, so pass literals. The default filter needs a
    // table with an account_id column.
    std::int64_t rows(const std::string& table, const std::string& where = "account_id = 'a1'") {
        return count("SELECT count(*) FROM " + table + " WHERE " + where);
    }
    std::vector<std::string> threadLabels(const std::string& threadID) {
        return read([&](Connection& db) { return ThreadLabel::labelIDs(db, "a1", threadID); });
    }
    // A NULL column comes back as nullopt, which the history_id checks rely on.
    std::optional<std::string> text(const std::string& sql) {
        return read([&](Connection& db) { return db.fetchText(sql); });
    }
};

// The thread's fields come from different messages: the subject from the earliest (100), the
// snippet and last date from the latest (300). One unread message is enough to make the thread
// unread, and the labels are the union over both messages.
TEST_F(SyncWriterTest, WritesACompleteThreadWithLabelsAndSearchRows) {
    RemoteMessage first = syncWriterMessage("m1", "t1", 100, "ann@corp.example", {"INBOX"});
    first.from = syncWriterAddress("ann@corp.example", "Ann Lee");
    RemoteMessage second = syncWriterMessage("m2", "t1", 300, "bob@corp.example", {"INBOX", "UNREAD", "Label_7"});
    // m1 still has a snippet, so the nullopt expected below also shows that the thread does not
    // fall back to an older message's snippet.
    second.snippet.reset();
    const SyncWriteResult result = store(complete("t1", "500", {first, second}));

    EXPECT_EQ(result.stats, (SyncStats{.threadsWritten = 1, .messagesWritten = 2}));
    const MailThread thread = this->thread("a1", "t1").value();
    EXPECT_EQ(thread.subject, "Subject 100");
    EXPECT_EQ(thread.snippet, std::nullopt) << "the last message's snippet, absent here";
    EXPECT_EQ(thread.lastDate, Timestamp{300});
    EXPECT_EQ(thread.messageCount, 2);
    EXPECT_TRUE(thread.isUnread);
    EXPECT_TRUE(thread.inInbox);
    EXPECT_EQ(thread.historyID, "500");
    EXPECT_THAT(thread.participants(),
                ElementsAre(syncWriterAddress("ann@corp.example", "Ann Lee"), syncWriterAddress("bob@corp.example")));
    EXPECT_THAT(threadLabels("t1"), ElementsAre("INBOX", "Label_7", "UNREAD"));
    EXPECT_EQ(text("SELECT sender FROM search_index WHERE message_id = 'm1'"), "Ann Lee ann@corp.example");
    EXPECT_EQ(text("SELECT subject || '|' || thread_id || '|' || account_id FROM search_index WHERE message_id = 'm2'"),
              "Subject 300|t1|a1");
    EXPECT_EQ(text("SELECT body_state FROM message WHERE id = 'm1'"), "none");
    // The recipients' row shares the message's rowid, a To or Cc entry a line.
    first.cc = {syncWriterAddress("cleo@corp.example", "Cleo")};
    // The copy needs its own message id and thread id, or it would be written over m1 in t1
    // instead of adding a second message.
    store(complete("t2", "501", {[&] {
        RemoteMessage third = first;
        third.id = "m3";
        third.threadID = "t2";
        return third;
    }()}));
    // The To entry has no name, so its line is the bare address. The Cc entry puts the name before
    // the address.
    EXPECT_EQ(text("SELECT r.recipients FROM search_recipients AS r JOIN message AS m ON m.rowid = r.rowid "
                   "WHERE m.id = 'm3'"),
              "me@example.com\nCleo cleo@corp.example");
}

TEST_F(SyncWriterTest, ACompleteFetchWithoutMessagesDeletesTheThreadAndAllItsRows) {
    store(complete("t1", "5", {syncWriterMessage("m1", "t1", 100, "ann@corp.example"), syncWriterMessage("m2", "t1", 200, "ann@corp.example")}));
    // Bodies, attachments and space memberships do not come from storing a thread alone. They are
    // added here so that the deletion below has something to remove in each table.
    write([](Connection& db) {
        db.execute(R"sql(
            INSERT INTO message_body (account_id, message_id, html, text) VALUES ('a1', 'm1', NULL, 'hi');
            INSERT INTO attachment (account_id, message_id, attachment_id) VALUES ('a1', 'm2', 'x1');
            INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Corp', 'briefcase', 0);
            INSERT INTO space_rule (space_id, kind, value) VALUES ('s1', 'sender', 'ann@corp.example');
        )sql");
    });
    // The space rule was added after the first store, and memberships are worked out when a thread
    // is written. Writing the thread again under a newer history id creates the thread_space row.
    store(complete("t1", "6", {syncWriterMessage("m1", "t1", 100, "ann@corp.example"), syncWriterMessage("m2", "t1", 200, "ann@corp.example")}));
    ASSERT_EQ(rows("thread_space"), 1) << "the space rule placed the rewritten thread";

    const SyncWriteResult result = store(complete("t1", "7", {}));
    EXPECT_EQ(result.stats, (SyncStats{.threadsDeleted = 1, .messagesDeleted = 2}));
    EXPECT_THAT(result.deletedMessageIDs, ElementsAre("m1", "m2"));
    for (const char* table : {"thread", "thread_label", "message", "message_body", "attachment", "search_index",
                              "thread_space"}) {
        EXPECT_EQ(rows(table), 0) << table;
    }
}

// The stored copy has history id 200. A fetched 100 is older, so it is skipped and counted as
// stale, while 300 is written. An absent or non-numeric id cannot be compared, and then the
// fetched copy is written.
TEST_F(SyncWriterTest, AFetchedCopyOlderThanTheStoredThreadIsNotWritten) {
    const struct {
        const char* name;
        std::optional<std::string> fetched;
        bool written;
    } cases[] = {{"smaller number", "100", false},
                 {"larger number", "300", true},
                 {"absent", std::nullopt, true},
                 {"not a number", "abc", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a clean start: with the 300 of the "larger number" case still stored,
        // the next case's first store at 200 would itself be stale.
        write([](Connection& db) { db.execute("DELETE FROM thread; DELETE FROM message; DELETE FROM search_index"); });
        store(complete("t1", "200", {syncWriterMessage("m1", "t1", 100, "ann@corp.example")}));
        RemoteMessage changed = syncWriterMessage("m1", "t1", 100, "ann@corp.example");
        changed.subject = "Changed";
        const SyncWriteResult result = store(complete("t1", c.fetched, {changed}));
        EXPECT_EQ(result.stats.threadsStale, c.written ? 0 : 1);
        EXPECT_EQ(thread("a1", "t1").value().subject, c.written ? "Changed" : "Subject 100");
    }
}

TEST_F(SyncWriterTest, ACompleteFetchDropsUnlistedMessagesAndKeepsLoadedBodies) {
    store(complete("t1", "5", {syncWriterMessage("m1", "t1", 100, "ann@corp.example"), syncWriterMessage("m2", "t1", 200, "ann@corp.example")}));
    // Puts m1 in the state it has once its body is loaded. The fetched copy below carries no body,
    // so the rewrite has to keep the body state and the indexed text by itself.
    write([](Connection& db) {
        db.execute(R"sql(
            UPDATE message SET body_state = 'loaded' WHERE id = 'm1';
            UPDATE search_index SET body = 'the loaded body' WHERE message_id = 'm1';
        )sql");
    });
    RemoteMessage listed = syncWriterMessage("m1", "t1", 100, "ann@corp.example");
    // The hint would mark the thread as having an attachment if the body were not loaded yet. For
    // m1 it has to be ignored.
    listed.attachmentHint = true;
    const SyncWriteResult result = store(complete("t1", "6", {listed}));

    EXPECT_THAT(result.deletedMessageIDs, ElementsAre("m2"));
    const MailThread thread = this->thread("a1", "t1").value();
    EXPECT_FALSE(thread.hasAttachment) << "a loaded body's attachments are the body store's to tell";
    EXPECT_EQ(thread.messageCount, 1);
    EXPECT_EQ(text("SELECT body_state FROM message WHERE id = 'm1'"), "loaded");
    EXPECT_EQ(text("SELECT body FROM search_index WHERE message_id = 'm1'"), "the loaded body");
    EXPECT_EQ(rows("search_index"), 1);
}

TEST_F(SyncWriterTest, ASearchRowLeftByAnotherMessageAtTheSameRowidIsReplaced) {
    store(complete("t1", "5", {syncWriterMessage("m1", "t1", 100, "ann@corp.example")}));
    // A message row that went without its search row leaves the rowid free for the next message.
    write([](Connection& db) { db.execute("DELETE FROM message WHERE id = 'm1'"); });
    store(complete("t2", "6", {syncWriterMessage("m2", "t2", 200, "bob@corp.example")}));

    EXPECT_EQ(rows("search_index"), 1);
    // The join on rowid shows that the remaining search row belongs to m2, not merely that some
    // row exists.
    EXPECT_EQ(text("SELECT s.message_id || '|' || s.sender FROM search_index AS s JOIN message AS m ON m.rowid = s.rowid"),
              "m2|bob@corp.example");
    // group_concat would show a second entry after a comma if the recipients' row of m1 were still
    // there.
    EXPECT_EQ(text("SELECT group_concat(recipients) FROM search_recipients"), "me@example.com");
}

// A thread's full-text rows are written after its other rows: every message of several threads
// written in one batch, and of one thread rewritten in the same batch, is found through the
// full-text index itself (not only its stored columns), under its own rowid, exactly once.
TEST_F(SyncWriterTest, EveryMessageOfABatchOfThreadsIsFoundThroughTheFullTextIndex) {
    batch([](SyncWriter& writer) {
        writer.writeThread(complete("t1", "5", {syncWriterMessage("m1", "t1", 100, "ann@corp.example"),
                                                syncWriterMessage("m2", "t1", 200, "bob@corp.example"),
                                                syncWriterMessage("m3", "t1", 300, "ann@corp.example")}));
        writer.writeThread(complete("t2", "6", {syncWriterMessage("m4", "t2", 400, "bob@corp.example"),
                                                syncWriterMessage("m5", "t2", 500, "cy@corp.example")}));
        // Rewrites t1 while the rows from its first write may still be waiting. m2 is no longer
        // listed, so its full-text row must not turn up at the end of the batch.
        writer.writeThread(complete("t1", "7", {syncWriterMessage("m1", "t1", 100, "ann@corp.example"),
                                                syncWriterMessage("m3", "t1", 300, "ann@corp.example")}));
    });
    // The join asks for the same rowid and the same message id, so a row filed under the wrong
    // rowid is not found, and a row written twice would be listed twice.
    const auto found = [&](const std::string& match) {
        return read([&](Connection& db) {
            return db.fetchAll("SELECT m.id FROM search_index AS s JOIN message AS m ON m.rowid = s.rowid "
                               "AND m.id = s.message_id WHERE search_index MATCH :match ORDER BY m.id",
                               {{":match", match}}, [](const Row& row) { return row.text(0); });
        });
    };
    EXPECT_THAT(found("sender:ann"), ElementsAre("m1", "m3"));
    EXPECT_THAT(found("sender:bob"), ElementsAre("m4")) << "m2 left its thread in the rewrite";
    EXPECT_THAT(found("sender:cy"), ElementsAre("m5"));
    // The inner quotes make this a phrase: "subject" and "400" must stand side by side. The word
    // "subject" alone would match all four messages.
    EXPECT_THAT(found("subject:\"subject 400\""), ElementsAre("m4"));
    EXPECT_EQ(rows("search_index"), 4);
}

// The full-text rows wait for the end of the batch, yet every step of the batch that deletes a
// message, stores a body or hands out the connection meets them written: a message deleted
// within the batch leaves no row, the next message takes its rowid and its row alone, its body
// lands in its own row, and a statement through db() reads the rows written so far.
TEST_F(SyncWriterTest, HeldSearchRowsAreWrittenBeforeAnyStepOfTheBatchThatMeetsThem) {
    // Starts at -1 so that a batch which stopped before the count cannot be mistaken for one that
    // counted no rows.
    std::int64_t seenThroughConnection = -1;
    batch([&](SyncWriter& writer) {
        writer.writeThread(complete("t1", "5", {syncWriterMessage("m1", "t1", 100, "ann@corp.example")}));
        // Adding SPAM deletes m1, yet the call still returns its thread id so that the thread can
        // be rebuilt. A failed ASSERT_EQ leaves this lambda only, and batch() carries on with its
        // remaining steps.
        ASSERT_EQ(writer.applyLabelChanges("m1", {{.add = true, .labelIDs = {"SPAM"}}}), "t1");
        writer.rebuildThread("t1", {}, std::nullopt);
        writer.writeThread(complete("t2", "6", {syncWriterMessage("m2", "t2", 200, "bob@corp.example")}));
        // The search row of m2 is still held at this point. It has to be written before the body
        // is stored, or the text would have no row to go into.
        StoredBody body{.messageID = "m2"};
        body.body.text = "the quarterly figures";
        ASSERT_EQ(writer.storeBody(body), "t2");
        writer.writeThread(complete("t3", "7", {syncWriterMessage("m3", "t3", 300, "cy@corp.example")}));
        // Counted before t4 is written, so the expected number is 2: m1 is gone, and m2 and m3 are
        // there. The rows of m4 are left for the end of the batch.
        seenThroughConnection = writer.db().fetchInt64("SELECT count(*) FROM search_index").value_or(-1);
        writer.writeThread(complete("t4", "8", {syncWriterMessage("m4", "t4", 400, "dee@corp.example")}));
    });

    EXPECT_EQ(seenThroughConnection, 2) << "m2 and m3, written before the connection was handed out";
    EXPECT_EQ(text("SELECT group_concat(s.message_id || '|' || IFNULL(s.body, '-'), ' ') FROM search_index AS s "
                   "JOIN message AS m ON m.rowid = s.rowid AND m.id = s.message_id"),
              "m2|the quarterly figures m3|- m4|-");
    EXPECT_EQ(rows("search_index"), 3);
    // Together with the plain count below, this rules out leftovers: three rows match a message,
    // and there are three rows in total.
    EXPECT_EQ(count("SELECT count(*) FROM search_recipients AS r JOIN message AS m ON m.rowid = r.rowid"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM search_recipients"), 3);
}

// A batch that fails writes none of its held rows, and the rows of its messages roll back with it.
TEST_F(SyncWriterTest, ABatchThatFailsLeavesNoSearchRows) {
    // The exception leaves through the write call after the thread was written but before batch()
    // reaches restackIfLearned() and result().
    EXPECT_THROW(batch([](SyncWriter& writer) {
                     writer.writeThread(complete("t1", "5", {syncWriterMessage("m1", "t1", 100, "ann@corp.example")}));
                     throw std::runtime_error("the batch fails");
                 }),
                 std::runtime_error);
    EXPECT_EQ(rows("message"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM search_index"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM search_recipients"), 0);
}

TEST_F(SyncWriterTest, MovingAMessageToSpamDeletesItAndThenItsThread) {
    store(complete("t1", "5", {syncWriterMessage("m1", "t1", 100, "ann@corp.example")}));
    const SyncWriteResult result = batch([](SyncWriter& writer) {
        // Label changes are applied per message and return the thread it belongs to. rebuildThread
        // then finds no message left in t1 and deletes it, which is why the caller has to make
        // both calls.
        const auto threadID = writer.applyLabelChanges("m1", {{.add = true, .labelIDs = {"SPAM"}}});
        EXPECT_EQ(threadID, "t1");
        writer.rebuildThread(*threadID, {}, std::nullopt);
        // A message that is not stored gives nullopt and leaves the statistics alone. The deletion
        // through SPAM is not counted in labelChanges either, as the exact comparison below shows.
        EXPECT_EQ(writer.applyLabelChanges("unknown", {{.add = true, .labelIDs = {"X"}}}), std::nullopt);
    });
    EXPECT_EQ(result.stats, (SyncStats{.threadsDeleted = 1, .messagesDeleted = 1}));
    EXPECT_THAT(result.deletedMessageIDs, ElementsAre("m1"));
    EXPECT_EQ(thread("a1", "t1"), std::nullopt);
}

TEST_F(SyncWriterTest, LabelChangesApplyInOrder) {
    using Change = ChangeSet::LabelChange;
    // Changes run in list order: adding L1 and then removing it leaves the labels as they were,
    // while the reverse order would leave L1 behind. Added labels go to the end, so L2 follows
    // UNREAD.
    const struct {
        const char* name;
        std::vector<Change> changes;
        const char* expected;
    } cases[] = {
        {"added then removed", {{.add = true, .labelIDs = {"L1"}}, {.add = false, .labelIDs = {"L1"}}},
         R"(["INBOX","UNREAD"])"},
        {"added again keeps its place", {{.add = true, .labelIDs = {"INBOX", "L2"}}}, R"(["INBOX","UNREAD","L2"])"},
        {"removed", {{.add = false, .labelIDs = {"INBOX"}}}, R"(["UNREAD"])"},
        {"nothing changes", {}, R"(["INBOX","UNREAD"])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Storing m1 again restores both default labels for the next case. Without it the last
        // case would start from the ["UNREAD"] that "removed" leaves behind.
        store(complete("t1", "5", {syncWriterMessage("m1", "t1", 100, "ann@corp.example")}));
        const SyncWriteResult result =
            batch([&](SyncWriter& writer) { EXPECT_EQ(writer.applyLabelChanges("m1", c.changes), "t1"); });
        // The count is per call, not per change: the first case makes two changes and the last one
        // none, and both count as 1.
        EXPECT_EQ(result.stats.labelChanges, 1);
        EXPECT_EQ(text("SELECT label_ids FROM message WHERE id = 'm1'"), c.expected);
    }
    write([](Connection& db) { db.execute("UPDATE message SET label_ids = 'not json' WHERE id = 'm1'"); });
    batch([](SyncWriter& writer) { writer.applyLabelChanges("m1", {{.add = true, .labelIDs = {"L3"}}}); });
    EXPECT_EQ(text("SELECT label_ids FROM message WHERE id = 'm1'"), R"(["L3"])") << "unreadable labels count as none";
}

// A history id on a thread says that the thread is stored whole up to that point. Single messages
// cannot promise that, so the marker 40 is dropped for a thread that has no id yet. Once a
// complete fetch has set one, a newer marker may move it forward.
TEST_F(SyncWriterTest, OnlyACompleteFetchGivesAThreadAHistoryID) {
    batch([](SyncWriter& writer) {
        writer.writeMessage(syncWriterMessage("m1", "t1", 100, "ann@corp.example"));
        writer.rebuildThread("t1", {syncWriterMessage("m1", "t1", 100, "ann@corp.example")}, "40");
    });
    EXPECT_EQ(thread("a1", "t1").value().historyID, std::nullopt);
    EXPECT_EQ(thread("a1", "t1").value().snippet, "snippet of 100");

    store(complete("t1", "50", {syncWriterMessage("m1", "t1", 100, "ann@corp.example")}));
    EXPECT_EQ(thread("a1", "t1").value().historyID, "50");

    const struct {
        const char* name;
        std::optional<std::string> marker;
        const char* expected;
    } markers[] = {{"newer moves it", "60", "60"},
                   {"older keeps it", "55", "60"},
                   {"absent keeps it", std::nullopt, "60"},
                   {"unreadable keeps it", "x", "60"}};
    // The cases build on each other: the first moves the id from 50 to 60, and the second sends
    // 55, which is older than 60 though newer than the id the thread began with. Their order
    // matters.
    for (const auto& m : markers) {
        SCOPED_TRACE(m.name);
        batch([&](SyncWriter& writer) { writer.rebuildThread("t1", {}, m.marker); });
        EXPECT_EQ(thread("a1", "t1").value().historyID, m.expected);
    }
    // A thread with neither messages nor a row is passed over without an error and without
    // touching the statistics.
    const SyncWriteResult nothing = batch([](SyncWriter& writer) { writer.rebuildThread("none", {}, "9"); });
    EXPECT_EQ(nothing, SyncWriteResult{});
}

TEST_F(SyncWriterTest, APendingArchiveKeepsTheThreadOutOfTheInbox) {
    store(complete("t1", "5", {syncWriterMessage("m1", "t1", 100, "ann@corp.example", {"Label_1"})}));
    // t2 is protected too but has no row yet, so there is no stored state to hold on to. It shows
    // that a protection does not keep a new thread out of the inbox.
    const ThreadProtections archive{{"t1", ThreadProtection{.inbox = true}}, {"t2", ThreadProtection{.inbox = true}}};
    const SyncWriteResult result = batch(
        [](SyncWriter& writer) {
            writer.writeThread(complete("t1", "6", {syncWriterMessage("m1", "t1", 100, "ann@corp.example", {"INBOX", "Label_2"})}));
            writer.writeThread(complete("t2", "6", {syncWriterMessage("m2", "t2", 100, "ann@corp.example", {"INBOX"})}));
        },
        archive);

    // Protection keeps the stored answer: t1 was outside the inbox, so the fetched INBOX is
    // dropped. Label_1 gives way to Label_2 as fetched.
    EXPECT_FALSE(inInboxOf("a1", "t1"));
    EXPECT_THAT(threadLabels("t1"), ElementsAre("Label_2")) << "only the inbox label is the local action's";
    EXPECT_THAT(result.protectedThreadIDs, ElementsAre("t1"));
    EXPECT_TRUE(inInboxOf("a1", "t2")) << "a thread without a row is written as Gmail has it";
    EXPECT_THAT(threadLabels("t2"), ElementsAre("INBOX"));
}

// A carried action is no longer pending, but an answer requested before it was carried may still
// show the old state. The writer compares the time of asking with the action's done_at, keeps the
// local state if the answer is too old, and clears the thread's history id so that a later pass
// fetches it again.
TEST_F(SyncWriterTest, AnAnswerAskedForBeforeAnActionWasCarriedKeepsItAndIsFetchedAgain) {
    store(complete("t1", "5", {syncWriterMessage("m1", "t1", 100, "ann@corp.example", {"Label_1"})}));
    store(complete("t2", "5", {syncWriterMessage("m2", "t2", 100, "ann@corp.example", {})}));
    // Archived here and carried to Gmail at 5000.
    write([](Connection& db) {
        MailRecords::insert(db, PendingAction{.id = "p1", .accountID = "a1", .kind = ActionKind::archive,
                                              .threadID = "t1", .createdAt = Timestamp{4000}, .state = ActionState::done});
        db.execute("UPDATE pending_action SET done_at = 5000");
    });
    // Sends the same two threads each time and varies the time of asking alone. No action touches
    // t2, so it is written as fetched in both runs.
    auto answer = [this](std::optional<Timestamp> askedSince) {
        return write([askedSince](Connection& db) {
            SyncWriter writer = SyncWriter::make(db, "a1", kMe, MailboxTraits::gmail(), askedSince);
            writer.writeThread(complete("t1", "6", {syncWriterMessage("m1", "t1", 100, "ann@corp.example", {"INBOX", "Label_2"})}));
            writer.writeThread(complete("t2", "6", {syncWriterMessage("m2", "t2", 100, "ann@corp.example", {"INBOX"})}));
            return writer.result();
        });
    };

    // 5000 equals done_at, and a tie counts as asked too early. 5001 below is the first time at
    // which the answer is believed.
    const SyncWriteResult older = answer(Timestamp{5000});
    EXPECT_FALSE(inInboxOf("a1", "t1")) << "an answer asked for before the carry still shows the thread in the inbox";
    EXPECT_THAT(threadLabels("t1"), ElementsAre("Label_2"));
    EXPECT_EQ(thread("a1", "t1").value().historyID, std::nullopt) << "the next pass fetches the thread whole";
    EXPECT_TRUE(older.protectedThreadIDs.empty()) << "nothing is owed a decision: the action is done";
    EXPECT_TRUE(inInboxOf("a1", "t2"));
    EXPECT_EQ(thread("a1", "t2").value().historyID, "6");

    answer(Timestamp{5001});
    EXPECT_TRUE(inInboxOf("a1", "t1")) << "an answer asked for after the carry is Gmail's";
    EXPECT_EQ(thread("a1", "t1").value().historyID, "6");
}

TEST_F(SyncWriterTest, ProtectedLabelsKeepTheirStoredMembership) {
    store(complete("t1", "5", {syncWriterMessage("m1", "t1", 100, "ann@corp.example", {"INBOX", "Label_1", "Label_2"})}));
    // The fetched labels are INBOX, UNREAD and Label_3. UNREAD and Label_3 are protected and were
    // not stored, so they stay out. Label_1 is protected and stored, so it stays. Label_2 has no
    // protection and is removed as fetched.
    const ThreadProtections pending{{"t1", ThreadProtection{.unread = true, .labelIDs = {"Label_1", "Label_3"}}}};
    batch(
        [](SyncWriter& writer) {
            writer.writeThread(
                complete("t1", "6", {syncWriterMessage("m1", "t1", 100, "ann@corp.example", {"INBOX", "UNREAD", "Label_3"})}));
        },
        pending);
    EXPECT_THAT(threadLabels("t1"), ElementsAre("INBOX", "Label_1"));
    EXPECT_FALSE(thread("a1", "t1").value().isUnread);

    // With allLabels the fetched list does not count at all: it is empty here, and both stored
    // labels remain.
    const ThreadProtections everything{{"t1", ThreadProtection{.allLabels = true}}};
    batch([](SyncWriter& writer) { writer.writeThread(complete("t1", "7", {syncWriterMessage("m1", "t1", 100, "x@y.example", {})})); },
          everything);
    EXPECT_THAT(threadLabels("t1"), ElementsAre("INBOX", "Label_1"));
}

TEST_F(SyncWriterTest, OnlySentMailTeachesCorrespondents) {
    RemoteMessage sent = syncWriterMessage("m1", "t1", 100, "ME@Example.com", {"SENT"});
    sent.to = {syncWriterAddress(" Bob@Corp.Example\n"), syncWriterAddress("Me@EXAMPLE.com"), syncWriterAddress("  ")};
    sent.cc = {syncWriterAddress("carol@corp.example")};
    RemoteMessage forged = syncWriterMessage("m2", "t2", 100, "me@example.com", {"INBOX"});
    forged.to = {syncWriterAddress("dave@corp.example")};

    const SyncWriteResult first = batch([&](SyncWriter& writer) {
        // Written before the sent message, because learnedCorrespondent covers the whole batch so
        // far and would already be true afterwards.
        writer.writeMessage(forged);
        EXPECT_FALSE(writer.result().learnedCorrespondent) << "a From header alone proves nothing";
        writer.writeMessage(sent);
    });
    EXPECT_TRUE(first.learnedCorrespondent);
    EXPECT_EQ(read([](Connection& db) {
                  return db.fetchAll("SELECT email FROM written_to WHERE account_id = 'a1' ORDER BY email", {},
                                     [](const Row& row) { return row.text(0); });
              }),
              (std::vector<std::string>{"bob@corp.example", "carol@corp.example"}));

    // Both recipients are in written_to by now, so the same message teaches nothing new and asks
    // for no restack.
    const SyncWriteResult again = batch([&](SyncWriter& writer) { writer.writeMessage(sent); });
    EXPECT_FALSE(again.learnedCorrespondent);
}

// The sent message lies in another thread, t9, so the promo thread is not written in either batch.
// A change of its stack can come from restackIfLearned() alone.
TEST_F(SyncWriterTest, ANewCorrespondentRestacksQuietThreadsOnceBackfillIsDone) {
    addThread("a1", "promo", people({"bob@corp.example", kMe}), Stack::low);
    addMessage("a1", "promo", "promo-m1", 100, "bob@corp.example", {"INBOX", "CATEGORY_PROMOTIONS"});
    RemoteMessage sent = syncWriterMessage("s1", "t9", 100, kMe, {"SENT"});
    sent.to = {syncWriterAddress("bob@corp.example")};
    const auto send = [&](SyncWriter& writer) { writer.writeMessage(sent); };

    EXPECT_TRUE(batch(send).learnedCorrespondent);
    EXPECT_EQ(stackOf("a1", "promo"), Stack::low) << "backfill not done";

    write([](Connection& db) {
        // written_to has to be emptied as well: with Bob still known, the second send would learn
        // nobody and the restack would not run, whatever backfill_done_at says.
        db.execute("DELETE FROM written_to; UPDATE account SET backfill_done_at = 1000 WHERE id = 'a1'");
    });
    batch(send);
    EXPECT_EQ(stackOf("a1", "promo"), Stack::mustSee);
}

// A thread's stack is decided when it is written, with the correspondents known at that moment.
// promo comes before the sent message and stays low, as backfill is not done and the closing
// restack leaves it alone. promo2 comes after and is a must-see.
TEST_F(SyncWriterTest, ThreadsDecidedInTheBatchSeeItsCorrespondents) {
    RemoteMessage sent = syncWriterMessage("s1", "t9", 100, kMe, {"SENT"});
    sent.to = {syncWriterAddress("bob@corp.example")};
    batch([&](SyncWriter& writer) {
        writer.writeThread(complete("promo", "5", {syncWriterMessage("p1", "promo", 100, "bob@corp.example",
                                                           {"INBOX", "CATEGORY_PROMOTIONS"})}));
        writer.writeMessage(sent);
        writer.writeThread(complete("promo2", "5", {syncWriterMessage("p2", "promo2", 100, "bob@corp.example",
                                                            {"INBOX", "CATEGORY_PROMOTIONS"})}));
    });
    EXPECT_EQ(stackOf("a1", "promo"), Stack::low);
    EXPECT_EQ(stackOf("a1", "promo2"), Stack::mustSee);
}

// When no one else has written, the sender alone would say little, so recipients are added. Own
// addresses and repeats are dropped whatever their case, keeping the first spelling, so Bob
// appears once. The messages are passed newest first, yet the names come from the one dated 100,
// and Carol from the later one is not listed.
TEST_F(SyncWriterTest, AThreadOnlyTheAccountWroteNamesItsRecipients) {
    RemoteMessage first = syncWriterMessage("m1", "t1", 100, "Me@Example.com", {"SENT"});
    first.to = {syncWriterAddress("bob@corp.example", "Bob"), syncWriterAddress("ME@example.com"), syncWriterAddress("BOB@corp.example")};
    RemoteMessage second = syncWriterMessage("m2", "t1", 200, "me@example.com", {"SENT"});
    second.to = {syncWriterAddress("carol@corp.example")};
    store(complete("t1", "5", {second, first}));
    EXPECT_THAT(thread("a1", "t1").value().participants(),
                ElementsAre(syncWriterAddress("Me@Example.com"), syncWriterAddress("bob@corp.example", "Bob")));
}

TEST_F(SyncWriterTest, UnappliedChangesForgetOnlyOlderHistory) {
    store(complete("old", "100", {syncWriterMessage("m1", "old", 100, "ann@corp.example")}));
    store(complete("new", "900", {syncWriterMessage("m2", "new", 100, "ann@corp.example")}));
    // Makes a stored thread without a history id, since it was not fetched whole.
    batch([](SyncWriter& writer) {
        writer.writeMessage(syncWriterMessage("m3", "bare", 100, "ann@corp.example"));
        writer.rebuildThread("bare", {}, std::nullopt);
    });
    std::vector<std::string> forgotten;
    batch([&](SyncWriter& writer) {
        // Given 500 for each thread, "old" at 100 is behind and loses its id, while "new" at 900
        // already covers the changes and keeps it. "bare" has no id to lose but is returned too,
        // because it still needs a fetch. "unknown" has no row and is left out.
        forgotten = writer.forgetHistory({{"old", "500"}, {"new", "500"}, {"bare", "500"}, {"unknown", "500"}});
    });
    EXPECT_THAT(forgotten, ElementsAre("bare", "old"));
    EXPECT_EQ(thread("a1", "old").value().historyID, std::nullopt);
    EXPECT_EQ(thread("a1", "new").value().historyID, "900");
}

TEST_F(SyncWriterTest, TheAccountHistoryIDOnlyMovesForward) {
    const struct {
        const char* name;
        std::optional<std::string> stored, batch, expected;
    } cases[] = {{"newer batch", "100", "200", "200"},
                 {"older batch", "300", "200", "300"},
                 {"nothing stored", std::nullopt, "200", "200"},
                 {"batch without one", "300", std::nullopt, "300"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write([&](Connection& db) {
            // The account starts in an error state, so each case also shows that finishing a delta
            // clears it, even when the history id does not move.
            db.execute("UPDATE account SET history_id = :h, sync_state = 'error', sync_error = 'x' WHERE id = 'a1'",
                       {{":h", c.stored}});
        });
        // The larger id wins: 100 then 200 gives 200, and 300 then 200 stays at 300. A batch
        // without an id leaves the stored one in place.
        batch([&](SyncWriter& writer) { writer.finishDelta(c.batch); });
        EXPECT_EQ(text("SELECT history_id FROM account WHERE id = 'a1'"), c.expected);
        // The two columns are joined, so an error text left behind would show up as "idlex".
        EXPECT_EQ(text("SELECT sync_state || coalesce(sync_error, '') FROM account WHERE id = 'a1'"), "idle");
    }
}

TEST_F(SyncWriterTest, AFailingStatementRollsTheWholeBatchBack) {
    write([](Connection& db) {
        // ABORT undoes the failing statement and leaves the transaction open, so the earlier rows
        // go away only if the exception makes the whole write roll back. The trigger fires for
        // Label_bad alone, which lets the first thread and finishDelta through. Being TEMP, it
        // exists just on the connection that created it.
        db.execute(R"sql(
            CREATE TEMP TRIGGER refuse_label BEFORE INSERT ON main.thread_label WHEN NEW.label_id = 'Label_bad'
            BEGIN SELECT RAISE(ABORT, 'refused'); END
        )sql");
    });
    // Sent mail to Bob, so that the batch also adds a written_to row before it fails and the
    // rollback has one to take back.
    RemoteMessage sent = syncWriterMessage("m1", "t1", 100, kMe, {"SENT", "INBOX"});
    sent.to = {syncWriterAddress("bob@corp.example")};
    EXPECT_THROW(batch([&](SyncWriter& writer) {
                     writer.writeThread(complete("t1", "5", {sent}));
                     writer.finishDelta("900");
                     writer.writeThread(complete("t2", "5", {syncWriterMessage("m2", "t2", 100, "ann@corp.example", {"Label_bad"})}));
                 }),
                 std::exception);
    for (const char* table : {"thread", "thread_label", "message", "search_index", "written_to"}) {
        EXPECT_EQ(rows(table), 0) << table;
    }
    // finishDelta had already stored 900 in this batch. Had that survived, the next sync would
    // start after changes whose rows were rolled back.
    EXPECT_EQ(text("SELECT history_id FROM account WHERE id = 'a1'"), std::nullopt);
}

}  // namespace
}  // namespace velmo
