/*
 * Serves list rows by position from a small page cache behind one mutex. A call to row() takes its
 * turn, uses the cached page or reads it through loadPage() with the mutex released, and may then
 * start prefetch() for a neighbouring page. Both kinds of read end in store(), which places the
 * page, evicts and tells the tracker. The arriving set and reading_ keep the two from caching one
 * page twice.
 */
#include "ui/sources/store_thread_window.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <algorithm>
#include <exception>
#include <utility>

#include "ui/sources/store_list_fetch.hpp"
#include "ui/sources/thread_summary_rows.hpp"

namespace velmo {

// find() and prefetch() call shared_from_this(), which throws unless a shared_ptr owns the window.
std::shared_ptr<StoreThreadWindow> StoreThreadWindow::make(Store store, StoreThreadIndex index, StoreMailbox mailbox,
                                                           LocalActionMarks marks, Date now,
                                                           std::shared_ptr<StorePageTracker> tracker, Pages pages,
                                                           asio::any_io_executor background) {
    return std::make_shared<StoreThreadWindow>(std::move(store), std::move(index), std::move(mailbox),
                                               std::move(marks), now, std::move(tracker), std::move(pages),
                                               std::move(background));
}

StoreThreadWindow::StoreThreadWindow(Store store, StoreThreadIndex index, StoreMailbox mailbox, LocalActionMarks marks,
                                     Date now, std::shared_ptr<StorePageTracker> tracker, Pages pages,
                                     asio::any_io_executor background)
    : store_(std::move(store)),
      index_(std::move(index)),
      mailbox_(std::move(mailbox)),
      marks_(std::move(marks)),
      now_(now),
      tracker_(std::move(tracker)),
      background_(std::move(background)) {
    // Runs before pages is moved from. The starting pages are neither trimmed to maxPages nor
    // recorded; the first store() does both.
    for (const auto& entry : pages) state_.order.push_back(entry.first);
    state_.pages = std::move(pages);
}

ThreadSummary StoreThreadWindow::row(std::int64_t position) {
    const std::int64_t page = position / pageSize;
    const std::int64_t offset = position % pageSize;
    std::optional<std::int64_t> ahead;
    ThreadSummary summary;
    {
        std::unique_lock lock(mutex_);
        callEnded_.wait(lock, [this] { return !called_; });
        called_ = true;
        // Ends the turn, with the lock held, however the call leaves.
        struct WindowCallTurn {
            StoreThreadWindow& window;
            std::unique_lock<std::mutex>& lock;
            // Declared after lock, so destroyed before it. If loadPage() throws, the mutex is free
            // at this point and is taken again before the shared fields change.
            ~WindowCallTurn() {
                if (!lock.owns_lock()) lock.lock();
                window.reading_.reset();
                window.called_ = false;
                window.callEnded_.notify_one();
            }
        } turn{*this, lock};
        std::int64_t candidate = -1;
        // Of 300 rows, position 100 is offset 100 of page 0 and picks page 1; position 260 is
        // offset 4 of page 2 and also picks page 1. Position 0 gives -1, which the next check
        // rejects.
        if (offset >= readAheadAfter) candidate = page + 1;
        else if (offset < readAheadBefore) candidate = page - 1;
        if (candidate >= 0 && candidate * pageSize < count() && state_.pages.count(candidate) == 0 &&
            state_.arriving.count(candidate) == 0) {
            state_.arriving.insert(candidate);
            ahead = candidate;
        }
        if (state_.pages.count(page) > 0) {
            auto& order = state_.order;
            if (order.empty() || order.front() != page) {
                order.erase(std::remove(order.begin(), order.end(), page), order.end());
                order.insert(order.begin(), page);
            }
        } else {
            reading_ = page;
            lock.unlock();
            auto rows = loadPage(page);
            lock.lock();
            // Clearing and storing share one hold of the lock, so a background read of this page
            // finds either reading_ or the cached page, and drops its rows both ways.
            reading_.reset();
            store(std::move(rows), page, 0);
        }
        summary = state_.pages.at(page).at(static_cast<std::size_t>(offset));
    }
    if (ahead) prefetch(*ahead);
    // Marks go onto the returned copy, not into the cache.
    if (!marks_.marks.empty()) summary.localState = marks_.localState(summary.id, now_);
    return summary;
}

// The body starts only when the result is awaited, so the caller must hold the window until then.
asio::awaitable<std::optional<std::int64_t>> StoreThreadWindow::find(ThreadID thread) {
    // The window stays while the read runs, whoever else lets it go.
    auto lookup = [self = shared_from_this(), thread = std::move(thread)](Connection& db) {
        return self->index_.positionOf(db, thread);
    };
    co_return co_await store_.read(std::move(lookup));
}

StoreThreadWindow::Date StoreThreadWindow::date(std::int64_t position) const {
    return Date{std::chrono::milliseconds(index_.dates.at(static_cast<std::size_t>(position)))};
}

StoreThreadWindow::State StoreThreadWindow::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::vector<ThreadSummary> StoreThreadWindow::loadPage(std::int64_t page) {
    const auto rowIDs = storePageRowIDs(index_, page);
    try {
        return store_.readSync([&](Connection& db) {
            return ThreadSummaryRows::fetchThreadSummaries(db, rowIDs, mailbox_, std::chrono::system_clock::now());
        });
    } catch (const std::exception&) {
        // The row stays readable as a placeholder until the next snapshot brings a new window.
        std::vector<ThreadSummary> placeholders;
        placeholders.reserve(rowIDs.size());
        // One placeholder for each row id keeps the page's length, so the offset used in row()
        // stays valid.
        for (const std::int64_t rowID : rowIDs) placeholders.push_back(ThreadSummaryRows::placeholder("unread", rowID));
        return placeholders;
    }
}

// The page must not be in the order yet, or it would be listed twice; both callers check that
// first.
void StoreThreadWindow::store(std::vector<ThreadSummary> rows, std::int64_t page, std::size_t position) {
    state_.pages.insert_or_assign(page, std::move(rows));
    auto& order = state_.order;
    // The clamp lets position 1 work on an empty order. Adding page 1 at position 1 to 0, 2, 3, 4,
    // 5 gives 0, 1, 2, 3, 4, 5, and the loop then drops 5 and 4.
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min(position, order.size())), page);
    while (order.size() > maxPages) {
        state_.pages.erase(order.back());
        order.pop_back();
    }
    tracker_->record(index_.id, order);
}

void StoreThreadWindow::prefetch(std::int64_t page) {
    auto self = shared_from_this();
    auto read = [self, page]() -> asio::awaitable<void> {
        const auto rowIDs = storePageRowIDs(self->index_, page);
        // Stays empty when the read fails: the arriving mark still goes, so a later row near the
        // edge can ask for the page again.
        std::optional<std::vector<ThreadSummary>> rows;
        try {
            auto fetch = [self, rowIDs](Connection& db) {
                return ThreadSummaryRows::fetchThreadSummaries(db, rowIDs, self->mailbox_,
                                                               std::chrono::system_clock::now());
            };
            rows.emplace(co_await self->store_.read(std::move(fetch)));
        } catch (const std::exception&) {
            // The page is read on the caller's thread when one of its rows is asked for.
        }
        // Taken after the await, so the mutex is not held across a suspension.
        std::lock_guard lock(self->mutex_);
        self->state_.arriving.erase(page);
        if (rows && self->state_.pages.count(page) == 0 && self->reading_ != page) {
            // Second place leaves the most recently used page at the front.
            self->store(std::move(*rows), page, 1);
        }
    };
    asio::co_spawn(background_, std::move(read), asio::detached);
}

}  // namespace velmo
