#pragma once
// One search stream of the inbox source: keeps the search over the local store current as the
// database changes and, when the local mailbox is incomplete or the user asks, folds in what each
// account's Gmail search finds after a settle time. Lives exactly as long as its stream.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/actions/action_labels.hpp"
#include "core/queries/search_query.hpp"
#include "core/store/store.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "ui/search/search_summary.hpp"
#include "ui/search/thread_search.hpp"
#include "ui/sources/mail_search_transport.hpp"
#include "ui/sources/store_search_fetch.hpp"
#include "ui/sources/inbox_stream.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

class Connection;
class RemoteMailSearching;
class StoreInboxSource;
struct ResolvedSearch;

class StoreSearchRun : public std::enable_shared_from_this<StoreSearchRun> {
public:
    using Continuation = InboxStream<ThreadListSnapshot>::Continuation;
    using Searchers = std::vector<std::shared_ptr<RemoteMailSearching>>;

    // What the run takes from its source when it starts.
    struct Inputs {
        Store store;
        ActionLabels labels{};  // its trash and sent ids scope the search
        std::optional<MailSearchTransport> transport{};  // none: Gmail is never asked
        bool withMarks = false;  // actions travel to Gmail, so rows show their local state
        std::weak_ptr<StoreInboxSource> source{};  // only for the outgoing search
        asio::any_io_executor executor{};
        Clock clock{};
        Sleep sleep{};
    };

    // Shared by the run's task, its provider task and the fetches on the database readers;
    // guarded by the run's mutex, never held across a wait.
    struct State {
        StoreSearchFetch::ProviderAnswer answer{};
        SearchSummary::Provider provider = SearchSummary::Provider::unavailable;
        std::shared_ptr<const StoreSearchFetch> latest{};  // the last published fetch
    };

    // The tables whose changes rerun the search: the plain list's, then the message bodies.
    static const std::vector<std::string> observedTables;

    // Makes the run and starts its task; the stream's end cancels the task. Everything else
    // reaches the caller through the continuation.
    static void start(ThreadQuery query, ThreadSearch search, Inputs inputs, Continuation continuation);

    StoreSearchRun(ThreadQuery query, ThreadSearch search, Inputs inputs, Continuation continuation);

    // The task body; every path ends the continuation. A fetch that fails yields a last snapshot
    // without rows in the failed phase, then ends the stream with the fetch's error.
    asio::awaitable<void> run();
    // One evaluation with the provider answer as it stands, inside the caller's read.
    [[nodiscard]] StoreSearchFetch fetch(Connection& db);
    // Yields the fetch's snapshot, unless a fetch of a newer provider answer was published; a fetch
    // older than the answer shows the provider as still searching.
    void publish(StoreSearchFetch fetch);
    [[nodiscard]] State state() const;

private:
    // The resolved search when it goes to the outgoing mail (drafts or scheduled), else none.
    asio::awaitable<std::optional<ResolvedSearch>> outgoingSearch();
    asio::awaitable<void> observe();
    // `fetch` through a weak reference: a run already gone gives the cancellation error.
    [[nodiscard]] std::function<StoreSearchFetch(Connection&)> weakFetch();
    // Until a provider task starts: whether Gmail can and should be asked for this fetch.
    asio::awaitable<void> decideProvider(const StoreSearchFetch& fetch);
    asio::awaitable<void> searchProvider(Searchers searchers, SearchQuery query);
    void setProvider(SearchSummary::Provider provider);
    void end(const std::exception_ptr& cause);

    const ThreadQuery query_;
    const ThreadSearch search_;
    const Inputs inputs_;
    const Continuation continuation_;
    std::optional<Task> providerTask_;  // only the run's own task touches it

    mutable std::mutex mutex_;
    State state_;
};

}  // namespace velmo
