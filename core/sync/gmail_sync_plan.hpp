#pragma once
#include <cstdint>

namespace velmo {

struct GmailQuotaPlan;
struct SyncConfiguration;

// How one account's sync engine spends its Gmail quota, fixed when the engine is made: a generous
// quota reads the inbox head as whole threads and fetches in large slices, a tight one falls back
// to the newest messages and small slices.
struct GmailSyncPlan {
    enum class HeadPath {
        threads,         // list inbox threads and fetch them whole
        newestMessages,  // list the newest inbox messages and fetch one per thread
    };

    HeadPath headPath = HeadPath::threads;
    std::int64_t sliceSize = 1;          // thread ids per fetch and per write transaction, at least 1
    std::int64_t backfillPageSize = 1;   // page size of the backfill listing, 1 to 500

    // The per-window thread budget after the reserves and the polling, spread evenly over the
    // waves of concurrent batches the quota allows. Throws std::invalid_argument for a quota the
    // derivation cannot serve: fewer than one concurrent request, or a value beyond 64 bits.
    GmailSyncPlan(const GmailQuotaPlan& quota, const SyncConfiguration& configuration);

    bool operator==(const GmailSyncPlan&) const = default;
};

}  // namespace velmo
