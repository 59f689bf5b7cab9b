/*
 * Opens the mail database and, when SQLite reports damage or a marker file asks for it, replaces
 * the database with a fresh one holding the accounts and drafts still readable.
 * openRepairingDamage decides between a plain opening and a repair. A repair runs in a fixed
 * order: the old file is renamed, its rows are read from the renamed copy, and a new store is made
 * at the path just vacated. The request made by askForStoreRepair lives only in the marker beside
 * the database, so it carries over to the next opening.
 */
#include "core/store/store_repair.hpp"

#include <sqlite3.h>

#include <ctime>
#include <fstream>
#include <system_error>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "core/store/mail_records.hpp"
#include "core/store/store_logger.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

// Walking by rowid from both ends reaches rows on either side of a damaged page. If rows 40 to 50
// of 100 are unreadable, the forward pass gives 1 to 39 and the backward pass 100 down to 51.
constexpr std::string_view kAccountsForward = "SELECT * FROM account ORDER BY rowid";
constexpr std::string_view kAccountsBackward = "SELECT * FROM account ORDER BY rowid DESC";
constexpr std::string_view kDraftsForward = "SELECT * FROM draft ORDER BY rowid";
constexpr std::string_view kDraftsBackward = "SELECT * FROM draft ORDER BY rowid DESC";

// SQLite finds these files by appending the suffix to the database's own name, so they have to be
// renamed along with it.
constexpr const char* kCompanions[] = {"-wal", "-shm"};

// The rows of one table read in one direction until the first damaged page; a row whose own
// bytes no longer decode is skipped. Keyed by id, so that the two directions' rows join once.
template <class Record>
void readUntilDamage(Connection& db, std::string_view sql, std::map<std::string, Record>& rows) {
    // An error from the scan itself ends this pass only; rows already in the map stay there.
    try {
        db.forEachRow(sql, {}, [&rows](const Row& row) {
            // Catching inside the callback keeps one undecodable row from ending the whole scan.
            try {
                Record record = Record::fromRow(row);
                // The id is copied out first because the record is moved in the same call.
                // try_emplace keeps the entry already present, so a row seen in both passes stays
                // as the forward pass read it.
                std::string id = record.id;
                rows.try_emplace(std::move(id), std::move(record));
            } catch (const std::exception&) {
                storeLogger().error("A damaged %{public}s row was left behind: %{public}s",
                                    std::string_view(Record::tableName), thrownTypeName(std::current_exception()));
            }
        });
    } catch (const std::exception&) {
        storeLogger().error("Reading %{public}s of the damaged database stopped: %{public}s",
                            std::string_view(Record::tableName), thrownTypeName(std::current_exception()));
    }
}

template <class Record>
std::vector<Record> salvageTable(Connection& db, std::string_view forward, std::string_view backward) {
    std::map<std::string, Record> rows;
    readUntilDamage(db, forward, rows);
    readUntilDamage(db, backward, rows);
    std::vector<Record> records;
    records.reserve(rows.size());
    for (auto& [id, record] : rows) records.push_back(std::move(record));
    return records;
}

// The time is written in UTC. With a four-digit year the suffix takes 24 characters, which fits
// the buffer with its terminator.
std::string asideSuffix(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, ".damaged-%Y%m%d-%H%M%S", &parts);
    return std::string(text, length);
}

// symlink_status does not follow links, so a dangling link still counts as a taken name. A lookup
// that fails with an error counts as not taken.
bool isNameTaken(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::filesystem::path repairMarker(const std::filesystem::path& database) { return database.string() + ".repair"; }

}  // namespace

bool isDamagedDatabase(const std::exception_ptr& error) noexcept {
    // A null exception_ptr must be turned away here, since rethrowing one is undefined.
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const SqliteError& sqlite) {
        return sqlite.code() == SQLITE_CORRUPT || sqlite.code() == SQLITE_NOTADB;
    } catch (...) {
        // Only SQLite can say the file is damaged; every other error is something else.
        return false;
    }
}

// Read failures are logged, not thrown: a file that cannot be opened at all yields an empty
// salvage, and the repair still goes on.
StoreSalvage salvageDamagedStore(const std::filesystem::path& damaged) {
    StoreSalvage salvage;
    try {
        Connection db(damaged.string(), Connection::Mode::readOnly);
        // A file shorter than its header says refuses every read unless the schema may be
        // "written"; the connection is read-only, so nothing is.
        db.execute("PRAGMA writable_schema = ON");
        salvage.accounts = salvageTable<Account>(db, kAccountsForward, kAccountsBackward);
        salvage.drafts = salvageTable<Draft>(db, kDraftsForward, kDraftsBackward);
    } catch (const std::exception&) {
        storeLogger().error("Nothing could be read back of the damaged database: %{public}s",
                            thrownTypeName(std::current_exception()));
    }
    storeLogger().notice("Read back of the damaged database: %zu accounts, %zu drafts", salvage.accounts.size(),
                         salvage.drafts.size());
    return salvage;
}

