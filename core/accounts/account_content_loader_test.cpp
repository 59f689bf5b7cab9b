/*
 * Runs the content loader against real sync engines, a real SQLite file and a fake Gmail server on
 * the loopback. A test writes the rows the engine expects, adds a runtime for the account, then
 * runs one of the loader's coroutines on the manual executor until it finishes. Results are read
 * from what the loader returns, from the database and from the requests the server saw. An account
 * row alone is not enough: the loader finds an account by its entry in the runtime table, which
 * addRuntime makes.
 */
#include "core/accounts/account_content_loader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/accounts/account_runtimes.hpp"
#include "core/accounts/attachment_failure.hpp"
#include "core/gmail/gmail_client.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_quota.hpp"
#include "core/gmail/scripted_gmail_token_provider.hpp"
#include "core/sync/sync_configuration.hpp"
#include "core/sync/sync_engine.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/encoding/base64.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/url/url.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {
namespace {

// Account ids in the order the runtime table keeps them.
const std::string kLoaderFirstAccount = "a-loader-account";
const std::string kLoaderSecondAccount = "b-loader-account";

// Eight signature bytes and the six of "pixels" make 14, the size given in the message below and
// in addAttachmentRow. The length is passed explicitly to take exactly those eight.
const std::string kLoaderImageBytes = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";

// Gmail carries body data in the URL-safe alphabet, so the fake message has to do the same.
std::string loaderBase64(const std::string& bytes) {
    return Base64::encode(bytes, Base64::Alphabet::url, Base64::Filling::unpadded);
}

// Gmail's full form of message "m1" of thread "t1": HTML that shows an image by content id, and
// the image's bytes carried in the message itself.
std::string loaderInlineImageMessage() {
    // The JSON is pieced together around the two encoded bodies. The image part has its data in
    // place and no attachment id, so its bytes come with the message itself.
    return R"({"id": "m1", "threadId": "t1", "labelIds": ["INBOX"], "historyId": "1001",
      "internalDate": "1767225600000", "snippet": "Logo",
      "payload": {"mimeType": "multipart/related",
        "headers": [{"name": "From", "value": "Bob <bob@example.com>"}, {"name": "Subject", "value": "Logo"}],
        "parts": [
          {"partId": "0", "mimeType": "text/html", "body": {"data": ")" +
           loaderBase64("<p><img src=\"cid:logo1\"></p>") + R"("}},
          {"partId": "1", "mimeType": "image/png", "filename": "logo.png",
           "headers": [{"name": "Content-ID", "value": "<logo1>"},
                       {"name": "Content-Disposition", "value": "inline; filename=\"logo.png\""}],
           "body": {"size": 14, "data": ")" +
           loaderBase64(kLoaderImageBytes) + R"("}}]}})";
}

// Accounts with runtimes over a real Gmail client talking to the loopback fake Gmail, their
// engines on the test's own executor, and the mail database in a real SQLite file.
class AccountContentLoaderTest : public ::testing::Test {
protected:
    // The engines are stopped while the executor can still run their work, and what remains queued
    // runs before the members are destroyed. The loader shares the runtime table, so the table
    // lives until the loader goes.
    ~AccountContentLoaderTest() override {
        for (const auto& engine : engines) main.run(engine->stop());
        engines.clear();
        runtimes.reset();
        main.runUntilNoWork();
    }

    // Writes through the store's writer and blocks until done, so the row is there when the next
    // line of a test runs. The work keeps its own copies of the text and arguments.
    void sql(const std::string& text, SqlArguments arguments = {}) {
        auto work = [text, arguments](Connection& db) { db.execute(text, arguments); };
        blockOn(AsyncRuntime::shared().workers(), store.writer()->writeWork(std::move(work)));
    }
    // The read finishes before this returns, so the lambda may refer to the caller's query and
    // arguments.
    std::optional<std::string> text(const std::string& query, SqlArguments arguments = {}) {
        return store.readSync([&](Connection& db) { return db.fetchText(query, arguments); });
    }

