// One account synced whole into a store on a SQLite file. From the in-memory Gmail: the first
// pass, the walk of older mail, the bodies, changes made in Gmail and the delta pass, then a
// history Gmail forgot and the resync, both sides read and compared after each step. Over HTTP
// from the loopback fake Gmail under Google's per-user quota: a large mailbox synced and its
// bodies loaded without a refusal, each thread and body fetched once; and a body whose text comes
// by attachment id, stored only once that text could be fetched. A body round over the loopback
// fake: each thread asked for once in full, and what its answer lacked fetched again by message.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/gmail/gmail_quota.hpp"
#include "core/practice/in_memory_gmail.hpp"
#include "core/store/account.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/store.hpp"
#include "core/sync/body_loader.hpp"
#include "core/sync/detail/fake_gmail_engine_fixture.hpp"
#include "core/sync/detail/mailbox_agreement.hpp"
#include "core/sync/gmail_sync_plan.hpp"
#include "core/sync/sync_engine.hpp"
#include "core/sync/sync_priority.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/fake-gmail/fake_gmail_mailbox.hpp"
#include "tools/fake-gmail/fake_gmail_quota.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"
#include "tools/test-main/test_size.hpp"

namespace velmo {
namespace {

const std::string kEndToEndAccount = "e2e00000-0000-4000-8000-000000000075";
constexpr const char* kEndToEndEmail = "ann@example.com";

class SyncEndToEndTest : public ::testing::Test {
protected:
    SyncEndToEndTest() {
        write("INSERT INTO account (id, email, sync_state) VALUES ('" + kEndToEndAccount + "', '" +
              std::string(kEndToEndEmail) + "', 'idle')");
        // A space whose domain rule some of the sample's senders meet.
        write("INSERT INTO space (id, name, icon, sort_order) VALUES ('space-org', 'Org', 'star', 0)");
        write("INSERT INTO space_rule (space_id, kind, value) VALUES ('space-org', 'domain', 'example.org')");
        SyncEngine::Work work;
        SyncEngine::installPasses(work);
        BodyLoader::install(loader, work);
        engine = SyncEngine::make(AsyncRuntime::shared().workers(), kEndToEndAccount, store, gmail,
                                  GmailQuota::standard(), SyncConfiguration::standard(attachments.path()), work);
    }
    ~SyncEndToEndTest() override { engine.reset(); }

    void write(const std::string& sql) {
        blockOn(AsyncRuntime::shared().workers(), store.writer()->writeWork([sql](Connection& db) { db.execute(sql); }));
    }
    Account account() {
        return store.readSync([](Connection& db) { return *MailRecords::fetchByKey<Account>(db, {kEndToEndAccount}); });
    }
    std::vector<std::string> texts(const std::string& sql) {
        return store.readSync([&sql](Connection& db) {
            return db.fetchAll(sql, {}, [](const Row& row) { return row.optionalText(0).value_or("NULL"); });
        });
    }
    SyncReport run(asio::awaitable<SyncReport> pass) { return blockOn(AsyncRuntime::shared().workers(), std::move(pass)); }
    void walkOlderMail() { (void)blockOn(AsyncRuntime::shared().workers(), engine->backfill(0, true)); }
    // Every stored thread's bodies, in one load.
    void loadAllBodies() {
        const std::vector<std::string> threadIDs = texts("SELECT id FROM thread ORDER BY id");
        auto step = [this, threadIDs, account = account()] {
            return loader->loadBodies(*engine, threadIDs, account, true, SyncPriority::userInitiated);
        };
        (void)blockOn(AsyncRuntime::shared().workers(), engine->guardStep(std::move(step)));
    }
    std::vector<std::string> differences() {
        const detail::MailboxSnapshot mailbox = detail::MailboxSnapshot::of(*gmail);
        return store.readSync([&mailbox](Connection& db) {
            return detail::MailboxAgreement::differences(mailbox, db, kEndToEndAccount);
        });
    }

