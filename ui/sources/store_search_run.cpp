/*
 * Carries one search from its start to the end of its stream. A search that resolves to outgoing
 * mail is handed to the inbox source; any other search observes the local store, and every fetch
 * it delivers goes through `publish` to the continuation. The first fetch for which a provider
 * search is due spawns a second task, which waits, asks the accounts' searchers and stores their
 * answer under the mutex. Fetches copy that answer together with its version, and the versions let
 * `publish` order results that arrive from the two tasks. Failures and cancellations of the main
 * task meet in `end`, after the provider task has been cancelled.
 */
#include "ui/sources/store_search_run.hpp"

#include <asio/this_coro.hpp>

#include <algorithm>
#include <functional>
#include <utility>

#include "core/queries/remote_mail_searching.hpp"
#include "platform/async/cancellation.hpp"
#include "ui/search/resolved_search.hpp"
#include "ui/search/search_input.hpp"
#include "ui/sources/outgoing_search.hpp"
#include "ui/sources/store_inbox_source.hpp"
#include "ui/sources/store_mail_composer.hpp"
#include "ui/sources/store_mailbox.hpp"

namespace velmo {
namespace {

asio::awaitable<bool> searchRunCancelled() {
    co_return cancellationArrived(co_await asio::this_coro::cancellation_state);
}

}  // namespace

const std::vector<std::string> StoreSearchRun::observedTables = {
    "account", "label", "thread", "thread_label", "snooze", "message", "pending_action", "space", "thread_space",
    "message_body"};

// The continuation is copied into the run, not moved, because the termination handler is still
// registered on it afterwards. The run must be owned by a shared pointer: `weakFetch` and the
// provider task take their references from it.
void StoreSearchRun::start(ThreadQuery query, ThreadSearch search, Inputs inputs, Continuation continuation) {
    auto run = std::make_shared<StoreSearchRun>(std::move(query), std::move(search), std::move(inputs), continuation);
    const asio::any_io_executor executor = run->inputs_.executor;
    auto body = [run]() -> asio::awaitable<void> { co_await run->run(); };
    const Task task = Task::spawn(executor, std::move(body));
    continuation.onTermination([task] { task.cancel(); });
}

StoreSearchRun::StoreSearchRun(ThreadQuery query, ThreadSearch search, Inputs inputs, Continuation continuation)
    : query_(std::move(query)),
      search_(std::move(search)),
      inputs_(std::move(inputs)),
      continuation_(std::move(continuation)) {}

// The outgoing branch returns without touching the provider task, since only `observe` can start
// one. Both other ways out, a finished observation and an exception, leave through the two lines
// after the handler, with `cause` null when nothing was thrown.
asio::awaitable<void> StoreSearchRun::run() {
    std::exception_ptr cause;
    try {
        if (std::optional<ResolvedSearch> outgoing = co_await outgoingSearch()) {
            // A source that is already gone yields nothing, and the stream then finishes normally.
            if (const auto source = inputs_.source.lock()) {
                co_await source->streamOutgoingSearch(query_, std::move(*outgoing), ListPhase::ready(false),
                                                      continuation_);
            }
            continuation_.finish();
            co_return;
        }
        co_await observe();
    } catch (...) {
        cause = std::current_exception();
    }
    // The provider task holds a strong reference to the run, so without this cancel it would keep
    // the run alive through its settle wait and remote search.
    if (providerTask_) providerTask_->cancel();
    end(cause);
}

asio::awaitable<std::optional<ResolvedSearch>> StoreSearchRun::outgoingSearch() {
    // Text without places in a scope that is not outgoing cannot lead to outgoing mail, so such a
    // search skips the mailbox read.
    if (!search_.scope.isOutgoing() && SearchInput{search_.text}.places().empty()) co_return std::nullopt;
    std::vector<SearchSpace> spaces;
    try {
        auto read = [](Connection& db) { return StoreMailbox::load(db); };
        Store store = inputs_.store;
        const StoreMailbox mailbox = co_await store.read(std::move(read));
        for (const auto& space : mailbox.spaces) spaces.push_back(SearchSpace{space.id, space.name});
    } catch (...) {
        // The path is chosen without spaces then; every fetch resolves against the stored ones.
        if (isCancellation(std::current_exception())) throw;
    }
    ResolvedSearch resolved(search_.text, search_.scope, spaces);
    // The resolved scope decides, not the requested one, because a place in the text can change
    // it.
    if (!resolved.scope.isOutgoing()) co_return std::nullopt;
    co_return resolved;
}

asio::awaitable<void> StoreSearchRun::observe() {
    std::function<StoreSearchFetch(Connection&)> read = weakFetch();
    auto observation = inputs_.store.observe<StoreSearchFetch>(observedTables, std::move(read));
    for (;;) {
        std::optional<StoreSearchFetch> fetched = co_await observation.next();
        if (!fetched) break;
        // Deciding comes before publishing, so the first snapshot already shows the provider
        // state. While no provider task exists the decision is made again for each fetch, so a
        // state of available or unavailable can still change.
        if (!providerTask_) co_await decideProvider(*fetched);
        publish(std::move(*fetched));
    }
}

// The reference stays valid across the waits because `observe` awaits this call before it moves
// the fetch out. The early return leaves the state as it was, which is unavailable at the start.
asio::awaitable<void> StoreSearchRun::decideProvider(const StoreSearchFetch& fetched) {
    if (!fetched.canAskProvider() || !inputs_.transport) co_return;
    Searchers searchers;
    for (const std::string& accountID : fetched.accountIDs) {
        std::shared_ptr<RemoteMailSearching> remote = co_await inputs_.transport->remote(accountID);
        // Accounts without a searcher are skipped; one searcher among several accounts is enough
        // to ask.
        if (remote) searchers.push_back(std::move(remote));
    }
    if (searchers.empty()) {
        setProvider(SearchSummary::Provider::unavailable);
    } else if (search_.asksProvider || !fetched.isMailboxComplete) {
        // Set before the task is spawned, so that it can never overwrite the result that task
        // stores.
        setProvider(SearchSummary::Provider::searching);
        // The query is copied because the fetch is published, and moved from, right after this
        // decision.
        auto body = [self = shared_from_this(), searchers = std::move(searchers),
                     query = fetched.resolved.query]() -> asio::awaitable<void> {
            co_await self->searchProvider(searchers, query);
        };
        // Once this is set `observe` decides no more, so a run asks the provider at most once,
        // with the query of this fetch.
        providerTask_ = Task::spawn(inputs_.executor, std::move(body));
    } else {
        setProvider(SearchSummary::Provider::available);
    }
}

asio::awaitable<void> StoreSearchRun::searchProvider(Searchers searchers, SearchQuery query) {
    const MailSearchTransport& transport = *inputs_.transport;
    // A search the user asked for goes out at once. Otherwise a stream that ends during the wait
    // costs no remote search.
    if (!search_.asksProvider && transport.settle > Duration::zero()) {
        try {
            co_await inputs_.sleep(transport.settle);
        } catch (...) {
            // Only a cancellation ends the wait early; it is looked at below.
        }
        if (co_await searchRunCancelled()) co_return;
    }
    std::vector<RemoteSearchAnswer> answers = co_await askRemoteSearchers(std::move(searchers), query, transport.limit);
    if (co_await searchRunCancelled()) co_return;

    // Sorting by account makes the order independent of which account answers first; the stable
    // sort keeps each account's answers in their order. With answers from b and then a, a's
    // threads come first.
    std::ranges::stable_sort(answers, {}, &RemoteSearchAnswer::accountID);
    std::vector<ThreadID> threads;
    bool anyFailed = false;
    for (const RemoteSearchAnswer& answer : answers) {
        if (!answer.ids) {
            anyFailed = true;
            continue;
        }
        for (const std::string& id : *answer.ids) threads.push_back(ThreadID{answer.accountID, id});
    }
    // Failed needs both a failure and no threads at all. One failure beside an empty answer gives
    // failed, one failure beside a single id gives included, and empty answers without a failure
    // also give included.
    const auto provider =
        anyFailed && threads.empty() ? SearchSummary::Provider::failed : SearchSummary::Provider::included;
    {
        // Version, threads and provider change under one lock, so a concurrent fetch never pairs
        // the new version with the old threads.
        std::lock_guard lock(mutex_);
        state_.answer.version += 1;
        state_.answer.threads = std::move(threads);
        state_.provider = provider;
    }

    // Storing the answer changes no observed table, so the observation would not rerun by itself;
    // this read brings the new rows to the list.
    std::optional<StoreSearchFetch> fetched;
    try {
        std::function<StoreSearchFetch(Connection&)> read = weakFetch();
        Store store = inputs_.store;
        fetched = co_await store.read(std::move(read));
    } catch (...) {
        // The state holds the answer, so the next observed fetch carries it.
        co_return;
    }
    if (co_await searchRunCancelled()) co_return;
    publish(std::move(*fetched));
}

std::function<StoreSearchFetch(Connection&)> StoreSearchRun::weakFetch() {
    // A fetch still running on a database reader when the stream has ended must not keep the run,
    // and with it the tasks on its executor, alive past its owners.
    return [weak = weak_from_this()](Connection& db) {
        const auto self = weak.lock();
        if (!self) std::rethrow_exception(cancellationError());
        return self->fetch(db);
    };
}

StoreSearchFetch StoreSearchRun::fetch(Connection& db) {
    StoreSearchFetch::ProviderAnswer answer;
    {
        // The answer is copied so that the lock is released before the database work. The other
        // members read here are const and need no lock.
        std::lock_guard lock(mutex_);
        answer = state_.answer;
    }
    return StoreSearchFetch::load(db, query_, search_.text, search_.scope, inputs_.labels, answer, inputs_.withMarks,
                                  inputs_.clock());
}

void StoreSearchRun::publish(StoreSearchFetch fetched) {
    auto shared = std::make_shared<const StoreSearchFetch>(std::move(fetched));
    SearchSummary::Provider provider = SearchSummary::Provider::unavailable;
    {
        std::lock_guard lock(mutex_);
        // Equal versions pass, so later database changes keep updating the list. With version 1
        // published, a fetch of version 0 is dropped; with nothing published yet it goes out,
        // marked as searching if the answer is already at version 1.
        if (state_.latest && shared->providerVersion < state_.latest->providerVersion) return;
        state_.latest = shared;
        provider = state_.provider;
        // A fetch made before Gmail's answer came in lacks its rows: the list is still waiting for
        // them, whatever the answer said.
        if (shared->providerVersion < state_.answer.version) provider = SearchSummary::Provider::searching;
    }
    continuation_.yield(shared->snapshot(query_, provider, inputs_.clock()));
}

StoreSearchRun::State StoreSearchRun::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void StoreSearchRun::setProvider(SearchSummary::Provider provider) {
    std::lock_guard lock(mutex_);
    state_.provider = provider;
}

void StoreSearchRun::end(const std::exception_ptr& cause) {
    if (!cause || isCancellation(cause)) {
        continuation_.finish();
        return;
    }
    // The list would otherwise wait for ever on a search that can no longer be read: it gets the
    // failed phase, with the summary of the last result and no rows, then the cause.
    std::shared_ptr<const StoreSearchFetch> latest;
    SearchSummary::Provider provider = SearchSummary::Provider::unavailable;
    {
        std::lock_guard lock(mutex_);
        latest = state_.latest;
        provider = state_.provider;
    }
    StoreSearchFetch last;
    // The published fetch is shared and const, so it is copied before its rows are cleared.
    // Without one, the search is resolved with no spaces, which still gives the summary its text.
    if (latest) last = *latest;
    else last.resolved = ResolvedSearch(search_.text, search_.scope, {});
    // A provider search cut short by the failure did not finish.
    if (provider == SearchSummary::Provider::searching) provider = SearchSummary::Provider::failed;
    last.rows.clear();
    last.phase = ListPhase::failed();
    // The snapshot has to be yielded before `fail` ends the stream.
    continuation_.yield(last.snapshot(query_, provider, inputs_.clock()));
    continuation_.fail(cause);
}

asio::awaitable<void> StoreInboxSource::streamOutgoingSearch(ThreadQuery query, ResolvedSearch resolved,
                                                             ListPhase phase,
                                                             InboxStream<ThreadListSnapshot>::Continuation continuation) {
    // The feed holds the composer, not the source, so that a search left running keeps no more
    // than it reads.
    const std::shared_ptr<StoreMailComposer> composer = composer_;
    OutgoingSearchFeed feed{
        .drafts = [composer] { return composer->drafts(); },
        .statuses = [composer] { return composer->outgoing(); },
        .clock = clock_,
    };
    co_await streamOutgoingResults(std::move(query), std::move(resolved), std::move(phase), std::move(continuation),
                                   std::move(feed));
}

}  // namespace velmo
