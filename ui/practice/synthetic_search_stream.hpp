#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/async/task.hpp"
#include "ui/practice/synthetic_inbox.hpp"
#include "ui/practice/synthetic_inbox_search.hpp"
#include "ui/practice/synthetic_search_provider.hpp"
#include "ui/sources/inbox_stream.hpp"

namespace velmo {

// The snapshot stream of one practice search list. Its owner, the practice source, makes it,
// starts it once, refreshes it after every change of the mailbox and stops it when the consumer
// stops listening. Snapshots are computed one at a time, outside every lock, on the mailbox copy
// each refresh hands over, and yielded in the order of the refreshes. The owner's lock, where it
// holds one around these calls, is always taken before the stream's.
class SyntheticSearchStream final : public std::enable_shared_from_this<SyntheticSearchStream> {
public:
    using Continuation = InboxStream<ThreadListSnapshot>::Continuation;

    struct State {
        SyntheticInboxSearch::ProviderState provider{};
        std::optional<Task> work{};  // the newest snapshot computation
        std::optional<Task> asking{};  // the wait for the provider's answer
        bool isStopped = false;
    };

    // Its tasks run on `executor`. Starts with the provider unavailable and every thread local.
    SyntheticSearchStream(ThreadQuery query, ThreadSearch search, Continuation continuation,
                          asio::any_io_executor executor);

    // With a provider, splits the mailbox at its local share and, when the search or the provider
    // asks for it, starts the asking task, which records the answer and then calls `onAnswer`
    // (the owner refreshes the stream from there). Then yields a first snapshot.
    void start(SyntheticInbox mailbox, const std::optional<SyntheticSearchProvider>& provider,
               std::function<void()> onAnswer);
    // Starts a snapshot computation over the mailbox after the ones already started; returns at
    // once. Nothing after `stop`.
    void refresh(SyntheticInbox mailbox);
    // Cancels both tasks: nothing is yielded or recorded afterwards.
    void stop();

    [[nodiscard]] const ThreadQuery& query() const noexcept { return query_; }
    [[nodiscard]] const ThreadSearch& search() const noexcept { return search_; }
    [[nodiscard]] SyntheticInboxSearch::ProviderState providerState() const;

private:
    static asio::awaitable<void> computeSnapshot(std::weak_ptr<SyntheticSearchStream> weak,
                                                 std::optional<Task> predecessor,
                                                 std::shared_ptr<const SyntheticInbox> mailbox);
    static asio::awaitable<void> askProvider(std::weak_ptr<SyntheticSearchStream> weak,
                                             SyntheticSearchProvider::Answer answer, std::function<void()> onAnswer);

    const ThreadQuery query_;
    const ThreadSearch search_;
    const Continuation continuation_;
    const asio::any_io_executor executor_;
    mutable std::mutex mutex_;
    State state_;
};

}  // namespace velmo
