/*
 * Runs attachment downloads through a real engine against an in-memory Gmail, an in-memory store
 * and a temporary folder. The fixture loads one message with two PDF parts of the same name, and
 * each test adds the attachment rows it needs. A request runs as a task on a manually driven
 * executor, and the test pumps that executor until the request is done. The checks then compare
 * the returned path, the bytes on disk, the recorded path, the progress reports and the calls that
 * reached Gmail.
 */
#include "core/sync/sync_engine.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/gmail/gmail_quota.hpp"
#include "core/practice/in_memory_gmail.hpp"
#include "core/sync/attachment_download.hpp"
#include "core/sync/attachment_download_error.hpp"
#include "core/sync/attachment_quarantine.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// An account id that tries to climb out of the attachments folder.
const std::string kAttachmentEngineAccount = "../x";

// These four stand in for the engine's other work and finish at once with empty results, so sync
// passes and body loading do not disturb the downloads under test.
asio::awaitable<SyncReport> attachmentEngineNoPass() { co_return SyncReport{}; }
asio::awaitable<BodyLoadReport> attachmentEngineNoBodies() { co_return BodyLoadReport{}; }
asio::awaitable<BackfillReport> attachmentEngineNoBackfill() { co_return BackfillReport{}; }
asio::awaitable<void> attachmentEngineNothing() { co_return; }

// What one request got, written on the test's executor and read there.
struct AttachmentEngineRequest {
    // A finished request has either a file or a failure. Progress keeps each reported fraction in
    // order, so a test can tell one report from several.
    std::optional<std::filesystem::path> file;
    std::optional<AttachmentDownloadError::Case> failure;
    std::vector<double> progress;
    bool done = false;
};

// Binary mode keeps the bytes as written. A file that cannot be opened reads as an empty string,
// which then fails the comparison with the expected content.
std::string attachmentEngineRead(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(input), {});
}

// Some file systems refuse user extended attributes. Setting one on a throwaway file in the same
// folder shows whether the quarantine mark can be expected there at all.
bool attachmentEngineKeepsUserAttributes(const TemporaryDirectory& folder) {
    const std::filesystem::path probe = folder.file("probe");
    std::ofstream(probe) << "";
    const bool kept = setxattr(probe.c_str(), "user.velmo.probe", "1", 1, 0) == 0;
    std::filesystem::remove(probe);
    return kept;
}

class AttachmentEngineTest : public ::testing::Test {
protected:
    AttachmentEngineTest() {
        execute("INSERT INTO account (id, email, sync_state) VALUES (:id, 'ann@example.com', 'idle')", {});
        execute("INSERT INTO message (account_id, id, thread_id, date, body_state) VALUES (:id, 'm1', 't1', 1, 'loaded')",
                {});
        InMemoryGmail::Message message{.id = "m1", .threadID = "t1", .labelIDs = {"INBOX"}, .date = 1000,
                                       .from = "Bob <bob@example.com>", .to = "ann@example.com",
                                       .subject = "Quarterly", .snippet = "see attached", .text = "See attached.",
                                       .html = std::nullopt, .listUnsubscribe = std::nullopt};
        // The parts share name and type, so only size and content tell them apart: "%PDF-first" is
        // 10 bytes long and "%PDF-second" is 11. The tests reach them as file-m1-0 and file-m1-1,
        // in this order.
        message.files = {InMemoryGmail::File{"Report.pdf", "application/pdf", "%PDF-first", std::nullopt},
                         InMemoryGmail::File{"Report.pdf", "application/pdf", "%PDF-second", std::nullopt}};
        gmail->load({message});
        engine = makeEngine(attachments.path());
    }
    ~AttachmentEngineTest() override {
        // Pending handlers run first, then the tasks and the engine are released, and a second run
        // handles what that release posted. This happens in the destructor body because the
        // executor and the store still exist here.
        main.runUntilIdle();
        tasks.clear();
        engine.reset();
        main.runUntilIdle();
    }

    // Engines made here share the fixture's store and Gmail and differ only in their attachments
    // folder; with no directory, an engine has nowhere to write a download.
    std::shared_ptr<SyncEngine> makeEngine(std::optional<std::filesystem::path> directory) {
        SyncEngine::Work work;
        work.initialPass = [](SyncEngine&, const Account&) { return attachmentEngineNoPass(); };
        work.deltaPass = [](SyncEngine&, const Account&) { return attachmentEngineNoPass(); };
        work.loadBodies = [](SyncEngine&, SyncPriority, int) { return attachmentEngineNoBodies(); };
        work.backfill = [](SyncEngine&, int, bool) { return attachmentEngineNoBackfill(); };
        work.loadFailedBodiesIfNeeded = [](SyncEngine&) { return attachmentEngineNothing(); };
        work.hasDueFailedBodies = [](SyncEngine&) { return false; };
        return SyncEngine::make(main.executor(), kAttachmentEngineAccount, store, gmail, GmailQuota::standard(),
                                SyncConfiguration::standard(std::move(directory)), std::move(work));
    }

