/*
 * Checks the stream's order and locking under real concurrency. A pool of four threads runs its
 * tasks while three owner threads add arrivals and refresh, and the server's answer comes at no
 * fixed point among them. Each change and its refresh share one hold of the owner's mutex, so
 * refresh order equals mailbox order. Whatever the interleaving, a snapshot with all arrivals and
 * the provider's threads must come in the end.
 */
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/async/async_runtime.hpp"
#include "ui/practice/synthetic_search_stream.hpp"

namespace velmo {
namespace {

constexpr int kRefreshingThreads = 3;
constexpr int kRefreshesPerThread = 20;

// The owner's lock comes before the stream's: the owner refreshes under its own lock, from its
// change handling and from the answer's callback alike, while the pool runs the stream's tasks.
TEST(SyntheticSearchStreamThreads, TheLastSnapshotHasTheNewestMailboxAndTheAnswer) {
    asio::thread_pool pool(4);
    std::mutex ownerMutex;
    SyntheticInbox mailbox;
    mailbox.count = 120;
    mailbox.gap = 600;
    mailbox.phase = ListPhase::ready(false);

    const ThreadSearch search{.text = "---"};
    ThreadQuery query;
    query.search = search;
    auto made = InboxStream<ThreadListSnapshot>::make();
    auto& consumer = made.first;
    const auto stream = std::make_shared<SyntheticSearchStream>(query, search, made.second, pool.get_executor());
    // Answers without any wait, so its callback competes with the refreshes of the owner threads.
    const SyntheticSearchProvider provider(0.5, true, []() -> asio::awaitable<bool> { co_return true; });
    {
        std::lock_guard lock(ownerMutex);
        // The callback locks the mutex held here. That works because it runs in a pool task, which
        // waits until `start` has returned and the lock is free.
        stream->start(mailbox, provider, [&] {
            std::lock_guard answerLock(ownerMutex);
            stream->refresh(mailbox);
        });
    }
    std::vector<std::thread> owners;
    for (int t = 0; t < kRefreshingThreads; ++t) {
        owners.emplace_back([&, t] {
            for (int n = 0; n < kRefreshesPerThread; ++n) {
                std::lock_guard lock(ownerMutex);
                mailbox.arrivals.push_back(ThreadSummary{
                    .id = {"account-1", "arrival-" + std::to_string(t) + "-" + std::to_string(n)}, .subject = "New"});
                stream->refresh(mailbox);
            }
        });
    }
    for (auto& owner : owners) owner.join();

    // Snapshots keep coming until the newest shows every arrival and the provider's threads.
    constexpr std::size_t kArrivals = kRefreshingThreads * kRefreshesPerThread;
    const auto isFinal = [&](const ThreadListSnapshot& snapshot) {
        if (snapshot.sections.empty() || snapshot.search->provider != SearchSummary::Provider::included) return false;
        const auto rows = snapshot.sections[0].threads.toVector();
        // 3 × 20 arrivals and 120 threads make 180 rows. Arrivals come first, so row 60 is
        // `thread-0`; share 0.5 makes threads 60 to 119 remote, so the last row is the provider's.
        return rows.size() == kArrivals + 120 && rows[kArrivals].id.threadID == "thread-0" &&
               rows.back().match->isFromProvider;
    };
    const auto readUntilFinal = [&]() -> asio::awaitable<bool> {
        while (const auto snapshot = co_await consumer.next()) {
            if (isFinal(*snapshot)) co_return true;
        }
        co_return false;
    };
    const auto bounded = [&]() -> asio::awaitable<bool> {
        using namespace asio::experimental::awaitable_operators;
        asio::steady_timer limit(co_await asio::this_coro::executor, std::chrono::seconds(30));
        // The first side to finish cancels the other. Index 0 is the reading; a timeout gives
        // index 1 and so false instead of a hanging test.
        const auto ended = co_await (readUntilFinal() || limit.async_wait(asio::use_awaitable));
        co_return ended.index() == 0 && std::get<0>(ended);
    };
    EXPECT_TRUE(blockOn(pool.get_executor(), bounded()));
    stream->stop();
    // The callback refers to locals of this test that are destroyed before the pool, so the pool
    // has to drain first.
    pool.join();
}

}  // namespace
}  // namespace velmo
