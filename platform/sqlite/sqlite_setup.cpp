#include "platform/sqlite/sqlite_setup.hpp"

#include <sqlite3.h>

namespace velmo {
namespace {

// A statement that fires a trigger keeps a statement journal: the pages it changes, as they were,
// so that it alone can be undone. SQLite keeps one in memory, in one block, up to this size; past
// it, in a file, which the journals after it keep using. The default 64 KiB was outgrown early in
// a bulk write, which then wrote every later journal to the file, four writes in five of the whole
// write. 120 KiB (30 pages) was never outgrown there, and stays one allocation of the allocator's
// small kind (below glibc's 128 KiB threshold for mapping memory), where a mapped block a
// statement costs more than the journal. `temp_store = MEMORY` would keep the journal in 1 KiB
// pieces, each allocated and freed again for every statement: more than the triggers' own work.
constexpr int kStatementJournalBlock = 120 * 1024;

}  // namespace

bool setUpSqliteOnce() {
    static const bool journalInOneBlock = [] {
        if (sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kStatementJournalBlock) != SQLITE_OK) return false;
        // No memory statistics: nothing reads them, and they lock a mutex around every allocation,
        // which this build of SQLite makes for every value and cursor (it has no lookaside memory).
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    return journalInOneBlock;
}

}  // namespace velmo