    void execute(const std::string& sql, SqlArguments arguments) {
        // The account id is added to every statement here, so callers write :id in their SQL
        // without passing it.
        arguments.push_back({":id", kAttachmentEngineAccount});
        auto work = [sql, arguments](Connection& db) { db.execute(sql, arguments); };
        // Blocks until the write is finished, so a row is in the store before the test makes its
        // next request.
        blockOn(AsyncRuntime::shared().workers(), store.writer()->writeWork(std::move(work)));
    }

    void addRow(const std::string& attachmentID, const std::string& filename, std::optional<std::int64_t> size) {
        SqlArguments arguments{{":attachmentID", attachmentID}, {":filename", filename}};
        // The size is optional because a row may lack one; where it is given, it helps to find the
        // part again in a refetched message.
        arguments.push_back({":size", size ? SqlValue(*size) : SqlValue()});
        execute("INSERT INTO attachment (account_id, message_id, attachment_id, filename, mime_type, size) "
                "VALUES (:id, 'm1', :attachmentID, :filename, 'application/pdf', :size)",
                std::move(arguments));
    }

    // The query leaves out the account because the fixture stores only one.
    std::optional<std::string> localPath(const std::string& attachmentID) {
        return store.readSync([&](Connection& db) {
            return db.fetchText("SELECT local_path FROM attachment WHERE message_id = 'm1' AND attachment_id = :a",
                                {{":a", attachmentID}});
        });
    }

    // Starts a request as a task of its own and runs it as far as it goes.
    std::shared_ptr<AttachmentEngineRequest> request(std::string messageID, std::string attachmentID,
                                                     std::shared_ptr<SyncEngine> on = nullptr) {
        // The task and the test share this record, so it stays valid whichever of them lets go
        // first.
        auto call = std::make_shared<AttachmentEngineRequest>();
        auto body = [engine = on ? on : engine, call, messageID, attachmentID]() -> asio::awaitable<void> {
            auto progress = [call](double fraction) { call->progress.push_back(fraction); };
            try {
                call->file = co_await engine->downloadAttachment(messageID, attachmentID, std::move(progress));
            } catch (const AttachmentDownloadError& error) {
                // Only this error type is expected. Any other exception would leave the body
                // before done is set, and runUntil would report a stall.
                call->failure = error.which();
            }
            // Set last, so a test that sees done also sees the final file or failure.
            call->done = true;
        };
        tasks.push_back(Task::spawn(main.executor(), std::move(body)));
        // Runs only what is ready now. The request may still be waiting for the store's threads or
        // for a held Gmail when this returns.
        main.runUntilIdle();
        return call;
    }

    // Runs the test's context, waiting for the store's threads, until `reached` holds.
    void runUntil(const std::function<bool()>& reached) {
        while (!reached()) {
            // An asio context that has run out of work stays stopped, and run_one_for would then
            // return 0 at once; restart lets it wait for handlers that the store's threads post
            // later.
            main.context().restart();
            // The ten seconds apply to each handler, not to the whole wait, so a long download
            // passes as long as something keeps arriving.
            if (main.context().run_one_for(std::chrono::seconds(10)) == 0) {
                // FAIL leaves only this helper; the calling test goes on to its own checks.
                FAIL() << "the download stalled";
                return;
            }
        }
        main.runUntilIdle();
    }

    std::shared_ptr<AttachmentEngineRequest> download(const std::string& attachmentID,
                                                      std::shared_ptr<SyncEngine> on = nullptr) {
        auto call = request("m1", attachmentID, std::move(on));
        runUntil([&] { return call->done; });
        return call;
    }

    // Counts by prefix: "attachment:" covers requests for any attachment, while
    // "attachment:gone-id" narrows the count to one id.
    std::size_t gmailCalls(const std::string& prefix) {
        std::size_t count = 0;
        for (const std::string& call : gmail->calls()) count += call.starts_with(prefix) ? 1 : 0;
        return count;
    }

    // The account id "../x" appears as the single folder "_x", so the path stays below the
    // attachments folder.
    std::filesystem::path layoutFolder() const { return attachments.path() / "_x" / "m1" / "files"; }

