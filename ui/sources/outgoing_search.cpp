/*
 * Turns the composer's drafts and send statuses into a running series of search snapshots. One
 * coroutine reads the drafts when the scope needs them, yields a first snapshot, then opens the
 * status stream and yields again for each list it delivers. Matching and row building are left to
 * outgoingSearchRows and outgoingSearchSnapshot, while read failures are logged here and
 * cancellation is let through.
 */
#include "ui/sources/outgoing_search.hpp"

#include <asio/this_coro.hpp>

#include <exception>
#include <optional>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "platform/log/dropped_failure.hpp"
#include "platform/log/log_level.hpp"
#include "ui/sources/detail/sources_logger.hpp"
#include "ui/sources/outgoing_search_rows.hpp"

namespace velmo {
namespace {

// A failed read becomes an empty list, so the search goes on and the next status list tries the
// read again. A cancellation is rethrown, or the task would carry on after being told to stop.
asio::awaitable<std::vector<ComposeDraft>> outgoingSearchDrafts(const OutgoingSearchFeed& feed) {
    try {
        co_return co_await feed.drafts();
    } catch (...) {
        if (isCancellation(std::current_exception())) throw;
        logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not read the drafts for a search",
                          std::current_exception());
    }
    co_return std::vector<ComposeDraft>{};
}

}  // namespace

asio::awaitable<void> streamOutgoingResults(ThreadQuery query, ResolvedSearch resolved, ListPhase phase,
                                            InboxStream<ThreadListSnapshot>::Continuation continuation,
                                            OutgoingSearchFeed feed) {
    const bool listsDrafts = resolved.scope == SearchScope::drafts();
    // Only a drafts search reads the drafts; a scheduled one lists nothing until the first list
    // of statuses arrives.
    const auto yieldRows = [&](const std::vector<ComposeDraft>& drafts, const std::vector<ComposeSendStatus>& statuses) {
        std::vector<ThreadSummary> rows =
            outgoingSearchRows(resolved.scope, resolved.query, query.accountID, drafts, statuses, feed.clock());
        // A consumer gone meanwhile ends the task through its cancellation, checked below.
        (void)continuation.yield(outgoingSearchSnapshot(query, resolved, phase, std::move(rows)));
    };
    std::vector<ComposeDraft> drafts;
    if (listsDrafts) drafts = co_await outgoingSearchDrafts(feed);
    yieldRows(drafts, {});

    AsyncStream<std::vector<ComposeSendStatus>> statuses = feed.statuses();
    for (;;) {
        std::optional<std::vector<ComposeSendStatus>> current;
        // After a logged failure `current` stays empty, so the check below ends the results just
        // as a finished stream does.
        try {
            current = co_await statuses.next();
        } catch (...) {
            if (isCancellation(std::current_exception())) throw;
            logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "The outgoing list of a search ended",
                              std::current_exception());
        }
        if (!current) co_return;
        if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
        if (listsDrafts) drafts = co_await outgoingSearchDrafts(feed);
        yieldRows(drafts, *current);
    }
}

}  // namespace velmo