    // The fake serves ann@example.com; a pass of any other address stops as a mailbox mismatch.
    void addAccountRow(const std::string& accountID, const std::string& state = "idle",
                       const std::string& email = "ann@example.com") {
        sql("INSERT INTO account (id, email, sync_state) VALUES (:id, :email, :state)",
            {{":id", accountID}, {":email", email}, {":state", state}});
    }
    void addMessageRow(const std::string& accountID, const std::string& messageID, const std::string& threadID,
                       const std::string& bodyState) {
        sql("INSERT INTO message (account_id, id, thread_id, date, body_state) VALUES (:a, :m, :t, 1, :s)",
            {{":a", accountID}, {":m", messageID}, {":t", threadID}, {":s", bodyState}});
    }
    void addAttachmentRow(const std::string& accountID, const std::string& attachmentID,
                          std::optional<std::string> contentID, std::optional<std::string> localPath) {
        SqlArguments arguments{{":a", accountID}, {":id", attachmentID}};
        // A missing content id or path is bound as an empty SqlValue. A row without a path stands
        // for an attachment not downloaded yet, which the loader's query passes over.
        arguments.push_back({":cid", contentID ? SqlValue(*contentID) : SqlValue()});
        arguments.push_back({":path", localPath ? SqlValue(*localPath) : SqlValue()});
        // The message is fixed as m1, matching the one that inlineImage and downloadFailure ask
        // for.
        sql("INSERT INTO attachment (account_id, message_id, attachment_id, filename, mime_type, size, content_id,"
            " local_path) VALUES (:a, 'm1', :id, 'logo.png', 'image/png', 14, :cid, :path)",
            std::move(arguments));
    }

    // The account's runtime: its Gmail client asks `tokens` for access, its engine keeps files
    // in `attachments` unless told to keep none.
    std::shared_ptr<SyncEngine> addRuntime(const std::string& accountID,
                                           std::shared_ptr<GmailTokenProvider> tokens = nullptr,
                                           bool keepsFiles = true) {
        // This "t1" is an access token and has nothing to do with the thread id t1 used elsewhere.
        if (!tokens) tokens = std::make_shared<ScriptedGmailTokenProvider>(std::string("t1"));
        GmailClientConfiguration client = GmailClientConfiguration::shipped();
        client.baseURL = *Url::parse(server.baseUrl());
        // Zero jitter takes chance out of the retry settings.
        client.retry.jitter = [] { return 0.0; };
        client.retry.maxAttempts = 1;  // every refusal reaches the engine as it came
        auto gmail = std::make_shared<GmailClient>(std::move(tokens), client);
        // Without a folder the engine has nowhere to put a download, which the failure test uses.
        SyncConfiguration configuration =
            SyncConfiguration::standard(keepsFiles ? std::optional(attachments.path()) : std::nullopt);
        auto engine = SyncEngine::makeStandard(main.executor(), accountID, store, gmail, GmailQuota::standard(),
                                               configuration);
        // The engine is kept in two places: in this list for the destructor to stop, and in the
        // runtime table for the loader to find.
        engines.push_back(engine);
        runtimes->findOrInsert(accountID, [&] { return AccountRuntime{.gmail = gmail, .engine = engine}; });
        return engine;
    }

    // Asks for message m1 of thread t1, so a test's rows have to use those ids.
    std::optional<std::vector<std::uint8_t>> inlineImage(const std::string& contentID, const std::string& accountID) {
        return main.run(loader.inlineImage(contentID, "m1", accountID, "t1"));
    }

    // The download's failure, or none when it gave a file.
    std::optional<AttachmentFailure::Case> downloadFailure(const std::string& accountID) {
        // Only AttachmentFailure is turned into a result; another exception leaves the helper and
        // fails the test.
        try {
            (void)main.run(loader.downloadAttachment("m1", "att-1", accountID, "", [](double) {}));
        } catch (const AttachmentFailure& failure) {
            return failure.which();
        }
        return std::nullopt;
    }

    // The order of the members matters. The executor is declared first and so destroyed last,
    // after the engines that run on it. The folder outlives the store whose file it holds, and the
    // table exists before the loader that takes it.
    ManualMainExecutor main;
    FakeGmailServer server;
    TemporaryDirectory folder;
    TemporaryDirectory attachments;
    Store store{(folder.path() / "mail.sqlite").string()};
    std::shared_ptr<AccountRuntimes> runtimes = std::make_shared<AccountRuntimes>();
    AccountContentLoader loader{runtimes, store};
    std::vector<std::shared_ptr<SyncEngine>> engines;
};

