#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class Connection;
class SyncWriter;
class UnknownThreadChanges;
struct FetchedThreads;
struct MarkerOrder;

// The two pieces of the thread store step (SyncEngine::storeThreads) that run on the store's side.
namespace ThreadStoreStep {

// Ids per statement of the stored-history read, to keep statements short.
inline constexpr std::size_t historyReadChunk = 500;

// Inside a read: the stored history id of each listed thread the account has (none for NULL).
std::map<std::string, std::optional<std::string>> storedHistoryIDs(Connection& db, std::string_view accountID,
                                                                   const std::vector<std::string>& threadIDs);

// Inside the slice's write: writes each fetched thread unless a change seen meanwhile (a marker in
// `unknownChanges`) may be missing from it. Such a copy is deferred, or, when its id is in
// `forceIDs`, written without history id so that a later pass fetches it again. Then deletes the
// threads the provider no longer has. Returns the deferred ids in fetch order.
std::vector<std::string> storeFetched(SyncWriter& writer, const FetchedThreads& fetched,
                                      const UnknownThreadChanges& unknownChanges, const MarkerOrder& order,
                                      const std::set<std::string>& forceIDs);

}  // namespace ThreadStoreStep

}  // namespace velmo
