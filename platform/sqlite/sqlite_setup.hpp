#pragma once

namespace velmo {

// Sets up what SQLite takes only before its first use in the process; every connection calls it
// before it opens. True when SQLite keeps each statement journal in memory in one block; false
// when SQLite was in use already and keeps its defaults.
bool setUpSqliteOnce();

}  // namespace velmo
