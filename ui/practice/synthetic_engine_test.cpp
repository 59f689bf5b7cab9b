/*
 * Checks what the engine writes into its store when a synthetic thread is first touched. Most of
 * the tests build the engine with makeEngine, trigger seeding through perform, composer or the
 * seed helper, and then read the tables back. Expected values come from the mailbox's own
 * baseProfile and generatedSummary for the same index, so rows and generator have to agree.
 * Further tests cover a store handed in from outside, the draft folder, the mapping between spaces
 * and labels, and the bytes of invented attachments.
 */
#include "ui/practice/synthetic_engine.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/accounts/mail_action_engine.hpp"
#include "core/practice/in_memory_gmail.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/thread_label.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/practice/synthetic_engine_fixture.hpp"
#include "ui/sources/store_mail_composer.hpp"
#include "ui/sources/store_thread_actions.hpp"

namespace velmo {
namespace {

class SyntheticEngineTest : public SyntheticEngineFixture {
protected:
    // The first index of the mailbox whose profile and generated summary pass the test.
    int firstIndex(const std::function<bool(const SyntheticInbox::Profile&, const ThreadSummary&)>& test) const {
        // Indexes 0 to 2 are the ones placeGuideThreads can override, so the search begins with
        // the ordinary threads behind them.
        for (int index = 3; index < mailbox.count; ++index) {
            const auto profile = mailbox.baseProfile(index);
            if (test(profile, mailbox.generatedSummary(index, profile))) return index;
        }
        // ADD_FAILURE marks the test failed without leaving the function, so a value still has to
        // be returned and the test runs on with index 0.
        ADD_FAILURE() << "no such thread in the mailbox";
        return 0;
    }
    // The index part matches the ids generatedSummary builds, but the account is the caller's
    // choice. Tests pair an index with an account its profile may not have drawn, such as
    // account-3 with index 5.
    static ThreadID thread(const std::string& account, int index) {
        return ThreadID{account, "thread-" + std::to_string(index)};
    }
    std::vector<std::string> labelsOf(const ThreadID& id) {
        return read([id](Connection& db) { return ThreadLabel::labelIDs(db, id.accountID, id.threadID); });
    }
    std::vector<std::string> column(const std::string& sql) {
        return read([sql](Connection& db) {
            return db.fetchAll(sql, {}, [](const Row& row) { return row.text(0); });
        });
    }
    // seedThreads works on the built action engine, so that one is awaited first. The accounts
    // argument names accounts to seed in addition to those the thread ids carry.
    void seed(std::vector<ThreadID> threads, std::set<std::string> accounts = {}) {
        auto built = await(engine->actionEngine());
        await(engine->seedThreads(std::move(threads), std::move(accounts), built));
    }
};

// An observer on the store's writer records the set of tables touched by each commit. The first
// recorded set shows what was written together, and the number of sets shows whether a later
// seeding wrote at all.
TEST_F(SyntheticEngineTest, FirstActionSeedsAccountAndThreadInOneTransactionAndASecondWritesNothing) {
    makeEngine();
    const Store store = scratch();
    std::mutex mutex;
    std::vector<std::set<std::string>> commits;
    const auto registration = store.writer()->observers().add([&](const std::set<std::string>& tables) {
        // The test body reads the same vector, so both sides take the mutex before touching it.
        std::lock_guard lock(mutex);
        if (!tables.empty()) commits.push_back(tables);
    });

    const ThreadID five = thread("account-3", 5);
    // Nothing was seeded beforehand, so the trash action itself has to bring in the account, its
    // labels and the thread.
    const auto outcome = await(engine->perform(ThreadAction::trash(), {five}));
    EXPECT_TRUE(std::holds_alternative<ThreadActionOutcome::Done>(outcome.value));
    {
        std::lock_guard lock(mutex);
        ASSERT_FALSE(commits.empty());
        // All four tables must appear in the first commit, otherwise a reader could see a thread
        // whose account or labels are not there yet. Later commits may touch the thread again for
        // the action, but not the account.
        EXPECT_TRUE(commits[0].contains("account") && commits[0].contains("label") && commits[0].contains("thread") &&
                    commits[0].contains("thread_label"));
        for (std::size_t i = 1; i < commits.size(); ++i) EXPECT_FALSE(commits[i].contains("account"));
    }
    EXPECT_EQ(column("SELECT id || ' ' || email FROM account"),
              std::vector<std::string>{"account-3 hello@lindenstudio.example.com"});
    // The order counts: three system labels, the snoozed label with its role, then one user label
    // per space in mailbox order. ORDER BY rowid below compares this with the order of insertion.
    std::vector<std::string> labels{"INBOX|INBOX|system|", "UNREAD|UNREAD|system|", "TRASH|TRASH|system|",
                                    "synthetic-snoozed|Snoozed|user|snoozed"};
    for (const auto& space : mailbox.spaces) labels.push_back(space.id + "|Spaces/" + space.name + "|user|space");
    // In SQL, joining text with NULL gives NULL, so ifnull keeps a label without a role from
    // losing its whole line.
    EXPECT_EQ(column("SELECT id || '|' || name || '|' || type || '|' || ifnull(role, '') FROM label "
                     "WHERE account_id = 'account-3' ORDER BY rowid"),
              labels);

    const auto profile = mailbox.baseProfile(5);
    const auto summary = mailbox.generatedSummary(5, profile);
    const auto row = read([five](Connection& db) { return MailThread::fetchOne(db, five.accountID, five.threadID); });
    ASSERT_TRUE(row);
    EXPECT_EQ(row->lastDate, Timestamp::fromDate(summary.lastDate));
    EXPECT_EQ(row->messageCount, summary.messageCount);
    const std::map<StackKind, Stack> stacks{
        {StackKind::mustSee, Stack::mustSee}, {StackKind::fyi, Stack::fyi}, {StackKind::low, Stack::low}};
    EXPECT_EQ(row->stack, stacks.at(profile.stack));
    EXPECT_EQ(row->hasAttachment, profile.hasAttachment);
    // Seeding for an action leaves the subject empty; the reply test further down finds it filled
    // in.
    EXPECT_FALSE(row->subject);

    // The second seeding of the same thread finds everything written and writes nothing.
    const auto before = commits.size();
    seed({five});
    std::lock_guard lock(mutex);
    EXPECT_EQ(commits.size(), before);
}

TEST_F(SyntheticEngineTest, SnoozedThreadsLeaveTheInboxWithTheirWakeTime) {
    // The mailbox gets the engine's clock, because wake times are computed relative to the
    // mailbox's now.
    mailbox = SyntheticInbox(InboxScenario::standard, WallTime(kEngineNow));
    // A non-low thread is snoozed when its draw modulo 1000 is below 6, and a low one is not
    // snoozed at all. Such threads are rare enough that the index is searched for rather than
    // fixed.
    const int index = firstIndex([](const auto& profile, const auto& summary) {
        return profile.isSnoozed && summary.snoozedUntil.has_value();
    });
    makeEngine();
    const ThreadID id = thread("account-1", index);
    seed({id});
    EXPECT_EQ(count("SELECT in_inbox FROM thread WHERE id = '" + id.threadID + "'"), 0);
    const auto labels = labelsOf(id);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "synthetic-snoozed"), labels.end());
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "INBOX"), labels.end());
    const auto summary = mailbox.generatedSummary(index, mailbox.baseProfile(index));
    // The column holds milliseconds, so the expected wake time goes through Timestamp before the
    // comparison.
    EXPECT_EQ(count("SELECT wake_at FROM snooze WHERE thread_id = '" + id.threadID + "'"),
              Timestamp::fromDate(*summary.snoozedUntil).milliseconds);
}

