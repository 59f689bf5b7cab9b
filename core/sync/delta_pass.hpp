#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/sync/sync_engine.hpp"

namespace velmo {

class Connection;
class SyncWriter;
struct ChangeSet;
struct MarkerOrder;

// The pieces of the delta pass (SyncEngine::deltaPass) that run on the store's side.
namespace DeltaPass {

// Ids per statement of the reads of stored ids, to keep statements short.
inline constexpr std::size_t storedIDsChunk = 500;

enum class StoredTable { message, thread };

// Inside a read: which of `ids` the account has in the table.
[[nodiscard]] std::set<std::string> existingIDs(Connection& db, StoredTable table, std::string_view accountID,
                                                const std::vector<std::string>& ids);
// Inside a read: those of `labelIDs` the account's label table lacks.
[[nodiscard]] std::set<std::string> unknownLabelIDs(Connection& db, std::string_view accountID,
                                                    const std::set<std::string>& labelIDs);

// What a page write did beyond its counts.
struct PageWrite {
    std::set<std::string> recomputed{};  // owed threads decided again
    std::vector<std::string> refetch{};  // stored threads whose history id was cleared, to fetch again

    bool operator==(const PageWrite&) const = default;
};

// One page inside its write transaction: the labels it fetched, the owed threads no pending action
// protects any more, then (with a plan) deletions, label changes, fetched threads and messages,
// and the threads the plan did not know; `skipped` (thread id to change marker) are threads whose
// fetch kept failing, whose stored copy loses its history id. Ends with the account's history id
// moved forward (never back) and the account idle without error.
PageWrite writePage(SyncWriter& writer, const SyncEngine::Fetched& fetched, const std::set<std::string>& owed,
                    const ChangeSet::Plan* plan, const ChangeSet& changes, const MarkerOrder& order,
                    const std::optional<std::string>& marker, const std::map<std::string, std::string>& skipped);

}  // namespace DeltaPass

}  // namespace velmo
