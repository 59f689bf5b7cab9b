#pragma once
// The rows behind one section of a list snapshot: the section's index and a small cache of
// 128-row pages read on demand. A row near a page edge reads the neighbouring page in the
// background; every page the window stores is recorded in the stream's page tracker, so the next
// fetch brings the pages the user was looking at.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "core/store/store.hpp"
#include "ui/sources/local_action_marks.hpp"
#include "ui/sources/store_mailbox.hpp"
#include "ui/sources/store_thread_index.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class StorePageTracker;

class StoreThreadWindow : public std::enable_shared_from_this<StoreThreadWindow> {
public:
    using Date = std::chrono::system_clock::time_point;
    using Pages = std::map<std::int64_t, std::vector<ThreadSummary>>;

    static constexpr std::int64_t pageSize = 128;
    static constexpr std::size_t maxPages = 4;
    // A row this close to its page's start asks for the page before; one at `readAheadAfter` or
    // later asks for the page after.
    static constexpr std::int64_t readAheadBefore = 32;
    static constexpr std::int64_t readAheadAfter = 96;

    struct State {
        Pages pages{};
        std::vector<std::int64_t> order{};  // the cached pages, most recently used first
        std::set<std::int64_t> arriving{};  // background reads started and not finished

        bool operator==(const State&) const = default;
    };

    // `pages` are the section's pages of the fetch; they start the cache in ascending order.
    // Background reads run on `background` and hold the window until they finish: the owner of
    // that executor ends them all by draining it (asio::thread_pool::join, say).
    [[nodiscard]] static std::shared_ptr<StoreThreadWindow> make(Store store, StoreThreadIndex index,
                                                                 StoreMailbox mailbox, LocalActionMarks marks, Date now,
                                                                 std::shared_ptr<StorePageTracker> tracker, Pages pages,
                                                                 asio::any_io_executor background);

    // The row at a position below the index's length, with its local state as of the window's
    // `now`. Any thread; calls are serialised, and a page not cached is read here. A page that
    // cannot be read gives "unread-" placeholders, kept until the next snapshot. The cache's lock
    // is let go during that read (the call keeps its turn): a background read's end takes the
    // lock on a thread of `background`, and a read waiting for a connection may need one of those
    // threads, so holding the lock across the read could leave each waiting for the other.
    [[nodiscard]] ThreadSummary row(std::int64_t position);
    // Where the thread stands in the section, read on one of the store's readers: its row id now,
    // looked for in the index. None when it is not stored or not in this section.
    [[nodiscard]] asio::awaitable<std::optional<std::int64_t>> find(ThreadID thread);
    // The indexed date at a position; reads nothing and takes no lock.
    [[nodiscard]] Date date(std::int64_t position) const;

    [[nodiscard]] std::int64_t count() const noexcept { return static_cast<std::int64_t>(index_.rowIDs.size()); }
    [[nodiscard]] const ThreadSection::ID& sectionID() const noexcept { return index_.id; }
    // A copy of the cache's state.
    [[nodiscard]] State state() const;

    StoreThreadWindow(Store store, StoreThreadIndex index, StoreMailbox mailbox, LocalActionMarks marks, Date now,
                      std::shared_ptr<StorePageTracker> tracker, Pages pages, asio::any_io_executor background);

private:
    // The page's rows read now; placeholders when the read fails.
    [[nodiscard]] std::vector<ThreadSummary> loadPage(std::int64_t page);
    // With the lock held: caches the rows at `position` of the order, drops pages past the
    // fourth, and records the order in the tracker.
    void store(std::vector<ThreadSummary> rows, std::int64_t page, std::size_t position);
    void prefetch(std::int64_t page);

    Store store_;
    const StoreThreadIndex index_;
    const StoreMailbox mailbox_;
    const LocalActionMarks marks_;
    const Date now_;
    const std::shared_ptr<StorePageTracker> tracker_;
    const asio::any_io_executor background_;
    mutable std::mutex mutex_;
    State state_;
    // Under `mutex_`: whether a call of row() has its turn, and the page it reads with the lock let
    // go; a background read of that page is dropped, as if it had ended after the read.
    bool called_ = false;
    std::condition_variable callEnded_;
    std::optional<std::int64_t> reading_;
};

}  // namespace velmo