TEST_F(SyntheticEngineTest, LowPriorityThreadsCarryListHeadersByTheirSendersParity) {
    // The parity is that of the sender's position in the newsletter pool, not of the thread index.
    // An even sender offers a web link with one-click post, an odd one a mail address alone.
    const int even = firstIndex([](const auto& p, const auto&) { return p.stack == StackKind::low && p.sender % 2 == 0; });
    const int odd = firstIndex([](const auto& p, const auto&) { return p.stack == StackKind::low && p.sender % 2 == 1; });
    const int other = firstIndex([](const auto& p, const auto&) { return p.stack != StackKind::low; });
    makeEngine();
    seed({thread("account-1", even), thread("account-1", odd), thread("account-1", other)});

    // A missing message row gives nullopt and a message without headers an empty map, so the check
    // on the third thread can tell the two apart.
    auto headers = [this](int index) {
        return read([index](Connection& db) {
            const auto message = Message::fetchOne(db, "account-1", "message-" + std::to_string(index));
            return message ? std::optional(message->headers) : std::nullopt;
        });
    };
    const std::string evenThread = "thread-" + std::to_string(even);
    EXPECT_EQ(headers(even), (std::map<std::string, std::string>{
                                 {"List-Unsubscribe", "<https://lists.practice.example.com/leave/" + evenThread + ">"},
                                 {"List-Unsubscribe-Post", "List-Unsubscribe=One-Click"},
                                 {"Authentication-Results", "mx.google.com; dkim=pass header.d=practice.example.com"}}));
    EXPECT_EQ(headers(odd), (std::map<std::string, std::string>{
                                {"List-Unsubscribe", "<mailto:lists@practice.example.com?subject=unsubscribe>"}}));
    EXPECT_EQ(headers(other), std::nullopt);
    // The two low priority threads each bring one message row; the thread from another stack
    // brings none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM message"), 2);
}

