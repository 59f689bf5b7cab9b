#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ui/practice/synthetic_showcase.hpp"

namespace velmo {
namespace {


const Participant kRacingHolder{"Noor Halvorsen", "noor.halvorsen@example.com"};
const SyntheticShowcase::Date kRacingNewest = std::chrono::sys_days{std::chrono::year{2026} / 12 / 18} + std::chrono::hours(7);

// Two callers that miss one key at the same time both build it: each build waits until the other
// has started, which it could not if the lock were held while building. Both get equal threads and
// the cache keeps one entry.
TEST(SyntheticShowcaseThreads, TwoCallersMissingOneKeyBothBuildOutsideTheLock) {
    SyntheticShowcase::Cache cache;
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    bool sawEachOther = true;
    const auto build = [&] {
        std::unique_lock lock(mutex);
        ++started;
        changed.notify_all();
        if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return started == 2; })) sawEachOther = false;
        return SyntheticShowcase::make(SyntheticThreadKind::conversation, kRacingHolder, kRacingNewest);
    };
    const SyntheticShowcase::CacheKey key{SyntheticThreadKind::conversation, kRacingHolder, kRacingNewest};
    std::shared_ptr<const SyntheticThread> results[2];
    std::thread first([&] { results[0] = cache.thread(key, build); });
    std::thread second([&] { results[1] = cache.thread(key, build); });
    first.join();
    second.join();

    EXPECT_TRUE(sawEachOther);
    EXPECT_EQ(started, 2);
    ASSERT_TRUE(results[0] && results[1]);
    EXPECT_EQ(*results[0], *results[1]);
    EXPECT_EQ(cache.size(), 1U);
    // The later store stands for every caller after it.
    const auto stored = cache.thread(key, [] { return SyntheticThread{"never built", {}}; });
    EXPECT_TRUE(stored == results[0] || stored == results[1]);
}

// Many threads asking the process-wide cache for the same and for different kinds at once.
TEST(SyntheticShowcaseThreads, ConcurrentCallersOfTheSharedCacheGetEqualThreads) {
    constexpr int kCallers = 6;
    const SyntheticThreadKind kinds[] = {SyntheticThreadKind::largeThread, SyntheticThreadKind::longThread};
    std::vector<std::shared_ptr<const SyntheticThread>> results(kCallers);
    std::atomic<int> ready = 0;
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) {
        callers.emplace_back([&, i] {
            ++ready;
            while (ready.load() < kCallers) std::this_thread::yield();
            results[static_cast<std::size_t>(i)] = SyntheticShowcase::thread(kinds[i % 2], kRacingHolder, kRacingNewest);
        });
    }
    for (auto& caller : callers) caller.join();
    for (int i = 0; i < kCallers; ++i) {
        EXPECT_EQ(*results[static_cast<std::size_t>(i)], SyntheticShowcase::make(kinds[i % 2], kRacingHolder, kRacingNewest)) << i;
    }
}

}  // namespace
}  // namespace velmo
