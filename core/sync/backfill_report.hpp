#pragma once
#include <chrono>
#include <cstdint>
#include <string_view>

namespace velmo {

// What one page of the backfill of older mail did.
struct BackfillReport {
    int pages = 0;
    int threadsListed = 0;
    int threadsFetched = 0;
    int threadsSkipped = 0;
    int messagesWritten = 0;
    bool isFinished = false;  // no older page remains
    std::chrono::nanoseconds duration{};

    // The page's line in the sync log; `page` counts from 1, `failed` are the page's threads
    // that could not be fetched.
    void logPage(std::string_view accountID, std::int64_t page, std::int64_t failed) const;
    // The line for threads the backfill gave up on because they kept failing.
    static void logGivenUp(std::int64_t threads);

    bool operator==(const BackfillReport&) const = default;
};

}  // namespace velmo
