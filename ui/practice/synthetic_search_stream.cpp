/*
 * Runs the snapshot computations of one practice search, and its single wait for the simulated
 * server, as coroutine tasks. Each refresh hands a mailbox copy to a new task that first joins the
 * one before it, so results leave in refresh order. The server's answer changes only the provider
 * state; the rows change once the callback leads to another refresh. Waiting tasks hold the stream
 * weakly, and the lock covers short reads and writes of the state, not the computation or the
 * waits.
 */
#include "ui/practice/synthetic_search_stream.hpp"

#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <utility>

#include "platform/async/cancellation.hpp"

namespace velmo {
namespace {

// A task starts running inside Task::spawn when its executor already runs on the calling thread,
// and the stream spawns under its lock: each body first lets the spawning call return.
asio::awaitable<void> afterTheSpawningCall() {
    // `post` never continues inside the calling code. On a single thread the body therefore goes
    // on only after the spawning call has released `mutex_`, which that thread could not lock a
    // second time.
    const auto executor = co_await asio::this_coro::executor;
    co_await asio::post(executor, asio::use_awaitable);
}

}  // namespace

SyntheticSearchStream::SyntheticSearchStream(ThreadQuery query, ThreadSearch search, Continuation continuation,
                                             asio::any_io_executor executor)
    : query_(std::move(query)),
      search_(std::move(search)),
      continuation_(std::move(continuation)),
      executor_(std::move(executor)) {}

void SyntheticSearchStream::start(SyntheticInbox mailbox, const std::optional<SyntheticSearchProvider>& provider,
                                  std::function<void()> onAnswer) {
    if (provider) {
        std::lock_guard lock(mutex_);
        // The cast drops the fraction: 300 threads at share 0.6 give 180, so threads 0 to 179 are
        // local and 180 is the first remote one; 5 threads at 0.5 give 2.
        state_.provider.firstRemote = static_cast<int>(static_cast<double>(mailbox.count) * provider->localShare);
        state_.provider.asksOnItsOwn = provider->asksOnItsOwn;
        if (search_.asksProvider || provider->asksOnItsOwn) {
            state_.provider.state = SearchSummary::Provider::searching;
            Task::Body body = [weak = weak_from_this(), answer = provider->answer, onAnswer = std::move(onAnswer)] {
                return askProvider(weak, answer, onAnswer);
            };
            // Spawned under the lock, so even an immediate answer is recorded after `searching` is
            // set and the handle is stored.
            state_.asking = Task::spawn(executor_, std::move(body));
        } else {
            state_.provider.state = SearchSummary::Provider::available;
        }
    }
    // Outside the block above, because `refresh` locks the same non-recursive mutex.
    refresh(std::move(mailbox));
}

void SyntheticSearchStream::refresh(SyntheticInbox mailbox) {
    auto copy = std::make_shared<const SyntheticInbox>(std::move(mailbox));
    std::lock_guard lock(mutex_);
    if (state_.isStopped) return;
    // Reading the old handle and storing the new one under one lock keeps the tasks in a single
    // chain: of two concurrent refreshes, the second waits for the first, not for the same
    // predecessor.
    Task::Body body = [weak = weak_from_this(), predecessor = state_.work, copy = std::move(copy)] {
        return computeSnapshot(weak, predecessor, copy);
    };
    state_.work = Task::spawn(executor_, std::move(body));
}

void SyntheticSearchStream::stop() {
    std::lock_guard lock(mutex_);
    state_.isStopped = true;
    // Only the newest computation is cancelled; older ones still in the chain end at their
    // `isStopped` checks.
    if (state_.work) state_.work->cancel();
    if (state_.asking) state_.asking->cancel();
}

SyntheticInboxSearch::ProviderState SyntheticSearchStream::providerState() const {
    std::lock_guard lock(mutex_);
    return state_.provider;
}

asio::awaitable<void> SyntheticSearchStream::computeSnapshot(std::weak_ptr<SyntheticSearchStream> weak,
                                                             std::optional<Task> predecessor,
                                                             std::shared_ptr<const SyntheticInbox> mailbox) {
    co_await afterTheSpawningCall();
    if (predecessor) {
        try {
            co_await predecessor->join();
        } catch (...) {
            // Only the order matters: how the predecessor ended (done, or cancelled with the
            // stream) does not decide this task, whose own cancellation is read next.
        }
    }
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    // Locked only after the wait, so a queued computation does not keep an abandoned stream alive.
    const auto stream = weak.lock();
    if (!stream) co_return;
    SyntheticInboxSearch::ProviderState provider;
    {
        std::lock_guard lock(stream->mutex_);
        if (stream->state_.isStopped) co_return;
        // Read when the computation begins, not when the refresh was asked for, so a snapshot can
        // already show an answer that came in between.
        provider = stream->state_.provider;
    }
    auto snapshot = SyntheticInboxSearch::snapshot(*mailbox, stream->query_, stream->search_, provider);
    {
        // A stop during the computation reaches this coroutine only at its next await.
        std::lock_guard lock(stream->mutex_);
        if (stream->state_.isStopped) co_return;
    }
    stream->continuation_.yield(std::move(snapshot));
}

asio::awaitable<void> SyntheticSearchStream::askProvider(std::weak_ptr<SyntheticSearchStream> weak,
                                                         SyntheticSearchProvider::Answer answer,
                                                         std::function<void()> onAnswer) {
    co_await afterTheSpawningCall();
    const bool yes = co_await answer();
    // A cancelled wait still yields an answer, so this check has to come before anything is
    // recorded.
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    {
        const auto stream = weak.lock();
        if (!stream) co_return;
        std::lock_guard lock(stream->mutex_);
        if (stream->state_.isStopped) co_return;
        stream->state_.provider.state =
            yes ? SearchSummary::Provider::included : SearchSummary::Provider::failed;
        stream->state_.provider.includesRemote = yes;
    }
    // Called with the lock released: the callback may take the owner's lock and calls `refresh`,
    // which locks this mutex. It runs after a failed answer too, so that the failure is shown.
    if (onAnswer) onAnswer();
}

}  // namespace velmo