    // Members are built in this order and destroyed in reverse: the clock needs the executor's
    // context and Gmail needs the clock, so the executor comes first.
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    Store store = Store::inMemory();
    TemporaryDirectory attachments;
    std::shared_ptr<InMemoryGmail> gmail = std::make_shared<InMemoryGmail>("ann@example.com", nullptr, clock.clock());
    std::vector<Task> tasks;
    std::shared_ptr<SyncEngine> engine;
};

TEST_F(AttachmentEngineTest, ConcurrentRequestsShareOneTransfer) {
    addRow("file-m1-0", "Report.pdf", 10);
    // Holding Gmail keeps the first transfer from finishing before the second request arrives, so
    // the second must join the running one.
    gmail->hold();
    const auto first = request("m1", "file-m1-0");
    const auto second = request("m1", "file-m1-0");
    gmail->release();
    runUntil([&] { return first->done && second->done; });

    EXPECT_EQ(gmailCalls("attachment:"), 1u);
    const std::filesystem::path expected = layoutFolder() / AttachmentDownload::folderName("file-m1-0") / "Report.pdf";
    EXPECT_EQ(first->file, expected);
    EXPECT_EQ(second->file, expected);
    ASSERT_FALSE(first->progress.empty());
    EXPECT_EQ(first->progress.back(), 1.0);
    EXPECT_TRUE(second->progress.empty()) << "only the request that started the transfer hears of it";
    EXPECT_EQ(attachmentEngineRead(expected), "%PDF-first");
    EXPECT_EQ(localPath("file-m1-0"), expected.string());
    struct stat status {};
    ASSERT_EQ(::stat(expected.c_str(), &status), 0);
    // The mask 07777 also covers the set-id and sticky bits, so the check demands exactly read and
    // write for the owner.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    if (attachmentEngineKeepsUserAttributes(attachments)) {
        EXPECT_TRUE(AttachmentQuarantine::isQuarantined(expected));
    }

    // The shared transfer is over: a new request finds the recorded file.
    const auto later = download("file-m1-0");
    EXPECT_EQ(later->file, expected);
    // The single 1.0 comes from the branch that reuses a recorded file; a transfer is not started,
    // and the count of Gmail calls stays at one.
    EXPECT_EQ(later->progress, std::vector<double>{1.0});
    EXPECT_EQ(gmailCalls("attachment:"), 1u);
}

TEST_F(AttachmentEngineTest, EveryFolderOfADownloadIsTheOwnersAloneUnderTheUsualUmask) {
    addRow("file-m1-0", "Report.pdf", 10);
    // Under umask 022 a folder made with the default mode 0777 would end up as 0755, so finding
    // 0700 shows that the mode was set on purpose. The umask belongs to the whole process and is
    // put back before any assertion can leave the test.
    const mode_t previous = ::umask(022);
    const auto call = download("file-m1-0");
    ::umask(previous);
    ASSERT_TRUE(call->file);
    int folders = 0;
    // Climbs from the file's own folder to the attachments folder, which is not checked itself:
    // the attachment's folder, "files", "m1" and "_x" make four.
    for (std::filesystem::path folder = call->file->parent_path(); folder != attachments.path();
         folder = folder.parent_path()) {
        struct stat status {};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0) << folder;
        EXPECT_EQ(status.st_mode & 07777, 0700u) << folder;
        ++folders;
    }
    EXPECT_EQ(folders, 4) << "the account's, the message's, its files' and the file's own folder";
}

TEST_F(AttachmentEngineTest, ReusesARecordedFileAndFetchesADeletedOneAgain) {
    addRow("file-m1-1", "Report.pdf", std::nullopt);
    const std::filesystem::path kept = attachments.file("kept.pdf");
    std::ofstream(kept) << "kept";
    execute("UPDATE attachment SET local_path = :path WHERE account_id = :id", {{":path", kept.string()}});

    // This engine could not store a download, so its success below shows that a recorded file is
    // looked for before the folder is required.
    const auto withoutFolder = makeEngine(std::nullopt);
    const auto reused = download("file-m1-1", withoutFolder);
    EXPECT_EQ(reused->file, kept);
    EXPECT_EQ(reused->progress, std::vector<double>{1.0});
    EXPECT_EQ(gmailCalls("attachment:"), 0u);

    // The row still names the deleted file. The engine without a folder now fails as unavailable,
    // while the fixture's own engine downloads the part and replaces the recorded path.
    std::filesystem::remove(kept);
    const auto unavailable = download("file-m1-1", withoutFolder);
    EXPECT_EQ(unavailable->failure, AttachmentDownloadError::Case::unavailable);

    const auto fetched = download("file-m1-1");
    const std::filesystem::path expected = layoutFolder() / AttachmentDownload::folderName("file-m1-1") / "Report.pdf";
    EXPECT_EQ(fetched->file, expected);
    EXPECT_EQ(attachmentEngineRead(expected), "%PDF-second");
    EXPECT_EQ(localPath("file-m1-1"), expected.string());
}

