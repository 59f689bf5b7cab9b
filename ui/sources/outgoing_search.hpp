#pragma once
// The live results of a search of the drafts or the scheduled mail: a first snapshot at once,
// then one for every list of send statuses the composer's back end reports, until that list ends
// or the search's task is cancelled. Shared by the store-backed and the practice sources, which
// differ only in where the drafts and statuses come from.
#include <asio/awaitable.hpp>

#include <functional>
#include <vector>

#include "platform/async/async_stream.hpp"
#include "platform/async/clock.hpp"
#include "ui/search/resolved_search.hpp"
#include "ui/mailbox/compose_values.hpp"
#include "ui/sources/inbox_stream.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

struct OutgoingSearchFeed {
    // The stored drafts in the composer's order; none when they cannot be read. Read again for
    // every snapshot of a drafts search.
    std::function<asio::awaitable<std::vector<ComposeDraft>>()> drafts;
    // Opened once the first snapshot is out; each element is the whole current list.
    std::function<AsyncStream<std::vector<ComposeSendStatus>>()> statuses;
    Clock clock;  // read afresh for every snapshot
};

// Never finishes the continuation: the caller does once this returns. A status stream that fails
// ends the results as one that finishes does, with a log line; only the cancellation is thrown.
asio::awaitable<void> streamOutgoingResults(ThreadQuery query, ResolvedSearch resolved, ListPhase phase,
                                            InboxStream<ThreadListSnapshot>::Continuation continuation,
                                            OutgoingSearchFeed feed);

}  // namespace velmo
