#pragma once
// One read of a thread list: the index of every section of a query with the pages a list stream
// is likely to show first (page 0 and those its previous windows held), the list phase, the
// mailbox facts and the local action marks. The page tracker carries the held pages of one
// stream from one generation of windows to the next.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ui/sources/local_action_marks.hpp"
#include "ui/sources/store_mailbox.hpp"
#include "ui/sources/store_thread_index.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class Connection;

// The pages of a list stream's windows, per section, most recently used first. Shared by one
// stream's windows and fetches; any thread may use it.
class StorePageTracker {
public:
    // The section's recorded pages, then page 0 when they lack it.
    [[nodiscard]] std::vector<std::int64_t> pages(const ThreadSection::ID& section) const;
    // Replaces the section's recorded pages.
    void record(const ThreadSection::ID& section, std::vector<std::int64_t> order);

private:
    mutable std::mutex mutex_;
    std::unordered_map<ThreadSection::ID, std::vector<std::int64_t>> pages_;
};

struct StoreListFetch {
    using Date = std::chrono::system_clock::time_point;
    using Pages = std::map<std::int64_t, std::vector<ThreadSummary>>;

    struct Section {
        StoreThreadIndex index;
        Pages pages{};  // the pages read with the fetch, each exactly its index range

        bool operator==(const Section&) const = default;
    };

    std::vector<Section> sections{};  // in display order
    ListPhase phase = ListPhase::firstSync();
    StoreMailbox mailbox{};
    LocalActionMarks marks{};  // empty unless asked for

    // Everything in the caller's one read: the mailbox, the indexes of the query's sections, the
    // tracker's pages of each (pages starting at or past the end left out), the phase and, with
    // `loadsMarks`, the marks. Throws the database error; no partial fetch.
    [[nodiscard]] static StoreListFetch read(Connection& db, const ThreadQuery& query, const StorePageTracker& tracker,
                                             bool loadsMarks, Date now = std::chrono::system_clock::now());

    bool operator==(const StoreListFetch&) const = default;
};

// The row ids of a page of the index: positions from page x 128 up to the smaller of the next
// page's start and the index's length; none for a page at or past the end.
[[nodiscard]] std::vector<std::int64_t> storePageRowIDs(const StoreThreadIndex& index, std::int64_t page);

}  // namespace velmo
