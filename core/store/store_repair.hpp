#pragma once
// A mail database that SQLite calls damaged is never opened again as it is, nor deleted: it is
// kept aside under a name that says so, and a fresh database takes its place, holding what could
// still be read back of it (the accounts, so that they sync into it again from Gmail, and the
// drafts, which exist nowhere else).
#include <chrono>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/store/account.hpp"
#include "core/store/draft.hpp"
#include "core/store/store.hpp"

namespace velmo {

class AsyncRuntime;

// SQLite's own word that the file is damaged: SQLITE_CORRUPT or SQLITE_NOTADB. Any other error
// (a full disk, a lock, a missing folder) says nothing about the file.
[[nodiscard]] bool isDamagedDatabase(const std::exception_ptr& error) noexcept;

// What could be read back of a damaged database. Each table is read from both ends, so that a
// damaged page in the middle loses only the rows on and between the damaged pages.
struct StoreSalvage {
    std::vector<Account> accounts{};
    std::vector<Draft> drafts{};
};

// Reads the accounts and drafts of a damaged file, read-only, and never throws: a file of which
// nothing can be read gives nothing (logged).
[[nodiscard]] StoreSalvage salvageDamagedStore(const std::filesystem::path& damaged);

// Renames the database and its log and index to "<file>.damaged-<UTC date and time>" (with "-2",
// "-3"… when that is taken), so that the kept copy's log stays its own; gives the new name.
// Throws std::filesystem::filesystem_error when the file cannot be renamed.
[[nodiscard]] std::filesystem::path keepDamagedStoreAside(const std::filesystem::path& database,
                                                          std::chrono::system_clock::time_point now);

// What a repair did: the damaged file's new name and what of it the fresh database holds.
struct StoreRepairReport {
    std::filesystem::path keptAside;
    std::size_t accounts = 0;
    std::size_t drafts = 0;
    bool operator==(const StoreRepairReport&) const = default;
};

struct RepairedStore {
    Store store;
    StoreRepairReport report;
};

// Keeps the damaged database aside and opens a fresh one at its path with the salvaged accounts
// (their sync position cleared, so they sync again from the start) and drafts. Throws what
// keeping aside or opening the fresh file throws.
[[nodiscard]] RepairedStore repairDamagedStore(const std::filesystem::path& database,
                                               std::chrono::system_clock::time_point now, AsyncRuntime& runtime);

// A damaged database found while it is open (a read failed) cannot be swapped under the
// connections that hold it: the repair is asked for here ("<file>.repair", an empty file beside
// it) and done by the next opening. Throws std::filesystem::filesystem_error when the folder
// refuses the file.
void askForStoreRepair(const std::filesystem::path& database);

struct OpenedStore {
    Store store;
    std::optional<StoreRepairReport> repair{};
};

// Opens the database at its path; one that fails to open as damaged, or whose repair was asked
// for, is repaired first (and the request dropped). Throws what the opening throws otherwise, and
// what a repair throws.
[[nodiscard]] OpenedStore openRepairingDamage(const std::filesystem::path& database,
                                              std::chrono::system_clock::time_point now, AsyncRuntime& runtime);

}  // namespace velmo
