/*
 * Checks that a saved mirror loads back equal, that a save touches only the rows that differ and
 * that a failed transaction leaves the tables as they were. The fixture tests go through
 * saveMirror and loadMirror and count changed rows, while the last test runs the SQL statements
 * themselves in the sqlite3 shell on a store file and reads the outcome with loadMirror. That test
 * needs the sqlite3 program installed.
 */
#include "core/settingssync/sync_mirror_storage.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "core/settingssync/detail/store_sync_statements.hpp"
#include "core/settingssync/sync_mirror.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/process/python_tool.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// The device is fixed, so entries built here differ just by stamp and value.
SyncEntry mirrorStorageEntry(std::int64_t stamp, std::optional<std::string> value) {
    return SyncEntry{.stamp = stamp, .device = "mac-a", .value = std::move(value)};
}

// Two documents, one pending key and a deletion marker, bootstrapped.
SyncMirror mirrorStorageSample() {
    SyncMirror mirror;
    mirror.documents["spaces"].entries = {{"s1", mirrorStorageEntry(10, "{}")}, {"s2", mirrorStorageEntry(11, std::nullopt)}};
    mirror.documents["senders"].entries = {{"ann@x.com", mirrorStorageEntry(12, "fyi")}, {"bob@x.com", mirrorStorageEntry(13, "low")}};
    mirror.pending["senders"] = {"bob@x.com"};
    mirror.isBootstrapped = true;
    return mirror;
}

class SyncMirrorStorage : public StoreFixture {
protected:
    // Saves in one transaction and answers how many rows the save changed.
    int save(const SyncMirror& mirror, const SyncMirror& over) {
        return write([&](Connection& db) {
            // SQLite counts changed rows from the opening of the connection, so the save's own
            // number is the difference between two readings on the same connection.
            const int before = sqlite3_total_changes(db.handle());
            saveMirror(mirror, over, db);
            return sqlite3_total_changes(db.handle()) - before;
        });
    }
    SyncMirror load() {
        return read([](Connection& db) { return loadMirror(db); });
    }
    std::int64_t count(const char* sql) {
        // -1 stands for no result, so a missing row is not mistaken for a 0.
        return read([sql](Connection& db) { return db.fetchInt64(sql).value_or(-1); });
    }
};

TEST_F(SyncMirrorStorage, EmptyTablesLoadAsAnEmptyMirrorNotBootstrapped) {
    EXPECT_EQ(load(), SyncMirror{});
}

TEST_F(SyncMirrorStorage, ReadsBackWhatItSavedWithADeletionMarkerAsNull) {
    // Four entries and the bootstrapped row make 5.
    EXPECT_EQ(save(mirrorStorageSample(), SyncMirror{}), 5);
    EXPECT_EQ(load(), mirrorStorageSample());
    EXPECT_EQ(count("SELECT COUNT(*) FROM settings_sync WHERE entry = 's2' AND value IS NULL"), 1);
    EXPECT_EQ(count("SELECT pending FROM settings_sync WHERE entry = 'bob@x.com'"), 1);
}

TEST_F(SyncMirrorStorage, AChangedPendingFlagAloneRunsOneUpsert) {
    save(mirrorStorageSample(), SyncMirror{});
    SyncMirror applied = mirrorStorageSample();
    // One key was pending, so clearing the set changes the flag of one row and no entry.
    applied.pending.clear();
    EXPECT_EQ(save(applied, mirrorStorageSample()), 1);
    EXPECT_EQ(count("SELECT pending FROM settings_sync WHERE entry = 'bob@x.com'"), 0);
    EXPECT_EQ(load(), applied);
    // A mirror saved over itself shows no difference, so no row changes.
    EXPECT_EQ(save(applied, applied), 0);
}

TEST_F(SyncMirrorStorage, DeletesPrunedEntriesAndDocumentsAndLeavesTheRest) {
    save(mirrorStorageSample(), SyncMirror{});
    SyncMirror pruned = mirrorStorageSample();
    pruned.documents["spaces"].entries.erase("s2");
    pruned.documents.erase("senders");
    pruned.pending.clear();
    // The row of "s2" and the two rows of "senders" go, which makes 3; "s1" is not written again.
    EXPECT_EQ(save(pruned, mirrorStorageSample()), 3);
    EXPECT_EQ(load(), pruned);
    EXPECT_EQ(count("SELECT stamp FROM settings_sync WHERE document = 'spaces' AND entry = 's1'"), 10);
}

TEST_F(SyncMirrorStorage, ADocumentLeftWithoutEntriesIsAbsentAfterTheNextLoad) {
    save(mirrorStorageSample(), SyncMirror{});
    SyncMirror emptied = mirrorStorageSample();
    emptied.documents["senders"].entries.clear();
    emptied.pending.clear();
    save(emptied, mirrorStorageSample());
    // An empty document has no row to carry its name, so it exists in memory but not in the
    // tables, and the loaded mirror is not equal to the saved one.
    EXPECT_FALSE(load().documents.contains("senders"));
}