// Both rows have the same message and file name, so only the folder derived from the attachment id
// keeps the second download from overwriting the first.
TEST_F(AttachmentEngineTest, TwoPartsOfOneNameLandInTheirOwnFolders) {
    addRow("file-m1-0", "Report.pdf", 10);
    addRow("file-m1-1", "Report.pdf", 11);
    const auto first = download("file-m1-0");
    const auto second = download("file-m1-1");
    ASSERT_TRUE(first->file && second->file);
    EXPECT_NE(first->file->parent_path(), second->file->parent_path());
    EXPECT_EQ(attachmentEngineRead(*first->file), "%PDF-first");
    EXPECT_EQ(attachmentEngineRead(*second->file), "%PDF-second");
    // The account id "../x" stays a folder inside the attachments folder.
    EXPECT_EQ(first->file->parent_path().parent_path(), layoutFolder());
}

TEST_F(AttachmentEngineTest, FindsAStaleOrMadeUpIdInTheRefetchedMessage) {
    addRow("gone-id", "Report.pdf", 11);   // Gmail no longer knows it: found again by name and size
    addRow("part-2", "Report.pdf", 10);     // made up for a part without an id: found by name and size

    // The request for "gone-id" fails, the message is refetched, and size 11 picks the second
    // part. Its id file-m1-1 differs from the stored one, so a second request brings the bytes.
    const auto stale = download("gone-id");
    ASSERT_TRUE(stale->file.has_value()) << (stale->failure ? static_cast<int>(*stale->failure) : -1);
    EXPECT_EQ(attachmentEngineRead(*stale->file), "%PDF-second");
    EXPECT_EQ(localPath("gone-id"), stale->file->string()) << "the row keeps the id it was asked by";
    EXPECT_EQ(gmailCalls("attachment:gone-id"), 1u);
    EXPECT_EQ(gmailCalls("attachment:file-m1-1"), 1u) << "the bytes come under the id of the refetched part";

    // The "part-" prefix skips the direct request: the message is refetched first, and size 10
    // leads to the first part.
    const auto madeUp = download("part-2");
    ASSERT_TRUE(madeUp->file.has_value());
    EXPECT_EQ(attachmentEngineRead(*madeUp->file), "%PDF-first");
    EXPECT_EQ(gmailCalls("attachment:part-"), 0u) << "a made-up id is never sent to Gmail";
}

TEST_F(AttachmentEngineTest, ReportsEachFailureAsOneCase) {
    addRow("file-m1-0", "Report.pdf", 10);
    addRow("unknown-id", "Other.pdf", 3);
    using Case = AttachmentDownloadError::Case;

    // Without a row the download ends before Gmail is asked. The next case does ask: the id is
    // refused, the refetched message has no "Other.pdf", and the first error comes back as
    // notFound.
    EXPECT_EQ(download("no-such-row")->failure, Case::notFound);
    EXPECT_EQ(download("unknown-id")->failure, Case::notFound) << "no part of the refetched message matches";

    const struct {
        const char* name;
        InMemoryGmail::Outage outage;
        Case expected;
    } cases[] = {
        {"offline", InMemoryGmail::Outage::offline(), Case::offline},
        {"sign-in revoked", InMemoryGmail::Outage::needsReauth(), Case::needsReauth},
        {"refused with 403", InMemoryGmail::Outage::refused("forbidden"), Case::failed},
        {"server error", InMemoryGmail::Outage::server(), Case::failed},
    };
    // The same row serves every round, which works only because a failed download records no path
    // that the next round could reuse.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gmail->setOutage(c.outage);
        const auto failed = download("file-m1-0");
        EXPECT_EQ(failed->failure, c.expected);
        // Folders are made only once the bytes have arrived, so a failed fetch must not leave even
        // an empty one.
        EXPECT_FALSE(std::filesystem::exists(layoutFolder() / AttachmentDownload::folderName("file-m1-0")));
        EXPECT_EQ(localPath("file-m1-0"), std::nullopt);
    }
    gmail->setOutage(std::nullopt);
    EXPECT_TRUE(download("file-m1-0")->file.has_value()) << "a failed download leaves nothing in the way";
}

}  // namespace
}  // namespace velmo