std::filesystem::path keepDamagedStoreAside(const std::filesystem::path& database,
                                            std::chrono::system_clock::time_point now) {
    const std::string base = database.string() + asideSuffix(now);
    std::filesystem::path aside = base;
    // If the base name is taken, the next tries are base-2, then base-3, so an earlier copy is not
    // overwritten.
    for (int copy = 2; isNameTaken(aside); ++copy) aside = base + "-" + std::to_string(copy);
    std::filesystem::rename(database, aside);
    // The suffix goes after the new name, so SQLite still pairs the write-ahead log with the
    // renamed database when the salvage opens it.
    for (const char* companion : kCompanions) {
        const std::filesystem::path file = database.string() + companion;
        if (isNameTaken(file)) std::filesystem::rename(file, aside.string() + companion);
    }
    storeLogger().error("The mail database is damaged; it was kept aside as %{public}s",
                        aside.filename().string());
    return aside;
}

RepairedStore repairDamagedStore(const std::filesystem::path& database, std::chrono::system_clock::time_point now,
                                 AsyncRuntime& runtime) {
    const std::filesystem::path aside = keepDamagedStoreAside(database, now);
    StoreSalvage salvage = salvageDamagedStore(aside);
    Store fresh(database.string(), runtime);
    // Nothing else holds the fresh database yet; the salvage goes in as one transaction.
    fresh.writer()->exclusiveSync([&salvage](Connection& db) {
        db.execute("BEGIN IMMEDIATE");
        try {
            // Each account is copied, so moving its fields out leaves the salvage whole. Only id,
            // email and a reduced state are carried over: needsReauth survives, any other state
            // becomes idle.
            for (Account account : salvage.accounts) {
                // The Gmail position of the damaged copy no longer matches the fresh one's mail.
                const SyncState state =
                    account.syncState == SyncState::needsReauth ? SyncState::needsReauth : SyncState::idle;
                MailRecords::insertOrIgnore(db, Account{.id = std::move(account.id),
                                                        .email = std::move(account.email),
                                                        .syncState = state});
            }
            for (const Draft& draft : salvage.drafts) MailRecords::insertOrIgnore(db, draft);
            db.execute("COMMIT");
        } catch (...) {
            // Undoes the partial inserts before the error travels on to the caller; the damaged
            // copy stays aside.
            db.execute("ROLLBACK");
            throw;
        }
    });
    storeLogger().notice("A fresh mail database holds %zu accounts and %zu drafts of the damaged one",
                         salvage.accounts.size(), salvage.drafts.size());
    return RepairedStore{.store = std::move(fresh),
                         .report = {.keptAside = aside,
                                    .accounts = salvage.accounts.size(),
                                    .drafts = salvage.drafts.size()}};
}

void askForStoreRepair(const std::filesystem::path& database) {
    const std::filesystem::path marker = repairMarker(database);
    // Only the marker's existence matters, so nothing is written into it, and asking twice has the
    // same effect as asking once.
    std::ofstream made(marker);
    if (!made) {
        throw std::filesystem::filesystem_error("The repair could not be asked for",
                                                marker, std::make_error_code(std::errc::permission_denied));
    }
    storeLogger().notice("A repair of the damaged mail database was asked for; the next opening does it");
}

OpenedStore openRepairingDamage(const std::filesystem::path& database, std::chrono::system_clock::time_point now,
                                AsyncRuntime& runtime) {
    const std::filesystem::path marker = repairMarker(database);
    // A request outlives a file already gone (kept aside by hand): nothing is left to repair.
    const bool asked = isNameTaken(marker) && isNameTaken(database);
    std::error_code ignored;
    if (!asked) {
        // A marker left without its database has to go before the store is opened; otherwise the
        // next opening would find both and repair a database nobody asked about.
        std::filesystem::remove(marker, ignored);
        try {
            return OpenedStore{.store = Store(database.string(), runtime)};
        } catch (const std::exception&) {
            // Only damage falls through to the repair. Other errors reach the caller and leave the
            // file in place.
            if (!isDamagedDatabase(std::current_exception())) throw;
        }
    }
    RepairedStore repaired = repairDamagedStore(database, now, runtime);
    // The marker is removed only after the repair has succeeded; if the repair throws, the request
    // stands.
    std::filesystem::remove(marker, ignored);
    return OpenedStore{.store = std::move(repaired.store), .repair = std::move(repaired.report)};
}

}  // namespace velmo
