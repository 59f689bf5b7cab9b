#include <exception>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/sqlite/connection.hpp"
#include "ui/sources/detail/sources_logger.hpp"
#include "ui/sources/store_inbox_source.hpp"
#include "ui/sources/store_mailbox.hpp"
#include "ui/sources/thread_summary_rows.hpp"

namespace velmo {

asio::awaitable<std::map<ThreadID, ThreadSummary>> StoreInboxSource::summaries(std::vector<ThreadID> threads) {
    if (threads.empty()) co_return std::map<ThreadID, ThreadSummary>{};
    // The list's own projection and row reader, one cached statement for every id.
    auto read = [threads = std::move(threads)](Connection& db) {
        const StoreMailbox mailbox = StoreMailbox::load(db);
        std::map<ThreadID, ThreadSummary> found;
        for (const ThreadID& thread : threads) {
            const StoreStatement statement = ThreadSummaryRows::byThread(thread);
            auto summary = db.fetchOne(statement.sql, statement.bound(),
                                       [&mailbox](const Row& row) { return ThreadSummaryRows::decode(row, mailbox); });
            if (summary) found.insert_or_assign(thread, std::move(*summary));
        }
        return found;
    };
    try {
        co_return co_await store_.read(std::move(read));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (isCancellation(error)) throw;
        // The to-do list goes on with the summaries it has; its rows fall back on what the book stored.
        detail::sourcesLogger().error("Looking up the threads of to-dos failed (%{public}s)", thrownTypeName(error));
    }
    co_return std::map<ThreadID, ThreadSummary>{};
}

}  // namespace velmo
