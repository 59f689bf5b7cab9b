/*
 * Builds one snapshot of a thread list from a single database connection and keeps the page
 * numbers that decide what the next snapshot loads. The read takes the mailbox first, because both
 * the section indexes and the summaries are built from it, then asks the tracker which pages each
 * section needs and turns each page into row ids. The tracker is the only state shared between
 * calls, and its mutex guards the page map.
 */
#include "ui/sources/store_list_fetch.hpp"

#include <algorithm>
#include <utility>

#include "ui/sources/store_list_phase.hpp"
#include "ui/sources/store_thread_window.hpp"
#include "ui/sources/thread_summary_rows.hpp"

namespace velmo {

std::vector<std::int64_t> StorePageTracker::pages(const ThreadSection::ID& section) const {
    std::vector<std::int64_t> result;
    {
        std::lock_guard lock(mutex_);
        const auto found = pages_.find(section);
        if (found != pages_.end()) result = found->second;
    }
    // Runs on the copy, outside the lock, so the stored order stays as recorded: {3, 1} yields {3,
    // 1, 0}.
    if (std::find(result.begin(), result.end(), 0) == result.end()) result.push_back(0);
    return result;
}

void StorePageTracker::record(const ThreadSection::ID& section, std::vector<std::int64_t> order) {
    std::lock_guard lock(mutex_);
    pages_.insert_or_assign(section, std::move(order));
}

std::vector<std::int64_t> storePageRowIDs(const StoreThreadIndex& index, std::int64_t page) {
    const auto count = static_cast<std::int64_t>(index.rowIDs.size());
    const std::int64_t start = page * StoreThreadWindow::pageSize;
    if (page < 0 || start >= count) return {};
    // The last page may be short: with 300 rows and 128 per page, page 2 covers positions 256 up
    // to 300, which is 44 ids.
    const std::int64_t end = std::min(start + StoreThreadWindow::pageSize, count);
    return {index.rowIDs.begin() + start, index.rowIDs.begin() + end};
}

StoreListFetch StoreListFetch::read(Connection& db, const ThreadQuery& query, const StorePageTracker& tracker,
                                    bool loadsMarks, Date now) {
    StoreListFetch fetch;
    fetch.mailbox = StoreMailbox::load(db);
    for (auto& index : StoreThreadIndex::read(db, query, fetch.mailbox, now)) {
        Section section{std::move(index)};
        for (const std::int64_t page : tracker.pages(section.index.id)) {
            auto rowIDs = storePageRowIDs(section.index, page);
            // A recorded page can lie past the end once the section has shrunk, so it gets no
            // entry rather than an empty one.
            if (rowIDs.empty()) continue;
            section.pages.insert_or_assign(page, ThreadSummaryRows::fetchThreadSummaries(db, rowIDs, fetch.mailbox, now));
        }
        fetch.sections.push_back(std::move(section));
    }
    fetch.phase = StoreListPhase::current(db);
    if (loadsMarks) fetch.marks = loadLocalActionMarks(db);
    return fetch;
}

}  // namespace velmo