TEST_F(SyntheticEngineTest, IdsOutsideTheMailboxAndUnknownAccountsGetNoRows) {
    makeEngine();
    // The ids fail in different ways: a character after the digits, a message id in place of a
    // thread id, the first index past the end (valid ones run to count - 1), and an unknown
    // account with a plausible thread. The extra account-77 is unknown too.
    seed({ThreadID{"account-2", "thread-5x"}, ThreadID{"account-2", "message-5-0"},
          ThreadID{"account-2", "thread-" + std::to_string(mailbox.count)}, ThreadID{"account-99", "thread-4"}},
         {"account-77"});
    // account-2 is a known account, so it gets its row and labels even though none of its thread
    // ids can be resolved.
    EXPECT_EQ(column("SELECT id FROM account"), std::vector<std::string>{"account-2"});
    EXPECT_EQ(column("SELECT DISTINCT account_id FROM label"), std::vector<std::string>{"account-2"});
    // A thread of an account outside the table has no account to belong to.
    EXPECT_EQ(count("SELECT COUNT(*) FROM thread"), 0);
}

TEST_F(SyntheticEngineTest, AReplySeedsTheThreadsMessagesWithTheirReferences) {
    int index = -1;
    // Three messages is the shortest conversation in which References differs from In-Reply-To:
    // the third message names both earlier ones in the first header and just the second in the
    // other. The loop stops at the first match.
    for (int i = 3; i < mailbox.count && index < 0; ++i) {
        const auto detail = mailbox.detail(ThreadID{"account-1", "thread-" + std::to_string(i)});
        if (detail && detail->messages.size() == 3) index = i;
    }
    ASSERT_GE(index, 0);
    makeEngine();
    const ThreadID id = thread("account-1", index);
    // Opening the composer with a reply intent is what seeds the messages here; seed is not
    // called.
    const auto composer = await(engine->composer(ComposeIntent::reply(id)));
    ASSERT_NE(composer, nullptr);

    const auto messages = read([id](Connection& db) { return Message::fetchThreadMessages(db, id.accountID, id.threadID); });
    ASSERT_EQ(messages.size(), 3U);
    const std::string first = "<message-" + std::to_string(index) + "-0@mail.practice.example.com>";
    const std::string second = "<message-" + std::to_string(index) + "-1@mail.practice.example.com>";
    EXPECT_EQ(messages[0].headers, (std::map<std::string, std::string>{{"Message-ID", first}}));
    EXPECT_EQ(messages[1].header("In-Reply-To"), first);
    EXPECT_EQ(messages[1].header("References"), first);
    EXPECT_EQ(messages[2].header("In-Reply-To"), second);
    EXPECT_EQ(messages[2].header("References"), first + " " + second);
    for (const auto& message : messages) EXPECT_EQ(message.bodyState, BodyState::loaded);
    EXPECT_EQ(count("SELECT COUNT(*) FROM message_body"), 3);
    EXPECT_EQ(read([id](Connection& db) { return MailThread::fetchOne(db, id.accountID, id.threadID)->subject; }),
              mailbox.summary(index).subject);

    // Without an intent nothing more is seeded, and the composer is the same.
    EXPECT_EQ(await(engine->composer(std::nullopt)), composer);
    EXPECT_EQ(count("SELECT COUNT(*) FROM message"), 3);
}

