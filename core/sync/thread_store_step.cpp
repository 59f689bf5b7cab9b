/*
 * Brings stored threads up to date with a listing: it reads the stored history ids, queues the
 * references that look new or changed, then fetches and writes that queue slice by slice. Each
 * slice has its own write, so a later failure leaves earlier slices stored. Copies that may miss a
 * change and throttled threads go back to the end of the queue, a limited number of times per
 * thread. The markers held in `unknownChanges_` between fetchStarted() and fetchEnded() decide
 * which copies may miss a change.
 */
#include "core/sync/thread_store_step.hpp"

#include <asio/this_coro.hpp>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

#include "core/sync/detail/id_list_reads.hpp"
#include "core/sync/fetched_threads.hpp"
#include "core/sync/marker_order.hpp"
#include "core/sync/remote_thread.hpp"
#include "core/sync/sync_engine.hpp"
#include "core/sync/sync_writer.hpp"
#include "core/sync/unknown_thread_changes.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// A slice's thread deferred this often is written without history id on its next appearance.
constexpr int kStoreStepDeferralsBeforeForce = 2;
// A throttled thread is fetched at most this often plus once more in one run.
constexpr int kStoreStepRateLimitRetries = 2;

// Whether the listing's reference says the thread changed since its stored copy: anything
// unknown on either side counts as changed, and a listing older than the stored copy as not.
bool storeStepWants(const RemoteThreadRef& ref, const std::map<std::string, std::optional<std::string>>& stored,
                    const MarkerOrder& order) {
    const auto found = stored.find(ref.id);
    // No entry means the thread is not stored, an empty value that it is stored without history
    // id. Both are fetched, and the second is how a copy written unmarked gets replaced later.
    if (found == stored.end() || !found->second || !ref.historyID) return true;
    // With 900 stored, a listing at 900 or 1 is skipped and one at 901 is wanted. Differing ids
    // that isOlder does not rank count as changed.
    return *ref.historyID != *found->second && !order.isOlder(ref.historyID, found->second);
}

// The slice's ids that came back neither as a thread, nor as gone, nor as throttled.
void storeStepAddFailedIDs(std::vector<std::string>& failedIDs, const std::vector<std::string>& sliceIDs,
                           const FetchedThreads& fetched) {
    std::set<std::string> answered(fetched.missing.begin(), fetched.missing.end());
    answered.insert(fetched.rateLimited.begin(), fetched.rateLimited.end());
    for (const RemoteThread& thread : fetched.threads) answered.insert(thread.id);
    for (const std::string& id : sliceIDs) {
        // The insert also remembers the id just added, so one that is twice in the slice is
        // reported once.
        if (answered.insert(id).second) failedIDs.push_back(id);
    }
}

}  // namespace

std::map<std::string, std::optional<std::string>> ThreadStoreStep::storedHistoryIDs(
    Connection& db, std::string_view accountID, const std::vector<std::string>& threadIDs) {
    std::map<std::string, std::optional<std::string>> stored;
    detail::forEachRowOfIDs(db, "SELECT id, history_id FROM thread WHERE account_id = :accountID AND id", accountID,
                            threadIDs, historyReadChunk,
                            [&stored](const Row& row) { stored.insert_or_assign(row.text(0), row.optionalText(1)); });
    return stored;
}

std::vector<std::string> ThreadStoreStep::storeFetched(SyncWriter& writer, const FetchedThreads& fetched,
                                                       const UnknownThreadChanges& unknownChanges,
                                                       const MarkerOrder& order,
                                                       const std::set<std::string>& forceIDs) {
    std::vector<std::string> deferred;
    for (const RemoteThread& thread : fetched.threads) {
        const std::optional<std::string> marker = unknownChanges.marker(thread.id);
        // With a marker of 50, a copy at 50 or 60 already has the change and is written as it is,
        // while one at 40 is not. A copy without history id cannot show that it has the change, so
        // it is treated like an older one.
        if (!marker || (thread.historyID && !order.isOlder(thread.historyID, marker))) {
            writer.writeThread(thread);
        } else if (forceIDs.contains(thread.id)) {
            // The copy may miss a change; without a history id the next pass fetches it again.
            RemoteThread unmarked = thread;
            unmarked.historyID.reset();
            writer.writeThread(unmarked);
        } else {
            deferred.push_back(thread.id);
        }
    }
    for (const std::string& gone : fetched.missing) writer.deleteThread(gone);
    return deferred;
}

