/*
 * Damages database files in a temporary folder and checks that a repair keeps the damaged copy,
 * reads accounts and drafts back out of it and leaves a fresh database that reads whole. The
 * fixture builds a mailbox and reports which pages its drafts took, so that a test can cut the
 * file short or spoil one chosen page. Each store is closed before its file is spoiled or renamed,
 * and the drafts expected back are rebuilt from their numbers. The last test needs no file: it
 * sorts errors into damage and everything else.
 */
#include "core/store/store_repair.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/task.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/sqlite_error.hpp"

#include <sqlite3.h>

namespace velmo {
namespace {

// Has to match the page size of the file under test, because overwritePage turns a page number
// into a byte offset with it.
constexpr std::int64_t kPageSize = 4096;
const std::chrono::system_clock::time_point kRepairTime{std::chrono::seconds(1'798'830'000)};  // 2027-01-01 19:00 UTC

class StoreRepairTest : public ::testing::Test {
protected:
    std::filesystem::path database() const { return directory.file("mail.sqlite"); }

    // Everything in a draft follows from its number, which is also its updatedAt, so a draft read
    // back can be compared with a rebuilt one. Draft 27, for example, has a body of 900 times 'b'
    // (27 % 26 = 1). The long body spreads a few dozen drafts over several pages.
    static Draft draft(int number) {
        return Draft{.id = "draft-" + std::to_string(number), .accountID = "a1", .subject = "Tiles " + std::to_string(number),
                     .bodyText = std::string(900, static_cast<char>('a' + number % 26)), .updatedAt = Timestamp{number}};
    }

    // A signed-in account with its drafts, then mail bodies filling most of the file, written
    // through to the file itself; the pages the drafts' rows took, first to last.
    std::pair<std::int64_t, std::int64_t> makeMailbox(int drafts) {
        // Closed on return, so the tests change a file that no connection of this store holds.
        Store store(database().string(), runtime);
        std::int64_t firstDraftPage = 0;
        std::int64_t lastDraftPage = 0;
        const auto work = [&](Connection& db) {
            // a1 carries a full sync position and a2 a needed sign-in: a repair has to clear the
            // first and keep the second, and default values would not show the difference.
            MailRecords::insert(db, Account{.id = "a1", .email = "ann@example.com", .historyID = "9000",
                                            .syncState = SyncState::delta, .inboxSyncedAt = Timestamp{5}});
            MailRecords::insert(db, Account{.id = "a2", .email = "bob@example.org", .syncState = SyncState::needsReauth});
            // The file only grows here, so the pages added by the draft inserts lie between the
            // two counts: 60 pages before and 70 after give pages 61 to 70.
            firstDraftPage = *db.fetchInt64("PRAGMA page_count") + 1;
            for (int number = 0; number < drafts; ++number) MailRecords::insert(db, draft(number));
            lastDraftPage = *db.fetchInt64("PRAGMA page_count");
            // At most two rows of 2000 characters fit on a page, so these take at least 300 pages.
            // The accounts and drafts written earlier thus lie in the front half of the file,
            // which a truncation to half its size leaves in place.
            for (int number = 0; number < 600; ++number) {
                db.execute("INSERT INTO message_body (account_id, message_id, text) VALUES ('a1', :id, :text)",
                           {{":id", "m" + std::to_string(number)}, {":text", std::string(2000, 'x')}});
            }
        };
        blockOn(runtime.workers(), store.write(work));
        // Without this the newest copy of a page could still be in the log, and SQLite would read
        // it there instead of the bytes overwritten in the main file.
        blockOn(runtime.workers(), store.checkpointLog());
        return {firstDraftPage, lastDraftPage};
    }

    void overwritePage(std::int64_t page) const {
        // The fixed seed spoils a page with the same bytes on every run.
        std::mt19937 random(7);
        std::string bytes(kPageSize, '\0');
        for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
        // Opening for both reading and writing keeps the rest of the file; std::ios::out alone
        // would empty it.
        std::fstream file(database(), std::ios::in | std::ios::out | std::ios::binary);
        // SQLite numbers pages from 1, so page 3 starts at byte 8192.
        file.seekp((page - 1) * kPageSize);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Hands the error back instead of throwing it, so that the caller can pass it to
    // isDamagedDatabase; null means that both tables were read to the end.
    static std::exception_ptr readingAllMail(Store& store) {
        try {
            // A bare count(*) may be answered from an index. Asking for the length of the text
            // makes SQLite visit the rows themselves, and so the damaged page.
            store.readSync([](Connection& db) {
                (void)db.fetchInt64("SELECT count(*) FROM message_body WHERE length(text) > 0");
                (void)db.fetchInt64("SELECT count(*) FROM draft WHERE length(body_text) > 0");
            });
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    // Declared before the runtime and therefore destroyed after it: the folder outlasts the
    // threads that may work on files in it.
    TemporaryDirectory directory;
    AsyncRuntime runtime{2, 4};
};

TEST_F(StoreRepairTest, ATruncatedFileFailsToOpenAsDamagedAndIsReplacedWithItsAccountsAndDrafts) {
    makeMailbox(3);
    std::filesystem::resize_file(database(), std::filesystem::file_size(database()) / 2);

    std::exception_ptr opening;
    try {
        Store reopened(database().string(), runtime);
    } catch (...) {
        opening = std::current_exception();
    }
    ASSERT_TRUE(opening) << "a file half its size no longer opens";
    EXPECT_TRUE(isDamagedDatabase(opening));
    // Taken after the failed opening, so that the comparison below covers the rename alone.
    const auto damagedSize = std::filesystem::file_size(database());

    RepairedStore repaired = repairDamagedStore(database(), kRepairTime, runtime);
    const std::filesystem::path aside = directory.file("mail.sqlite.damaged-20270101-190000");
    EXPECT_EQ(repaired.report.keptAside, aside);
    ASSERT_TRUE(std::filesystem::is_regular_file(aside)) << "the damaged file is kept, never deleted";
    EXPECT_EQ(std::filesystem::file_size(aside), damagedSize);
    EXPECT_EQ(repaired.report.accounts, 2u);
    EXPECT_EQ(repaired.report.drafts, 3u);

    const auto accounts = repaired.store.readSync([](Connection& db) {
        return MailRecords::fetchAll<Account>(db, "SELECT * FROM account ORDER BY id");
    });
    // Both accounts sync again from the start; one that needed a new sign-in still does.
    EXPECT_EQ(accounts, (std::vector<Account>{Account{.id = "a1", .email = "ann@example.com"},
                                              Account{.id = "a2", .email = "bob@example.org",
                                                      .syncState = SyncState::needsReauth}}));
    const auto drafts = repaired.store.readSync([](Connection& db) { return Draft::fetchAll(db, "a1"); });
    // Drafts come back latest updatedAt first, hence the falling numbers.
    EXPECT_EQ(drafts, (std::vector<Draft>{draft(2), draft(1), draft(0)}));
    EXPECT_EQ(readingAllMail(repaired.store), nullptr) << "the fresh file reads whole";
    EXPECT_EQ(repaired.store.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM message_body"); }),
              0);
}

TEST_F(StoreRepairTest, ADamagedPageFailsAReadAsDamagedAndLosesOnlyTheDraftsOnIt) {
    const auto [firstDraftPage, lastDraftPage] = makeMailbox(40);
    ASSERT_GT(lastDraftPage - firstDraftPage, 6) << "the drafts take several pages";
    // The check above makes the range at least eight pages, so whole draft pages remain on both
    // sides of the middle one: for 61 to 68 it is page 64, with three before it and four after.
    const std::int64_t damagedPage = (firstDraftPage + lastDraftPage) / 2;
    overwritePage(damagedPage);

    {
        Store opened(database().string(), runtime);  // the header and schema are whole
        const std::exception_ptr reading = readingAllMail(opened);
        ASSERT_TRUE(reading);
        EXPECT_TRUE(isDamagedDatabase(reading));
    }

    RepairedStore repaired = repairDamagedStore(database(), kRepairTime, runtime);
    EXPECT_EQ(repaired.report.accounts, 2u);
    // A page holds four of these drafts: those before and after it are read back.
    EXPECT_GE(repaired.report.drafts, 30u);
    // Losing one page of four drafts would leave 36, so 30 allows some slack, while fewer than 40
    // proves that the overwritten page did hold drafts.
    EXPECT_LT(repaired.report.drafts, 40u);
    const auto drafts = repaired.store.readSync([](Connection& db) { return Draft::fetchAll(db, "a1"); });
    std::set<std::string> ids;
    for (const Draft& kept : drafts) {
        // The stored time gives the draft's number, from which the whole expected draft is
        // rebuilt.
        EXPECT_EQ(kept, draft(static_cast<int>(kept.updatedAt.milliseconds))) << "a read-back draft is whole";
        ids.insert(kept.id);
    }
    EXPECT_TRUE(ids.contains("draft-0"));
    EXPECT_TRUE(ids.contains("draft-39")) << "the rows past the damaged page are read from the other end";
    EXPECT_EQ(readingAllMail(repaired.store), nullptr);
}

TEST_F(StoreRepairTest, KeepingAsideNeverOverwritesAnEarlierDamagedCopyAndTakesTheLogAlong) {
    // Both rounds use the same time, so the second meets a name already taken and has to add "-2".
    for (int round = 1; round <= 2; ++round) {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the rename.
        std::ofstream(database()) << "not a database " << round;
        std::ofstream(database().string() + "-wal") << "log " << round;
        const std::filesystem::path aside = keepDamagedStoreAside(database(), kRepairTime);
        EXPECT_EQ(aside.filename().string(),
                  round == 1 ? "mail.sqlite.damaged-20270101-190000" : "mail.sqlite.damaged-20270101-190000-2");
        EXPECT_TRUE(std::filesystem::is_regular_file(aside.string() + "-wal"));
        EXPECT_FALSE(std::filesystem::exists(database()));
        EXPECT_FALSE(std::filesystem::exists(database().string() + "-wal"));
    }
    std::ifstream first(directory.file("mail.sqlite.damaged-20270101-190000"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "not a database 1");
}

TEST_F(StoreRepairTest, AFileThatIsNoDatabaseIsRepairedWithNothingReadBack) {
    std::ofstream(database()) << std::string(8192, 'z');
    std::exception_ptr opening;
    try {
        Store reopened(database().string(), runtime);
    } catch (...) {
        opening = std::current_exception();
    }
    // A null pointer does not count as damage, so this also fails if the file opened after all.
    EXPECT_TRUE(isDamagedDatabase(opening));
    RepairedStore repaired = repairDamagedStore(database(), kRepairTime, runtime);
    EXPECT_EQ(repaired.report.accounts, 0u);
    EXPECT_EQ(repaired.report.drafts, 0u);
    EXPECT_EQ(repaired.store.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM account"); }), 0);
}

TEST_F(StoreRepairTest, OpeningRepairsAFileThatFailsToOpenOrWhoseRepairWasAskedForAndNothingElse) {
    const std::int64_t lastDraftPage = makeMailbox(3).second;
    // The bodies take at least 300 pages after the drafts, so 40 pages on is still well among them
    // and the drafts stay readable.
    overwritePage(lastDraftPage + 40);  // a page of mail bodies: the file still opens
    const std::filesystem::path marker = directory.file("mail.sqlite.repair");
    {
        OpenedStore opened = openRepairingDamage(database(), kRepairTime, runtime);
        EXPECT_EQ(opened.repair, std::nullopt) << "a file that opens is used until a read finds the damage";
        EXPECT_TRUE(isDamagedDatabase(readingAllMail(opened.store)));
        askForStoreRepair(database());
    }
    ASSERT_TRUE(std::filesystem::exists(marker));
    {
        // This same file opened without an error a moment ago; it is the marker that brings about
        // the repair now.
        OpenedStore opened = openRepairingDamage(database(), kRepairTime, runtime);
        ASSERT_TRUE(opened.repair);
        EXPECT_EQ(opened.repair->drafts, 3u);
        EXPECT_EQ(readingAllMail(opened.store), nullptr);
        EXPECT_FALSE(std::filesystem::exists(marker)) << "the request is done";
    }
    OpenedStore again = openRepairingDamage(database(), kRepairTime, runtime);
    EXPECT_EQ(again.repair, std::nullopt);
    EXPECT_EQ(again.store.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM draft"); }), 3);

    // An error that says nothing about the file is passed on, the folder left as it was.
    EXPECT_THROW((void)openRepairingDamage(directory.file("missing/mail.sqlite"), kRepairTime, runtime), SqliteError);
    EXPECT_FALSE(std::filesystem::exists(directory.file("missing")));
}

TEST_F(StoreRepairTest, OpeningATruncatedFileRepairsIt) {
    makeMailbox(2);
    std::filesystem::resize_file(database(), std::filesystem::file_size(database()) / 2);
    OpenedStore opened = openRepairingDamage(database(), kRepairTime, runtime);
    ASSERT_TRUE(opened.repair);
    EXPECT_EQ(*opened.repair, (StoreRepairReport{.keptAside = directory.file("mail.sqlite.damaged-20270101-190000"),
                                                 .accounts = 2,
                                                 .drafts = 2}));
    EXPECT_EQ(readingAllMail(opened.store), nullptr);
}

TEST(StoreDamage, OnlySqlitesCorruptionCodesSayTheFileIsDamaged) {
    const auto thrown = [](auto error) { return std::make_exception_ptr(error); };
    EXPECT_TRUE(isDamagedDatabase(thrown(SqliteError(SQLITE_CORRUPT, "malformed"))));
    // An extended code keeps its primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, or 11
    // + 3 * 256, and 11 is SQLITE_CORRUPT. Comparing the full code alone would miss it.
    EXPECT_TRUE(isDamagedDatabase(thrown(SqliteError(SQLITE_CORRUPT_INDEX, "index"))));
    EXPECT_TRUE(isDamagedDatabase(thrown(SqliteError(SQLITE_NOTADB, "not a database"))));
    EXPECT_FALSE(isDamagedDatabase(thrown(SqliteError(SQLITE_FULL, "disk full"))));
    EXPECT_FALSE(isDamagedDatabase(thrown(SqliteError(SQLITE_CANTOPEN, "no folder"))));
    // The type and code of the error decide, not its message.
    EXPECT_FALSE(isDamagedDatabase(thrown(std::runtime_error("malformed"))));
    EXPECT_FALSE(isDamagedDatabase(nullptr));
}

}  // namespace
}  // namespace velmo