TEST_F(SyntheticEngineTest, AHandedInStoreMustBePrivateAndLosesOnlyEarlierPracticeRows) {
    TemporaryDirectory folder;
    {
        // The accounts' database: refused before anything is deleted.
        Store accounts(folder.file("mail.sqlite").string());
        // The thread has an id of the practice form, so the count further down would expose a
        // clean-up that ran before the store was refused.
        await(accounts.write([](Connection& db) {
            db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a', 'ann@example.com', 'idle')");
            db.execute("INSERT INTO thread (account_id, id, last_date, message_count, is_unread, in_inbox, stack, "
                       "has_attachment) VALUES ('a', 'thread-1', 0, 1, 0, 1, 'mustSee', 0)");
        }));
        makeEngine(accounts);
        // One refusal shows up in three ways: actionEngine throws, perform reports an unavailable
        // outcome with the could-not-save sentence, and composer gives null.
        EXPECT_THROW(await(engine->actionEngine()), std::invalid_argument);
        EXPECT_EQ(await(engine->perform(ThreadAction::archive(), {ThreadID{"account-1", "thread-4"}})),
                  ThreadActionOutcome::unavailable(std::string(StoreThreadActions::couldNotSaveSentence)));
        EXPECT_EQ(await(engine->composer(std::nullopt)), nullptr);
        EXPECT_EQ(await(accounts.read([](Connection& db) { return db.fetchInt64("SELECT COUNT(*) FROM thread"); })), 1);
        // The engine is dropped while the store is still in scope, and before another one is made
        // for the second store.
        engine.reset();
    }

    Store shared = Store::inMemory();
    await(shared.write([](Connection& db) {
        // Both threads belong to the practice account, but just thread-1 has a practice id. After
        // the engine is built, other and its label link must remain, and so must the account row.
        db.execute("INSERT INTO account (id, email, sync_state) VALUES ('account-1', 'n@example.com', 'idle')");
        db.execute("INSERT INTO thread (account_id, id, last_date, message_count, is_unread, in_inbox, stack, "
                   "has_attachment) VALUES ('account-1', 'thread-1', 0, 1, 0, 1, 'mustSee', 0), "
                   "('account-1', 'other', 0, 1, 0, 1, 'mustSee', 0)");
        db.execute("INSERT INTO thread_label (account_id, thread_id, label_id) VALUES ('account-1', 'thread-1', 'X'), "
                   "('account-1', 'other', 'X')");
    }));
    makeEngine(shared);
    auto built = await(engine->actionEngine());
    // group_concat over no rows yields NULL, which value_or turns into empty text, so a table
    // emptied by mistake shows up as a mismatch in the joined string.
    EXPECT_EQ(await(built.store.read([](Connection& db) {
                  return db.fetchText("SELECT group_concat(id) FROM thread") .value_or("") + " " +
                         db.fetchText("SELECT group_concat(thread_id) FROM thread_label").value_or("") + " " +
                         db.fetchText("SELECT group_concat(id) FROM account").value_or("");
              })),
              "other other account-1");
}

TEST_F(SyntheticEngineTest, DraftsLiveInAPrivateFolderRemovedWithTheEngine) {
    makeEngine();
    auto built = await(engine->actionEngine());
    const std::filesystem::path folder = built.draftFolder;
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    // The mask keeps the ordinary permission and special bits for the comparison, and owner_all
    // means that group and others have no access.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    // The built action engine is still held at this point, so the folder's removal has to follow
    // from the end of the synthetic engine alone.
    engine.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(SyntheticEngineTest, SpaceLabelsAreTheMailboxsSpaceIds) {
    makeEngine();
    const std::string space = mailbox.spaces.at(1).id;
    // A space's label id is the space id itself, and the account passed along does not change it:
    // even the made-up "any" is accepted. A system label such as INBOX maps to no space.
    EXPECT_EQ(await(engine->labelForSpace(space, "any")), space);
    EXPECT_EQ(await(engine->spaceForLabel(space, "account-4")), space);
    EXPECT_EQ(await(engine->spaceForLabel("INBOX", "account-1")), std::nullopt);
}

TEST(InventedFileData, GivesAPDFAPictureOrAText) {
    auto attachment = [](std::string name, std::optional<std::string> mime) {
        return AttachmentSummary{.messageID = "m", .attachmentID = "file-0", .filename = std::move(name), .mimeType = std::move(mime)};
    };
    // Without a MIME type the file extension decides, in any letter case, and the page's title is
    // the name without that extension.
    const auto pdf = inventedFileData(attachment("Signed copy.PDF", std::nullopt));
    EXPECT_EQ(std::string(pdf.begin(), pdf.end()), InMemoryGmail::onePagePDF("Signed copy"));
    const auto png = inventedFileData(attachment("Floor plan.png", "Image/PNG"));
    // A PNG signature is eight bytes long, so this guards the read of bytes 1 to 3, which spell
    // the format's name.
    ASSERT_GT(png.size(), 8U);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    const auto text = inventedFileData(attachment("notes.txt", "text/plain"));
    EXPECT_EQ(std::string(text.begin(), text.end()), "notes.txt\n\nAn invented file of the synthetic mailbox.\n");
    const auto page = inventedFileData(attachment("House rules.html", "text/html"));
    const std::string html(page.begin(), page.end());
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(html.find("http://127.0.0.1:" + std::to_string(kSyntheticLoopbackPort) + "/pixel.png"), std::string::npos);
}

}  // namespace
}  // namespace velmo