// Both requests go through the same checks, each with a thread of its own, so the second cannot
// pass on what the first has loaded.
TEST_F(AccountContentLoaderTest, OpeningOrAskingForBodiesLoadsTheThreadFromGmail) {
    addAccountRow(kLoaderFirstAccount);
    addRuntime(kLoaderFirstAccount);
    const struct {
        const char* name;
        std::function<asio::awaitable<void>(AccountContentLoader&, std::string thread)> ask;
        std::string threadID;
    } cases[] = {
        {"opened thread", [](AccountContentLoader& loader, std::string thread) {
             return loader.openThread(kLoaderFirstAccount, std::move(thread));
         }, "t-open"},
        {"bodies asked for", [](AccountContentLoader& loader, std::string thread) {
             return loader.loadBodies(kLoaderFirstAccount, std::move(thread));
         }, "t-load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string messageID = "m-" + c.threadID;
        // The body exists only at the fake Gmail; the row added below knows the message but has no
        // text, so text found afterwards must have been fetched.
        server.mailbox().addMessage(FakeGmailMessage{.id = messageID, .threadId = c.threadID, .labelIds = {"INBOX"},
                                                     .headers = {{"From", "bob@example.com"}, {"Subject", c.name}},
                                                     .text = std::string("Body of ") + c.name,
                                                     .internalDate = 1767225600000});
        addMessageRow(kLoaderFirstAccount, messageID, c.threadID, "none");

        main.run(c.ask(loader, c.threadID));

        EXPECT_EQ(text("SELECT text FROM message_body WHERE message_id = :m", {{":m", messageID}}),
                  std::string("Body of ") + c.name);
        EXPECT_EQ(text("SELECT body_state FROM message WHERE id = :m", {{":m", messageID}}), "loaded");
    }
}

TEST_F(AccountContentLoaderTest, AnAccountWithoutRuntimeIsNeverLookedUp) {
    // A signed-in account beside it, and everything the other account would need already there.
    addAccountRow(kLoaderFirstAccount);
    // The table is not empty, so what is tested is the lookup by account id and not an empty
    // table.
    addRuntime(kLoaderFirstAccount);
    addAccountRow(kLoaderSecondAccount, "idle", "bob@example.com");
    server.mailbox().addMessage(FakeGmailMessage{.id = "m1", .threadId = "t1", .text = "Hello"});
    addMessageRow(kLoaderSecondAccount, "m1", "t1", "none");
    const std::filesystem::path image = attachments.file("logo.png");
    std::ofstream(image, std::ios::binary) << kLoaderImageBytes;
    // The content id matches and the file is readable, so the missing runtime alone accounts for
    // the image not being found.
    addAttachmentRow(kLoaderSecondAccount, "att-1", "logo1", image.string());

    main.run(loader.openThread(kLoaderSecondAccount, "t1"));
    main.run(loader.loadBodies(kLoaderSecondAccount, "t1"));
    EXPECT_EQ(inlineImage("logo1", kLoaderSecondAccount), std::nullopt) << "the stored file is not read either";
    EXPECT_EQ(downloadFailure(kLoaderSecondAccount), AttachmentFailure::Case::unavailable);

    // No request reached the server, not even with the other account's client, and the body state
    // below is untouched.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(text("SELECT body_state FROM message WHERE id = 'm1'"), "none");
}

// Loads the message once, then changes the stored content id for each case and asks again.
TEST_F(AccountContentLoaderTest, InlineImageIsFoundWhateverBracketsEitherSideHas) {
    addAccountRow(kLoaderFirstAccount);
    addRuntime(kLoaderFirstAccount);
    addMessageRow(kLoaderFirstAccount, "m1", "t1", "none");
    // The mailbox holds no m1, so this queued answer is where the message comes from.
    server.enqueue(FakeAnswer{.method = "GET", .path = "/gmail/v1/users/me/messages/m1",
                              .body = loaderInlineImageMessage()});
    const std::vector<std::uint8_t> expected(kLoaderImageBytes.begin(), kLoaderImageBytes.end());

    // The first request loads the body, whose part Gmail sent with its bytes, and finds its file.
    EXPECT_EQ(inlineImage("<logo1>", kLoaderFirstAccount), expected);
    // The cases below depend on the loaded body and its recorded file, so there is no point in
    // going on without them.
    ASSERT_EQ(text("SELECT body_state FROM message WHERE id = 'm1'"), "loaded");

    // Brackets count on neither side: "<logo1" is cut to "logo1" and found. A different id or an
    // empty one finds nothing.
    const struct {
        const char* stored;
        const char* asked;
        bool found;
    } cases[] = {
        {"logo1", "logo1", true},     {"logo1", "<logo1>", true},  {"<logo1>", "logo1", true},
        {"<logo1>", "<logo1>", true}, {"<logo1>", "logo2", false}, {"logo1", "<logo1", true},
        {"logo1", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("stored ") + c.stored + ", asked " + c.asked);
        // Only the id changes; the path recorded by the first load stays, so each case tests the
        // comparison alone.
        sql("UPDATE attachment SET content_id = :cid WHERE message_id = 'm1'", {{":cid", std::string(c.stored)}});
        const auto bytes = inlineImage(c.asked, kLoaderFirstAccount);
        if (c.found) {
            EXPECT_EQ(bytes, expected);
        } else {
            EXPECT_EQ(bytes, std::nullopt);
        }
    }
}

// Each case breaks one link of the chain: no path recorded, a path without a file, a path that is
// a folder, and a body load that fails.
TEST_F(AccountContentLoaderTest, InlineImageIsAllOrNothing) {
    addAccountRow(kLoaderFirstAccount);
    addRuntime(kLoaderFirstAccount);
    // The body counts as loaded from the start, so the cases differ in the account's state and the
    // attachment row.
    addMessageRow(kLoaderFirstAccount, "m1", "t1", "loaded");
    const std::filesystem::path present = attachments.file("present.png");
    std::ofstream(present, std::ios::binary) << kLoaderImageBytes;
    const struct {
        const char* name;
        const char* accountState;  // an account that must sign in again fails every body load
        std::optional<std::string> localPath;
    } cases[] = {
        {"not downloaded yet", "idle", std::nullopt},
        {"recorded file is gone", "idle", attachments.file("gone.png").string()},
        {"recorded path is a folder", "idle", attachments.path().string()},
        {"body load fails", "needsReauth", present.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // State and attachment row are set afresh for each case, so nothing carries over from the
        // one before. The last case points to a readable file, which leaves the failing load as
        // its reason for giving nothing.
        sql("UPDATE account SET sync_state = :state", {{":state", std::string(c.accountState)}});
        sql("DELETE FROM attachment");
        addAttachmentRow(kLoaderFirstAccount, "att-1", "logo1", c.localPath);

        EXPECT_EQ(inlineImage("logo1", kLoaderFirstAccount), std::nullopt);
    }
    // The same row with a readable file is found once the account may load again.
    sql("UPDATE account SET sync_state = 'idle'");
    EXPECT_EQ(inlineImage("logo1", kLoaderFirstAccount),
              std::vector<std::uint8_t>(kLoaderImageBytes.begin(), kLoaderImageBytes.end()));
}

TEST_F(AccountContentLoaderTest, RefreshSyncsEveryAccountOneAfterTheOther) {
    // The first in the table must sign in again; its failing sync must not keep the second from
    // its own.
    server.mailbox().addSample();
    // Two things stand against this account: its state, and an address other than the one the fake
    // serves.
    addAccountRow(kLoaderFirstAccount, "needsReauth", "bob@example.com");
    addAccountRow(kLoaderSecondAccount);
    const auto needsSignIn = addRuntime(kLoaderFirstAccount);
    const auto signedIn = addRuntime(kLoaderSecondAccount);

    // One call covers both accounts, in the order of the table, and returns after the second sync
    // has ended.
    main.run(loader.refreshAll());

    EXPECT_NE(text("SELECT sync_error FROM account WHERE id = :id", {{":id", kLoaderFirstAccount}}), std::nullopt)
        << "its sync was tried and recorded why it stopped";
    // The failed pass leaves the state as it was, so the account still asks for a sign-in.
    EXPECT_EQ(text("SELECT sync_state FROM account WHERE id = :id", {{":id", kLoaderFirstAccount}}), "needsReauth");
    EXPECT_NE(text("SELECT inbox_synced_at FROM account WHERE id = :id", {{":id", kLoaderSecondAccount}}),
              std::nullopt);
    // The helper gives the count as text, hence the comparison with "0".
    EXPECT_NE(text("SELECT count(*) FROM thread WHERE account_id = :id", {{":id", kLoaderSecondAccount}}), "0");
    EXPECT_TRUE(main.run(signedIn->isRunning())) << "the refresh started its poll loop";
    EXPECT_FALSE(main.run(needsSignIn->isRunning())) << "the missing sign-in stopped the loop again";
}

TEST_F(AccountContentLoaderTest, DownloadGivesTheFileAndReportsProgress) {
    addAccountRow(kLoaderFirstAccount);
    addRuntime(kLoaderFirstAccount);
    addMessageRow(kLoaderFirstAccount, "m1", "t1", "loaded");
    // The size 9 is the length of the data below: eight characters of "%PDF-1.7" and a newline.
    sql("INSERT INTO attachment (account_id, message_id, attachment_id, filename, mime_type, size)"
        " VALUES (:a, 'm1', 'att-1', 'Report.pdf', 'application/pdf', 9)",
        {{":a", kLoaderFirstAccount}});
    server.mailbox().addMessage(FakeGmailMessage{
        .id = "m1", .threadId = "t1", .text = "See attached.",
        .attachments = {FakeGmailAttachment{.id = "att-1", .filename = "Report.pdf", .mimeType = "application/pdf",
                                            .data = "%PDF-1.7\n"}}});
    // The callback holds a share of the list, so a copy of it kept by the engine never points to a
    // list that is gone.
    auto progress = std::make_shared<std::vector<double>>();

    const std::filesystem::path file = main.run(loader.downloadAttachment(
        "m1", "att-1", kLoaderFirstAccount, "t1", [progress](double fraction) { progress->push_back(fraction); }));

    // Reads the file back from disk, so the test covers its content and not just the path
    // returned.
    std::ifstream input(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(input), {}), "%PDF-1.7\n");
    EXPECT_EQ(file.filename(), "Report.pdf");
    // Stops the test here when nothing was reported, as back() on an empty list is undefined.
    ASSERT_FALSE(progress->empty());
    EXPECT_EQ(progress->back(), 1.0);
}

// Each case makes the engine fail in its own way and names the failure the loader must throw for
// it. The attachment row exists in all of them while the mailbox has no m1, so with nothing else
// in the way the answer is notFound.
TEST_F(AccountContentLoaderTest, DownloadFailuresBecomeTheReadersFailures) {
    const struct {
        const char* name;
        // Receives the server so that a case can also change which token it accepts; without a
        // function, addRuntime makes its usual provider.
        std::function<std::shared_ptr<GmailTokenProvider>(FakeGmailServer&)> tokens;
        bool keepsFiles;
        std::optional<FakeAnswer> answer;
        AttachmentFailure::Case expected;
    } cases[] = {
        {"engine keeps no files", nullptr, false, std::nullopt, AttachmentFailure::Case::unavailable},
        {"message gone from Gmail", nullptr, true, std::nullopt, AttachmentFailure::Case::notFound},
        {"token refused, none left to refresh",
         [](FakeGmailServer& fake) -> std::shared_ptr<GmailTokenProvider> {
             fake.requireToken("fresh");
             return std::make_shared<ScriptedGmailTokenProvider>(std::string("stale"));
         },
         true, std::nullopt, AttachmentFailure::Case::failed},
        {"no connection",
         [](FakeGmailServer&) -> std::shared_ptr<GmailTokenProvider> {
             return std::make_shared<ScriptedGmailTokenProvider>(std::make_exception_ptr(GmailError::offline()));
         },
         true, std::nullopt, AttachmentFailure::Case::offline},
        {"server error", nullptr, true,
         FakeAnswer{.status = 500, .body = R"({"error": {"code": 500, "message": "Backend Error"}})"},
         AttachmentFailure::Case::failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by the whole loop, so each case gets an account of its own, with
        // its own address, runtime and rows.
        const std::string accountID = std::string("acct-") + c.name;
        addAccountRow(accountID, "idle", accountID + "@example.com");
        addMessageRow(accountID, "m1", "t1", "loaded");
        sql("INSERT INTO attachment (account_id, message_id, attachment_id, filename, mime_type, size)"
            " VALUES (:a, 'm1', 'att-1', 'Report.pdf', 'application/pdf', 9)",
            {{":a", accountID}});
        addRuntime(accountID, c.tokens ? c.tokens(server) : nullptr, c.keepsFiles);
        // The client makes a single attempt, so one queued answer is enough for the error to reach
        // the engine.
        if (c.answer) server.enqueue(*c.answer);

        EXPECT_EQ(downloadFailure(accountID), c.expected);
        // Lifts the demand for the token "fresh"; otherwise the cases after it would be refused
        // for their token instead of failing in their own way.
        server.requireToken(std::nullopt);
    }
}

}  // namespace
}  // namespace velmo