asio::awaitable<StoredThreads> SyncEngine::storeThreads(std::vector<RemoteThreadRef> refs, Account account,
                                                         SyncPriority priority,
                                                         std::optional<std::int64_t> sliceSize) {
    auto onStrand = [this, refs = std::move(refs), account = std::move(account), priority,
                     sliceSize]() -> asio::awaitable<StoredThreads> {
        StoredThreads result;
        if (refs.empty()) co_return result;

        std::vector<std::string> ids;
        ids.reserve(refs.size());
        for (const RemoteThreadRef& ref : refs) ids.push_back(ref.id);
        // `ids` is borrowed, which holds because it lives in this coroutine's frame until the
        // awaited read is done.
        auto read = [&ids, accountID = accountID_](Connection& db) {
            return ThreadStoreStep::storedHistoryIDs(db, accountID, ids);
        };
        const std::map<std::string, std::optional<std::string>> stored = co_await store_.read(std::move(read));

        std::vector<std::string> queue;
        // The choice is made per reference, not per thread: a thread listed twice can count as
        // unchanged once and be queued once.
        for (const RemoteThreadRef& ref : refs) {
            if (storeStepWants(ref, stored, traits_.markers)) {
                queue.push_back(ref.id);
            } else {
                ++result.unchanged;
            }
        }
        // At least one, since a slice of zero would never move `next` forward and a negative one
        // would turn into a huge unsigned size.
        const std::size_t slice = static_cast<std::size_t>(std::max<std::int64_t>(1, sliceSize.value_or(source_.plan().sliceSize)));

        // While any store step runs, the delta pass records the changes it could not apply, so
        // that a copy fetched before such a change is not taken as current.
        unknownChanges_->fetchStarted();
        std::exception_ptr failure;
        try {
            // Counted apart, so that being throttled does not use up a deferral. Both counts last
            // for this call only.
            std::map<std::string, int> deferAttempts;
            std::map<std::string, int> rateLimitAttempts;
            // The queue grows while it is worked through, so its size is read anew each turn and
            // positions are indexes, which survive a reallocation. The two limits per thread are
            // what makes the loop end.
            for (std::size_t next = 0; next < queue.size();) {
                if (cancellationArrived(co_await asio::this_coro::cancellation_state)) {
                    // Thrown inside the try, so that a cancelled step still reaches fetchEnded()
                    // below.
                    std::rethrow_exception(cancellationError());
                }
                const std::size_t end = std::min(queue.size(), next + slice);
                // A copy, because requeueing below may reallocate the queue before these ids are
                // read again for the failed ones.
                std::vector<std::string> sliceIDs(queue.begin() + static_cast<std::ptrdiff_t>(next),
                                                  queue.begin() + static_cast<std::ptrdiff_t>(end));
                next = end;
                std::set<std::string> forceIDs;
                for (const std::string& id : sliceIDs) {
                    // Appearances with a count of 0 and 1 may be deferred, which brings it to 2,
                    // so the third is forced.
                    if (deferAttempts[id] >= kStoreStepDeferralsBeforeForce) forceIDs.insert(id);
                }

                // Each slice's copies are as old as their own fetch, whatever else is in flight.
                const AnswerWindow sliceAsked(*this);
                const FetchedThreads fetched = co_await source_.fetchThreads(sliceIDs, priority);
                // The markers are looked up when this body runs inside the write, not when the
                // fetch returns, so a change recorded in between still counts.
                auto body = [&fetched, &forceIDs, changes = unknownChanges_, order = traits_.markers](SyncWriter& writer) {
                    return ThreadStoreStep::storeFetched(writer, fetched, *changes, order, forceIDs);
                };
                const Written<std::vector<std::string>> written =
                    co_await withWriter(account, sliceAsked.askedAt(), std::move(body));

                for (const std::string& id : written.value) {
                    ++deferAttempts[id];
                    queue.push_back(id);
                }
                int requeued = 0;
                for (const std::string& id : fetched.rateLimited) {
                    int& attempts = rateLimitAttempts[id];
                    // Two requeues make three fetches in all. After that the id stays in the
                    // failed and throttled counts below.
                    if (attempts >= kStoreStepRateLimitRetries) continue;
                    ++attempts;
                    queue.push_back(id);
                    ++requeued;
                }
                // `failed` includes the throttled ids, so only an excess over them means that
                // other ids failed and have to be worked out.
                if (fetched.failed > static_cast<int>(fetched.rateLimited.size())) {
                    storeStepAddFailedIDs(result.failedIDs, sliceIDs, fetched);
                }
                // Deferred copies were not written, so they are left out until a later slice
                // stores them: three fetched with one deferred adds 2.
                result.stored += static_cast<int>(fetched.threads.size() - written.value.size());
                // A requeued thread is no failure yet: with two failed, both throttled and one of
                // them requeued, this and the next line add 1 each.
                result.failed += fetched.failed - requeued;
                result.rateLimited += static_cast<int>(fetched.rateLimited.size()) - requeued;
                result.stats += written.stats;
                // Merged only when a failure remains after requeueing, so a thread that gets
                // through on a retry leaves no problem in the result.
                if (fetched.failed > requeued && fetched.problem) FetchedThreads::mergeProblem(result.problem, *fetched.problem);
            }
        } catch (...) {
            // Kept until fetchEnded() has run. Otherwise the count would stay above zero and
            // markers would pile up after the step.
            failure = std::current_exception();
        }
        unknownChanges_->fetchEnded();
        if (failure) std::rethrow_exception(failure);
        co_return result;
    };
    co_return co_await isolated(std::move(onStrand));
}

}  // namespace velmo
