/*
 * Sends one query to several searchers at once and returns one answer per searcher, in the order
 * given. The index range is halved until one searcher is left, and each such leaf writes only its
 * own slot of a shared answer list. A search that throws is logged and leaves its ids unset, so
 * the others go on.
 */
#include "core/queries/remote_mail_searching.hpp"

#include <asio/co_spawn.hpp>
#include <asio/experimental/deferred.hpp>
#include <asio/experimental/parallel_group.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <cstddef>
#include <utility>

#include "platform/log/dropped_failure.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

using RemoteSearchers = std::vector<std::shared_ptr<RemoteMailSearching>>;

const Logger& remoteSearchLogger() {
    static const Logger logger("Velmo", "Search");
    return logger;
}

asio::awaitable<void> askOneRemoteSearcher(std::shared_ptr<RemoteMailSearching> searcher, SearchQuery query,
                                           std::int64_t limit, RemoteSearchAnswer& answer) {
    // Set before the search, so a failed answer still names its account.
    answer.accountID = searcher->accountID();
    try {
        answer.ids = co_await searcher->search(std::move(query), limit);
    } catch (...) {
        // An account that cannot search leaves its part of the answer out; the others still count.
        logDroppedFailure(remoteSearchLogger(), LogLevel::notice, "A server search failed", std::current_exception());
        answer.ids.reset();
    }
}

// Asks the searchers [begin, end) at once, halving the range into parallel groups.
asio::awaitable<void> askRemoteRange(const RemoteSearchers& searchers, std::size_t begin, std::size_t end,
                                     const SearchQuery& query, std::int64_t limit,
                                     std::vector<RemoteSearchAnswer>& answers) {
    // The range must not be empty, as halving it would never end; askRemoteSearchers checks for
    // that.
    if (end - begin == 1) {
        co_await askOneRemoteSearcher(searchers[begin], query, limit, answers[begin]);
        co_return;
    }
    // Five searchers split into [0, 2) and [2, 5); neither half is ever empty.
    const std::size_t middle = begin + (end - begin) / 2;
    // Both halves are waited for, which keeps the references they share valid until they finish.
    const auto executor = co_await asio::this_coro::executor;
    (void)co_await asio::experimental::make_parallel_group(
        asio::co_spawn(executor, askRemoteRange(searchers, begin, middle, query, limit, answers),
                       asio::experimental::deferred),
        asio::co_spawn(executor, askRemoteRange(searchers, middle, end, query, limit, answers),
                       asio::experimental::deferred))
        .async_wait(asio::experimental::wait_for_all(), asio::use_awaitable);
}

}  // namespace

asio::awaitable<std::vector<RemoteSearchAnswer>> askRemoteSearchers(RemoteSearchers searchers, SearchQuery query,
                                                                    std::int64_t limit) {
    // Sized up front, because the tasks hold references to its elements and it must not grow
    // meanwhile.
    std::vector<RemoteSearchAnswer> answers(searchers.size());
    if (!searchers.empty()) co_await askRemoteRange(searchers, 0, searchers.size(), query, limit, answers);
    co_return answers;
}

}  // namespace velmo
