// Gmail's search through the engine: the matching threads the store lacks are stored before the
// ids go back, so the mail search can read every one of them.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/sync/sync_engine.hpp"
#include "core/sync/sync_error.hpp"
#include "core/sync/thread_store_step.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

asio::awaitable<std::vector<std::string>> SyncEngine::search(SearchQuery query, std::int64_t limit) {
    auto onStrand = [this, query = std::move(query), limit]() -> asio::awaitable<std::vector<std::string>> {
        // Checked before the account is loaded, so an empty query or a limit of 0 or less gives an
        // empty list whatever state the account is in.
        if (limit <= 0 || query.isEmpty()) co_return std::vector<std::string>{};
        const Account account = co_await loadAccount();
        if (!account.inboxSyncedAt) throw SyncError::notReady();
        const std::vector<RemoteThreadRef> found =
            co_await source_.searchThreads(query, limit, SyncPriority::userInitiated);
        std::vector<std::string> ids;
        ids.reserve(found.size());
        for (const RemoteThreadRef& ref : found) ids.push_back(ref.id);
        if (ids.empty()) co_return ids;

        // Borrows ids by reference, which holds because ids lives in this coroutine's frame until
        // the read has been awaited.
        auto readStored = [&ids, accountID = accountID_](Connection& db) {
            return ThreadStoreStep::storedHistoryIDs(db, accountID, ids);
        };
        const std::map<std::string, std::optional<std::string>> stored = co_await store_.read(std::move(readStored));
        std::vector<RemoteThreadRef> unknown;
        // Presence in the map decides, not the history id: a thread stored without a history id
        // still counts as stored and is not fetched here.
        for (const RemoteThreadRef& ref : found) {
            if (!stored.contains(ref.id)) unknown.push_back(ref);
        }
        // Awaited before the ids are returned; otherwise a caller could look up an id whose thread
        // is not yet in the store.
        if (!unknown.empty()) (void)co_await storeThreads(std::move(unknown), account, SyncPriority::userInitiated);
        co_return ids;
    };
    std::optional<std::vector<std::string>> found;
    // The coroutine made by onStrand reads its captures from the closure, so held keeps that
    // closure while the coroutine runs.
    auto held = [this, &found, onStrand = std::move(onStrand)]() mutable {
        auto search = [&found, &onStrand] { return detail::keepResult(onStrand(), found); };
        return runHeld(std::move(search));
    };
    co_await isolated(std::move(held));
    // Reached only when the search gave a result; an error leaves through the co_await above.
    co_return std::move(*found);
}

}  // namespace velmo