TEST_F(SyncMirrorStorage, WritesTheBootstrappedRowOnceAndAgainAfterAReset) {
    const SyncMirror first = mirrorStorageSample();
    save(first, SyncMirror{});
    EXPECT_EQ(count("SELECT COUNT(*) FROM settings_sync_state WHERE name = 'bootstrapped' AND value = '1'"), 1);
    // A later round over a bootstrapped mirror writes no state row.
    EXPECT_EQ(save(first, first), 0);

    write([](Connection& db) { resetMirror(db); });
    EXPECT_EQ(load(), SyncMirror{});
    // The old side is loaded afresh because the reset emptied the tables; comparing the sample
    // with itself would find nothing to write.
    save(first, load());
    EXPECT_TRUE(load().isBootstrapped);
}

TEST_F(SyncMirrorStorage, AFailureAfterTheSaveKeepsTheTablesAsTheyWere) {
    save(mirrorStorageSample(), SyncMirror{});
    SyncMirror changed = mirrorStorageSample();
    changed.documents["spaces"].entries.at("s1").stamp = 99;
    EXPECT_THROW(write([&](Connection& db) {
                     saveMirror(changed, loadMirror(db), db);
                     // Thrown after the new stamp has been written, so only a rollback can bring
                     // back the 10.
                     throw std::runtime_error("later step failed");
                 }),
                 std::runtime_error);
    EXPECT_EQ(load(), mirrorStorageSample());
}

// The statements as this file holds them, run by Debian's sqlite3 on a migrated store file that
// our own reads then check.
TEST(SyncMirrorStatements, RunAsTheyStandInSqlite) {
    TemporaryDirectory directory;
    const std::string path = directory.file("mail.sqlite").string();
    Store store{path};
    // The rows have to be written before another process opens the file, hence the wait.
    blockOn(AsyncRuntime::shared().workers(), store.writer()->writeWork([](Connection& db) {
        db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle')");
        // The three labels share one name. "L2" is inserted before "L1", and "A0" is a system
        // label with the smallest id, so getting "L1" back shows that neither insertion order nor
        // the id alone decides.
        db.execute(
            "INSERT INTO label (account_id, id, name, type) VALUES ('a1', 'L2', 'Work', 'user'), ('a1', 'L1', 'Work', 'user'), "
            "('a1', 'A0', 'Work', 'system')");
    }));
    const auto sqlite = [&path](const std::string& script) {
        const ToolResult result = runTool("sqlite3", {"-batch", "-json", path}, script);
        EXPECT_EQ(result.exitStatus, 0) << "sqlite3 (Debian's sqlite3 package) did not run";
        return result.output;
    };
    const auto load = [&store] { return store.readSync([](Connection& db) { return loadMirror(db); }); };
    // Builds shell input that sets the parameters and then runs the upsert. The caller passes the
    // value with its quotes, so that a bare NULL can be given for a deletion marker.
    const auto upsert = [](const char* entry, std::int64_t stamp, const char* value, int pending) {
        return ".parameter set :document 'spaces'\n.parameter set :entry '" + std::string(entry) + "'\n.parameter set :stamp " +
               std::to_string(stamp) + "\n.parameter set :device 'mac-a'\n.parameter set :value " + value +
               "\n.parameter set :pending " + std::to_string(pending) + "\n" + std::string(detail::kMirrorUpsertEntry) + ";\n";
    };

    // The second "s1" meets the row of the first and replaces its content: stamp 5 and "old"
    // become 6 and "new", with no second row.
    sqlite(upsert("s1", 5, "'old'", 1) + upsert("s1", 6, "'new'", 1) + upsert("s2", 7, "NULL", 0) +
           std::string(detail::kMirrorMarkBootstrapped) + ";\n");
    SyncMirror expected;
    expected.documents["spaces"].entries = {{"s1", SyncEntry{.stamp = 6, .device = "mac-a", .value = "new"}},
                                            {"s2", SyncEntry{.stamp = 7, .device = "mac-a", .value = std::nullopt}}};
    expected.pending["spaces"] = {"s1"};
    expected.isBootstrapped = true;
    EXPECT_EQ(load(), expected);
    // Takes the first column of the first row by position, so the check does not depend on the
    // name the shell gives that column.
    EXPECT_EQ(nlohmann::json::parse(sqlite(std::string(detail::kMirrorIsBootstrapped) + ";\n")).at(0).begin().value(), 1);

    const std::string label =
        sqlite(".parameter set ?1 'a1'\n.parameter set ?2 'Work'\n" + std::string(detail::kStoreSyncUserLabel) + ";\n");
    EXPECT_EQ(nlohmann::json::parse(label), nlohmann::json::parse(R"([{"id":"L1"}])"));

    // Parameters last for one run of the shell, so they are set again here.
    sqlite(".parameter set :document 'spaces'\n.parameter set :entry 's1'\n" + std::string(detail::kMirrorDeleteEntry) + ";\n");
    expected.documents["spaces"].entries.erase("s1");
    // The pending flag sits in the deleted row and "s1" was the only pending key, so the whole set
    // goes with it.
    expected.pending.clear();
    EXPECT_EQ(load(), expected);

    sqlite(std::string(detail::kMirrorReset) + ";\n");
    EXPECT_EQ(load(), SyncMirror{});
}

}  // namespace
}  // namespace velmo
