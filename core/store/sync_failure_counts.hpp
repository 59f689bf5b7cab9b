#pragma once
#include <map>
#include <string>
#include <string_view>

namespace velmo {

class Connection;

// The passes that pass over what keeps failing, each counting on its own.
enum class FailingPass { delta, resync, backfill };

// How many runs in a row each thread of a pass failed in (for the walk of older mail: each page,
// by its page token, "" for the first page), kept in the store so that a restarted engine goes on
// counting instead of starting over.
namespace SyncFailureCounts {

// Inside a read: the counts of every pass of the account.
[[nodiscard]] std::map<FailingPass, std::map<std::string, int>> read(Connection& db, std::string_view accountID);
// Inside a write: the pass's counts become `counts`.
void replace(Connection& db, std::string_view accountID, FailingPass pass, const std::map<std::string, int>& counts);

}  // namespace SyncFailureCounts

}  // namespace velmo