    TemporaryDirectory folder;
    TemporaryDirectory attachments;
    Store store{(folder.path() / "mail.sqlite").string()};
    std::shared_ptr<InMemoryGmail> gmail = std::make_shared<InMemoryGmail>(
        InMemoryGmail::sampleMailbox(kEndToEndEmail, 40, std::chrono::system_clock::now()));
    std::shared_ptr<BodyLoader> loader = std::make_shared<BodyLoader>(SyncConfiguration::standard(std::nullopt).now);
    std::shared_ptr<SyncEngine> engine;
};

TEST_F(SyncEndToEndTest, AnEngineMadeWholeSyncsAndLoadsAnOpenedThreadAtOnce) {
    engine.reset();
    const auto whole = SyncEngine::makeStandard(AsyncRuntime::shared().workers(), kEndToEndAccount, store, gmail,
                                                GmailQuota::standard(), SyncConfiguration::standard(attachments.path()));
    // The opened thread is asked for before the first pass: it waits for nothing but its own load.
    const std::string opened = "sample-0003";
    const BodyLoadReport early = blockOn(AsyncRuntime::shared().workers(), whole->loadBodiesForOpenedThread(opened));
    EXPECT_EQ(early.messages, 0) << "nothing stored yet";
    EXPECT_GT(run(whole->initialPass(account())).threadsWritten, 0);  // the pass alone: no background rounds
    const BodyLoadReport report = blockOn(AsyncRuntime::shared().workers(), whole->loadBodiesForOpenedThread(opened));
    EXPECT_GT(report.messages, 0);
    EXPECT_EQ(texts("SELECT count(*) FROM message WHERE thread_id = '" + opened + "' AND body_state <> 'loaded'"),
              std::vector<std::string>{"0"});
}

TEST_F(SyncEndToEndTest, TheStoreAgreesWithGmailAfterEverySyncStep) {
    const SyncReport initial = run(engine->initialPass(account()));
    EXPECT_GT(initial.threadsWritten, 0);
    walkOlderMail();
    EXPECT_EQ(differences(), std::vector<std::string>{}) << "after the first pass and the walk of older mail";

    loadAllBodies();
    EXPECT_EQ(texts("SELECT count(*) FROM message WHERE body_state <> 'loaded'"), std::vector<std::string>{"0"});
    EXPECT_EQ(differences(), std::vector<std::string>{}) << "after the bodies";

    // Arrivals, label changes, an archive, a trashed thread and deletions made elsewhere.
    const auto now = std::chrono::system_clock::now();
    gmail->deliver(InMemoryGmail::arrival(kEndToEndEmail, 1, now));
    gmail->deliver(InMemoryGmail::arrival(kEndToEndEmail, 2, now));
    InMemoryGmail::Message reply = InMemoryGmail::arrival(kEndToEndEmail, 3, now);
    reply.id = "sample-0004-m9";
    reply.threadID = "sample-0004";
    gmail->deliver(reply);
    const std::string trips = gmail->addUserLabel("Trips");
    gmail->modifyThreadElsewhere("sample-0001", {trips, "STARRED"}, {"UNREAD"});
    gmail->modifyThreadElsewhere("sample-0003", {}, {"INBOX"});
    gmail->modifyThreadElsewhere("sample-0005", {"TRASH"}, {"INBOX"});
    ASSERT_TRUE(gmail->deleteMessageElsewhere("sample-0002-m2"));
    ASSERT_TRUE(gmail->deleteMessageElsewhere("sample-0007-m1"));
    const SyncReport delta = run(engine->deltaPass(account()));
    EXPECT_EQ(delta.kind, SyncReport::Kind::delta);
    EXPECT_EQ(differences(), std::vector<std::string>{}) << "after the delta pass";

    loadAllBodies();
    EXPECT_EQ(differences(), std::vector<std::string>{}) << "after the new bodies";

    // Gmail forgets the history the account's id points into; the next pass resyncs.
    gmail->deliver(InMemoryGmail::arrival(kEndToEndEmail, 4, now));
    gmail->modifyThreadElsewhere("sample-0006", {}, {"INBOX"});
    ASSERT_TRUE(gmail->deleteMessageElsewhere("sample-0010-m1"));
    ASSERT_TRUE(gmail->deleteMessageElsewhere("sample-0006-m2"));
    gmail->forgetHistory();
    const SyncReport resync = run(engine->deltaPass(account()));
    EXPECT_EQ(resync.kind, SyncReport::Kind::resync);
    walkOlderMail();
    EXPECT_EQ(differences(), std::vector<std::string>{}) << "after the resync and the walk it started again";
    EXPECT_EQ(account().historyID, gmail->withState([](const InMemoryGmail::State& state) {
        return std::optional(std::to_string(state.historyID));
    }));
}

TEST_F(SyncEndToEndTest, BodiesGmailSendsByAttachmentIDAreFetchedAndStoredWhole) {
    gmail->setInlineBodyLimit(4096);
    InMemoryGmail::Message minutes = InMemoryGmail::arrival(kEndToEndEmail, 1, std::chrono::system_clock::now());
    std::string text;
    std::string html = "<div>";
    for (int line = 1; line <= 300; ++line) {
        text += "Punkt " + std::to_string(line) + ": Grüße aus der Sitzung.\n";
        html += "<p>Punkt " + std::to_string(line) + ": Grüße aus der Sitzung.</p>";
    }
    minutes.text = text;
    minutes.html = html + "</div>";
    InMemoryGmail::Message note = InMemoryGmail::arrival(kEndToEndEmail, 2, std::chrono::system_clock::now());
    gmail->load({minutes, note});

    EXPECT_GT(run(engine->initialPass(account())).threadsWritten, 0);
    loadAllBodies();

    const std::string where = " FROM message_body WHERE message_id = '" + minutes.id + "'";
    EXPECT_EQ(texts("SELECT text" + where), std::vector<std::string>{text});
    EXPECT_EQ(texts("SELECT html" + where), std::vector<std::string>{*minutes.html});
    EXPECT_EQ(texts("SELECT text FROM message_body WHERE message_id = '" + note.id + "'"),
              std::vector<std::string>{*note.text});
    std::set<std::string> bodyFetches;
    for (const std::string& call : gmail->calls()) {
        if (call.starts_with("attachment:body-")) bodyFetches.insert(call.substr(call.find(':') + 1));
    }
    EXPECT_EQ(bodyFetches, (std::set<std::string>{InMemoryGmail::bodyAttachmentID(minutes, "text/plain"),
                                                  InMemoryGmail::bodyAttachmentID(minutes, "text/html")}))
        << "only the parts over the limit are fetched apart";
    EXPECT_EQ(texts("SELECT body_state FROM message WHERE id = '" + minutes.id + "'"), std::vector<std::string>{"loaded"});
}

// Not a whole number of listing pages, and more than a minute's quota, at either size.
const int kHttpSyncThreads = bySize(2003, 803);
const int kHttpSyncMessages = bySize(5000, 2000);
constexpr const char* kHttpSyncUser = "/gmail/v1/users/me";

std::int64_t httpSyncUnits(const char* method, const std::string& path) {
    return FakeGmailQuota::units(method, kHttpSyncUser + path);
}

class SyncOverHttpTest : public detail::FakeGmailEngineFixture {
protected:
    SyncOverHttpTest() {
        server.mailbox().addGenerated(kHttpSyncThreads, kHttpSyncMessages, kNow - 60'000);
        // The fake's minute runs on the client's clock, which moves only when the client waits.
        quota = std::make_shared<FakeGmailQuota>(FakeGmailQuota::kUnitsPerUserPerMinute, [clock = clock] {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(clock.now());
        });
        server.enforceQuota(quota);
    }

    std::shared_ptr<FakeGmailQuota> quota;
};

TEST_F(SyncOverHttpTest, ALargeMailboxSyncsAndLoadsItsBodiesWithinTheQuotaFetchingEachOnce) {
    makeEngine();
    (void)run(engine->initialPass(account()));
    const BackfillReport walk = run(engine->backfill(0, true));
    EXPECT_TRUE(walk.isFinished);
    EXPECT_EQ(number("SELECT count(*) FROM thread"), kHttpSyncThreads);
    EXPECT_EQ(number("SELECT count(*) FROM message"), kHttpSyncMessages);

    const auto loader = std::make_shared<BodyLoader>(configuration.now);
    const std::vector<std::string> threadIDs = texts("SELECT id FROM thread ORDER BY last_date DESC");
    const Account synced = account();
    for (std::size_t start = 0; start < threadIDs.size(); start += 100) {
        const std::vector<std::string> slice(threadIDs.begin() + static_cast<std::ptrdiff_t>(start),
                                             threadIDs.begin() + static_cast<std::ptrdiff_t>(std::min(start + 100, threadIDs.size())));
        auto step = [this, loader, slice, synced] {
            return loader->loadBodies(*engine, slice, synced, false, SyncPriority::background);
        };
        (void)run(engine->guardStep(std::move(step)));
    }
    EXPECT_EQ(number("SELECT count(*) FROM message WHERE body_state = 'loaded'"), kHttpSyncMessages);
    const detail::MailboxSnapshot mailbox = detail::MailboxSnapshot::of(server.mailbox());
    EXPECT_EQ(store.readSync([&mailbox](Connection& db) {
        return detail::MailboxAgreement::differences(mailbox, db, std::string(kAccountID));
    }),
              std::vector<std::string>{});
    EXPECT_EQ(quota->refusals(), 0);
    EXPECT_LE(quota->busiestMinute(), FakeGmailQuota::kUnitsPerUserPerMinute);
    EXPECT_GT(quota->chargedUnits(), FakeGmailQuota::kUnitsPerUserPerMinute) << "the client had to pace itself";

    // What the mailbox's size costs at the fake's prices: the account's profile, labels, send-as
    // list and inbox count, the "Snoozed" label made; the inbox head listed in one page and the
    // whole mailbox in pages of the plan's size; every thread once without bodies; then every
    // body once, a thread of one message by the message, a longer one whole.
    const GmailSyncPlan plan(GmailQuota::standard(), engine->configuration());
    const std::int64_t pages = (kHttpSyncThreads + plan.backfillPageSize - 1) / plan.backfillPageSize;
    std::int64_t expected = httpSyncUnits("GET", "/profile") + httpSyncUnits("GET", "/labels") +
                            httpSyncUnits("GET", "/settings/sendAs") + httpSyncUnits("GET", "/labels/INBOX") +
                            httpSyncUnits("POST", "/labels") + (1 + pages) * httpSyncUnits("GET", "/threads");
    for (const auto& entry : server.mailbox().threadSizes()) {
        expected += httpSyncUnits("GET", "/threads/" + entry.first);
        expected += entry.second == 1 ? httpSyncUnits("GET", "/messages/" + entry.first + "-1")
                                      : httpSyncUnits("GET", "/threads/" + entry.first);
    }
    EXPECT_EQ(quota->chargedUnits(), expected);
}

class SyncBodyRoundTest : public detail::FakeGmailEngineFixture {
protected:
    SyncBodyRoundTest() {
        const std::vector<std::pair<std::string, int>> threads{{"t1", 3}, {"t2", 1}, {"t3", 2}, {"t4", 2}};
        std::int64_t at = kNow - 600'000;
        for (const auto& [threadID, size] : threads) {
            for (int number = 0; number < size; ++number) {
                const std::string id = "m" + threadID.substr(1) + std::to_string(number);
                server.mailbox().addMessage(FakeGmailMessage{
                    .id = id,
                    .threadId = threadID,
                    .labelIds = {"INBOX"},
                    .headers = {{"From", "Bea Kim <bea@example.org>"}, {"Subject", "Plans " + threadID}},
                    .text = "Text of " + id,
                    .internalDate = at += 60'000});
            }
        }
        quota = std::make_shared<FakeGmailQuota>();
        server.enforceQuota(quota);
        makeEngine();
        (void)run(engine->initialPass(account()));
    }

    // One load of the threads' bodies, as a sweep (failed ones too when retrying); the units it cost.
    std::int64_t load(std::vector<std::string> threadIDs, bool includeFailed) {
        const std::int64_t before = quota->chargedUnits();
        auto step = [this, threadIDs = std::move(threadIDs), includeFailed, synced = account()] {
            return loader->loadBodies(*engine, threadIDs, synced, includeFailed, SyncPriority::sync);
        };
        (void)run(engine->guardStep(std::move(step)));
        return quota->chargedUnits() - before;
    }
    int askedThread(const std::string& id) { return asked("GET", "/gmail/v1/users/me/threads/" + id); }
    int askedMessage(const std::string& id) { return asked("GET", "/gmail/v1/users/me/messages/" + id); }
    std::vector<std::string> states(const std::string& threadID) {
        return texts("SELECT id || ':' || body_state FROM message WHERE thread_id = '" + threadID + "' ORDER BY id");
    }

    std::shared_ptr<FakeGmailQuota> quota;
    std::shared_ptr<BodyLoader> loader = std::make_shared<BodyLoader>(configuration.now);
};

// A thread whose bodies are all wanted is fetched whole, once, at a thread's price; a lone
// wanted message by itself, at a message's.
TEST_F(SyncBodyRoundTest, ARoundFetchesEachThreadOnceInFullAndALoneMessageByItself) {
    ASSERT_EQ(askedThread("t1"), 1) << "its headers, by the first pass";
    EXPECT_EQ(load({"t1", "t2"}, false),
              FakeGmailQuota::units("GET", "/gmail/v1/users/me/threads/t1") +
                  FakeGmailQuota::units("GET", "/gmail/v1/users/me/messages/m20"));
    EXPECT_EQ(askedThread("t1"), 2);
    for (const char* id : {"m10", "m11", "m12"}) EXPECT_EQ(askedMessage(id), 0) << id;
    EXPECT_EQ(askedThread("t2"), 1);
    EXPECT_EQ(askedMessage("m20"), 1);
    EXPECT_EQ(states("t1"), (std::vector<std::string>{"m10:loaded", "m11:loaded", "m12:loaded"}));
    EXPECT_EQ(texts("SELECT text FROM message_body WHERE message_id = 'm12'"), std::vector<std::string>{"Text of m12"});
    EXPECT_EQ(quota->refusals(), 0);
}

// A message Gmail's thread answer carried without its payload fails and is retried by itself;
// a thread whose answer cannot be read is asked for message by message within the same round.
TEST_F(SyncBodyRoundTest, WhatAThreadAnswerLacksIsFetchedAgainByMessage) {
    const std::string withoutPayload =
        R"({"id": "t3", "historyId": "9", "messages": [)"
        R"({"id": "m30", "threadId": "t3", "labelIds": ["INBOX"], "payload": {"mimeType": "text/plain",)"
        R"( "headers": [{"name": "Subject", "value": "Plans t3"}], "body": {"size": 5, "data": "SGVsbG8"}}},)"
        R"({"id": "m31", "threadId": "t3", "labelIds": ["INBOX"]}]})";
    server.enqueue(FakeAnswer{.method = "GET", .path = "/gmail/v1/users/me/threads/t3", .body = withoutPayload});
    server.enqueue(FakeAnswer{.method = "GET",
                              .path = "/gmail/v1/users/me/threads/t4",
                              .body = R"({"id": "t4", "messages": [{"id": "m40", "payload": "unreadable"}]})"});
    (void)load({"t3", "t4"}, false);
    EXPECT_EQ(states("t3"), (std::vector<std::string>{"m30:loaded", "m31:failed"}));
    EXPECT_EQ(texts("SELECT text FROM message_body WHERE message_id = 'm30'"), std::vector<std::string>{"Hello"});
    EXPECT_EQ(askedMessage("m30") + askedMessage("m31"), 0);
    EXPECT_EQ(states("t4"), (std::vector<std::string>{"m40:loaded", "m41:loaded"}));
    EXPECT_EQ(askedMessage("m40"), 1);
    EXPECT_EQ(askedMessage("m41"), 1);
    EXPECT_EQ(loader->failedBodies().entries().count("t3"), 1u);

    EXPECT_EQ(load({"t3"}, true), FakeGmailQuota::units("GET", "/gmail/v1/users/me/messages/m31"));
    EXPECT_EQ(askedMessage("m31"), 1);
    EXPECT_EQ(askedThread("t3"), 2) << "the first pass and the round; not again";
    EXPECT_EQ(states("t3"), (std::vector<std::string>{"m30:loaded", "m31:loaded"}));
    EXPECT_TRUE(loader->failedBodies().entries().empty());
}

using SyncBodyByReferenceTest = detail::FakeGmailEngineFixture;

// A body whose text Gmail sends by attachment id is stored only whole: while fetching the text
// fails, the message is not loaded but failed, its thread waits for a retry, and the retry
// stores the whole text. The other message of the thread is stored at once.
TEST_F(SyncBodyByReferenceTest, AMessageWhoseTextCouldNotBeFetchedIsRetriedNotStoredEmpty) {
    const std::string minutes = "Punkt 1: Grüße aus der Sitzung.\nPunkt 2: Alles erledigt.\n";
    const auto message = [](std::string id, std::string text, std::int64_t at) {
        return FakeGmailMessage{.id = std::move(id),
                                .threadId = "t1",
                                .labelIds = {"INBOX"},
                                .headers = {{"From", "Bea Kim <bea@example.org>"}, {"Subject", "Minutes"}},
                                .text = std::move(text),
                                .internalDate = at};
    };
    server.mailbox().addMessage(message("m1", "See below.", kNow - 120'000));
    FakeGmailMessage byReference = message("m2", minutes, kNow - 60'000);
    byReference.textAttachmentId = "body-m2";
    server.mailbox().addMessage(byReference);
    makeEngine();
    (void)run(engine->initialPass(account()));

    const auto loader = std::make_shared<BodyLoader>(configuration.now);
    const auto loadThread = [this, &loader] {
        auto step = [this, loader, synced = account()] {
            return loader->loadBodies(*engine, {"t1"}, synced, true, SyncPriority::userInitiated);
        };
        return run(engine->guardStep(std::move(step)));
    };
    const std::string textPath = "/gmail/v1/users/me/messages/m2/attachments/body-m2";
    server.enqueue(FakeAnswer{.method = "GET", .path = textPath, .status = 500});
    const BodyLoadReport failed = loadThread();
    EXPECT_EQ(asked("GET", textPath), 1);
    EXPECT_EQ(failed.messages, 1);
    EXPECT_EQ(failed.failed, 1);
    EXPECT_EQ(texts("SELECT body_state FROM message ORDER BY id"), (std::vector<std::string>{"loaded", "failed"}));
    EXPECT_EQ(texts("SELECT message_id || ':' || text FROM message_body ORDER BY message_id"),
              std::vector<std::string>{"m1:See below."})
        << "no body without its text";
    EXPECT_EQ(loader->failedBodies().entries().count("t1"), 1u);

    const BodyLoadReport retried = loadThread();
    EXPECT_EQ(retried.messages, 1) << "only the failed message is fetched again";
    EXPECT_EQ(retried.failed, 0);
    EXPECT_EQ(texts("SELECT body_state FROM message WHERE id = 'm2'"), std::vector<std::string>{"loaded"});
    EXPECT_EQ(texts("SELECT text FROM message_body WHERE message_id = 'm2'"), std::vector<std::string>{minutes});
    EXPECT_TRUE(loader->failedBodies().entries().empty());
}

}  // namespace
}  // namespace velmo
