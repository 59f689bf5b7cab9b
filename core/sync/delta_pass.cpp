// The delta pass: the account's changes since its stored history id, page by page.
#include "core/sync/delta_pass.hpp"

#include <asio/this_coro.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <utility>

#include "core/gmail/sync_logger.hpp"
#include "core/sync/detail/id_list_reads.hpp"
#include "core/sync/marker_order.hpp"
#include "core/sync/phase_timer.hpp"
#include "core/sync/remote_message.hpp"
#include "core/sync/sync_error.hpp"
#include "core/sync/sync_source_error.hpp"
#include "core/sync/sync_step_failure.hpp"
#include "core/sync/sync_writer.hpp"
#include "core/sync/unknown_thread_changes.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/log/logger.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Reads the source's change pages since the account's stored history id, and for a page with
// changes plans against the ids already stored, fetches what the plan lacks and writes the outcome
// in one writer call. deltaPassOnStrand drives the loop, applyChanges takes one page, and
// writeChangePage runs DeltaPass::writePage in the writer. A page's marker is stored together with
// its changes, so a throw while fetching leaves the history id at the last written page. Owed
// threads, failure counts and the refetch backoff live in the engine and carry over to its next
// pass. A missing or expired history id turns the pass into a resync.
constexpr std::string_view kDeltaOwedSeed = R"sql(SELECT DISTINCT thread_id FROM pending_action
WHERE account_id = :accountID AND state IN ('done', 'failed') AND thread_id IS NOT NULL)sql";

// The second condition catches an account that is idle but still carries an error text. An account
// without a row yields no value, which the caller takes as nothing to settle.
constexpr std::string_view kDeltaNeedsSettling =
    "SELECT sync_state != 'idle' OR sync_error IS NOT NULL FROM account WHERE id = :id";

constexpr std::string_view kDeltaSettle = "UPDATE account SET sync_state = 'idle', sync_error = NULL WHERE id = :id";

constexpr std::string_view kDeltaAccountLabels = "SELECT id FROM label WHERE account_id = :accountID";

// A null history id is the lasting mark that a stored thread must be fetched whole again. As it is
// kept in the database, it outlives the engine that set it.
constexpr std::string_view kDeltaThreadsWithoutHistory =
    "SELECT id FROM thread WHERE account_id = :accountID AND history_id IS NULL";

// A fetch slower than this shows the account as syncing changes.
constexpr Duration kDeltaIndicatorDelay = 300ms;

// A thread whose fetch failed in this many passes in a row is skipped, so that one thread Gmail
// cannot serve does not hold the account's history id back for good.
constexpr int kDeltaFailuresBeforeSkipping = 3;

// Assigns and does not add, because `sums` is already the running total of the pass. With pages of
// 2 and 3 messages the report reads 2, then 5; adding here would make it 7.
void copyDeltaStats(SyncReport& report, const SyncStats& sums) {
    report.threadsWritten = static_cast<int>(sums.threadsWritten);
    report.threadsDeleted = static_cast<int>(sums.threadsDeleted);
    report.messagesWritten = static_cast<int>(sums.messagesWritten);
    report.messagesDeleted = static_cast<int>(sums.messagesDeleted);
    report.labelChanges = static_cast<int>(sums.labelChanges);
}

// Rethrows the error to find out its type, so `error` must not be null. Any other case of the
// source's error gives false as well, and the caller then throws it on.
bool deltaHistoryExpired(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SyncSourceError& sourceError) {
        return sourceError.which() == SyncSourceError::Case::changesExpired;
    } catch (...) {
        // Only the source's own error says the changes expired.
        return false;
    }
}

// The ranks by which the messages' problem and the threads' problem of one page are compared.
int deltaProblemRank(SyncProblem problem) {
    switch (problem) {
        case SyncProblem::rateLimited: return 0;
        case SyncProblem::dailyLimit: return 1;
        case SyncProblem::refused: return 2;
        case SyncProblem::blockedByAdmin:
        case SyncProblem::missingPermission:
        case SyncProblem::apiNotEnabled: return 3;
    }
    // Reached only by a value outside the listed cases, which then counts as the gravest. The
    // switch has no default, so a compiler can warn when a new problem gets no rank.
    return 3;
}

// Shows the state "delta" while a page's fetch takes long; cancelled once the fetch ends.
asio::awaitable<void> deltaIndicator(std::shared_ptr<SyncEngine> engine, Sleep sleep) {
    // A wait that was cut short ends here without a write, so a fetch done within the delay leaves
    // the account's state untouched.
    if (!co_await sleptOut(std::move(sleep), kDeltaIndicatorDelay, WaitErrors::dropped)) co_return;
    try {
        co_await engine->setSyncState(SyncState::delta);
    } catch (...) {
        // The state is only shown to the user, so a failed write is logged and does not fail the
        // pass it accompanies.
        logDroppedSyncStep(engine->accountID(), "show the account as syncing changes", std::current_exception());
    }
}

// Runs `work` and leaves its result in `value` or its exception in `error`. The task around it
// therefore ends normally even when the work failed, and whoever joins it has to look into the
// error slot. Both slots are shared pointers, so they live as long as either side needs them.
template <class T>
asio::awaitable<void> deltaRunInto(asio::awaitable<T> work, std::shared_ptr<std::optional<T>> value,
                                   std::shared_ptr<std::exception_ptr> error) {
    try {
        value->emplace(co_await std::move(work));
    } catch (...) {
        *error = std::current_exception();
    }
}

}  // namespace

// A page's fetch with its failures, before they are turned into errors.
struct SyncEngine::PlannedFetch {
    Fetched fetched{};
    // Failed threads and failed messages added up. Above zero, the page is written only if
    // settleDeltaFailures agrees to skip every thread concerned.
    int failed = 0;
    // When set, the whole fetch counts as turned away, and applyChanges throws it before any
    // thread is charged with a failure.
    std::optional<SyncProblem> problem{};
    std::vector<std::string> failedThreadIDs{};   // whole threads that failed
    std::vector<std::string> failedMessageIDs{};  // single messages that failed
};

// The lambdas capture nothing and are handed the engine on each call, so the same Work can be
// given to several engines.
void SyncEngine::installPasses(Work& work) {
    work.initialPass = [](SyncEngine& engine, const Account& account) { return engine.initialPass(account); };
    work.deltaPass = [](SyncEngine& engine, const Account& account) { return engine.deltaPass(account); };
    work.backfill = [](SyncEngine& engine, int pageLimit, bool untilDone) {
        return engine.backfill(pageLimit, untilDone);
    };
}

// Reads in chunks of storedIDsChunk and collects the hits of all chunks in one set: 1200 ids take
// three statements of 500, 500 and 200. An empty list runs no statement.
std::set<std::string> DeltaPass::existingIDs(Connection& db, StoredTable table, std::string_view accountID,
                                             const std::vector<std::string>& ids) {
    std::set<std::string> existing;
    // Both texts stop after `id` on purpose, since the helper completes them with the id list of
    // each chunk. A table name cannot be a bound parameter, hence two whole statements.
    const std::string_view select = table == StoredTable::message
                                        ? "SELECT id FROM message WHERE account_id = :accountID AND id"
                                        : "SELECT id FROM thread WHERE account_id = :accountID AND id";
    detail::forEachRowOfIDs(db, select, accountID, ids, storedIDsChunk,
                            [&existing](const Row& row) { existing.insert(row.text(0)); });
    return existing;
}

// Starts from all wanted labels and strikes out each one the account has. Wanted INBOX and Label_9
// with INBOX stored leaves Label_9, and a non-empty result makes the page fetch the label list.
std::set<std::string> DeltaPass::unknownLabelIDs(Connection& db, std::string_view accountID,
                                                 const std::set<std::string>& labelIDs) {
    if (labelIDs.empty()) return {};
    std::set<std::string> unknown = labelIDs;
    db.forEachRow(kDeltaAccountLabels, {{":accountID", accountID}},
                  [&unknown](const Row& row) { unknown.erase(row.text(0)); });
    return unknown;
}

// `plan` is null for a page without changes; then just the owed threads, the skipped threads and
// the marker are dealt with. The steps build on each other, so their order matters.
DeltaPass::PageWrite DeltaPass::writePage(SyncWriter& writer, const SyncEngine::Fetched& fetched,
                                          const std::set<std::string>& owed, const ChangeSet::Plan* plan,
                                          const ChangeSet& changes, const MarkerOrder& order,
                                          const std::optional<std::string>& marker,
                                          const std::map<std::string, std::string>& skipped) {
    PageWrite page;
    // Labels go in ahead of the messages and threads that may carry them. The list is present when
    // a change of this page named a label the account did not have.
    if (fetched.labels) writer.writeLabels(*fetched.labels);
    for (const std::string& threadID : owed) {
        // A protected thread is not reported as recomputed, so it stays owed and is tried again by
        // a later page or pass.
        if (writer.protections().contains(threadID)) continue;
        // No change led here, so there are neither new messages nor a marker to hand over.
        writer.rebuildThread(threadID, {}, std::nullopt);
        page.recomputed.insert(threadID);
    }
    if (plan) {
        writer.deleteMessages(plan->deletedMessageIDs);
        // The marker of the thread's last change in this page, or nothing if the page holds none
        // for it.
        const auto threadMarker = [&changes](const std::string& threadID) -> std::optional<std::string> {
            const auto found = changes.lastMarkerByThread.find(threadID);
            if (found == changes.lastMarkerByThread.end()) return std::nullopt;
            return found->second;
        };
        // Threads whose labels changed and which still need a rebuild, with the marker to rebuild
        // them under. Every later step that deals with a thread itself takes it out, so the loop
        // at the end does not rebuild it again.
        std::map<std::string, std::string> touched;
        for (const ChangeSet::Change& change : plan->labelUpdates) {
            const std::optional<std::string> threadID = writer.applyLabelChanges(change.messageID, change.labelChanges);
            // Without a thread id there is nothing to rebuild. The id comes from the writer, so
            // the page may hold no marker under it; the change's own marker then serves.
            if (threadID) touched.insert_or_assign(*threadID, threadMarker(*threadID).value_or(change.marker));
        }
        for (const RemoteThread& thread : fetched.threads.threads) {
            writer.writeThread(thread);
            // The thread was just written whole from the source, which covers the label changes
            // too.
            touched.erase(thread.id);
        }
        for (const std::string& gone : fetched.threads.missing) {
            writer.deleteThread(gone);
            // A thread that was just deleted must not be rebuilt by the last loop.
            touched.erase(gone);
        }
        std::map<std::string, std::vector<RemoteMessage>> groups;
        // Grouping lets a thread with several new messages be compared and rebuilt once: three
        // replies to t1 make one group and one rebuild.
        for (const RemoteMessage& message : fetched.messages) groups[message.threadID].push_back(message);
        for (auto& [threadID, group] : groups) {
            sortMessagesByDate(group);
            const std::optional<std::string> groupMarker = threadMarker(threadID);
            const std::optional<SyncWriter::ExistingThread> stored = writer.existingThread(threadID);
            // The stored thread is already newer than this page's last change to it, for instance
            // after a whole fetch in the meantime. Writing the group could put older data over
            // newer, so it is only counted.
            if (stored && order.isOlder(groupMarker, stored->historyID)) {
                writer.countStaleThread();
            } else {
                // All rows of the group go in before the rebuild, which is then given the same
                // messages in date order.
                for (const RemoteMessage& message : group) writer.writeMessage(message);
                writer.rebuildThread(threadID, group, groupMarker);
            }
            // Holds for both branches: the thread was rebuilt just now, or its stored copy is
            // newer than this page.
            touched.erase(threadID);
        }
        // What is left had label changes only, so the rebuild gets no new messages.
        for (const auto& [threadID, touchedMarker] : touched) writer.rebuildThread(threadID, {}, touchedMarker);
        // These are changes to threads the plan could not place. Those that are stored lose their
        // history id and are returned, so that the caller fetches them once the transaction is
        // over.
        page.refetch = writer.forgetHistory(plan->unknownThreads);
    }
    // A stored copy that misses the skipped change must not pass for current in later listings.
    (void)writer.forgetHistory(skipped);
    // Comes last and in the same transaction as the changes the marker stands for. If an earlier
    // step throws, neither is stored and the next pass asks for the same changes again.
    writer.finishDelta(marker);
    return page;
}

asio::awaitable<SyncReport> SyncEngine::deltaPass(Account account) {
    // The closure owns the account and passes on a copy, so the pass does not depend on an object
    // of the caller.
    auto onStrand = [this, account = std::move(account)] { return deltaPassOnStrand(account); };
    co_return co_await isolated(std::move(onStrand));
}

// Walks all pages first, then fetches threads without history id again, and only then refreshes
// labels and send-as data. The refetch has to follow the pages because writing a page can clear
// further history ids.
asio::awaitable<SyncReport> SyncEngine::deltaPassOnStrand(Account account) {
    const AnswerWindow window(*this);
    SyncReport report{.kind = SyncReport::Kind::delta};
    PhaseTimer timer;
    // Has to precede the first page: the counts kept from an earlier engine are what makes a third
    // failure after a restart count as the third.
    co_await loadFailureCountsIfNeeded();
    if (!account.historyID) co_return co_await resync(std::move(account));

    // The owed set lives in memory, so a new engine rebuilds it once from the finished and failed
    // actions.
    if (!hasLoadedOwedRecompute_) {
        auto seed = [id = accountID_](Connection& db) {
            return db.fetchAll(kDeltaOwedSeed, {{":accountID", id}}, [](const Row& row) { return row.text(0); });
        };
        const std::vector<std::string> owed = co_await store_.read(std::move(seed));
        // Adds to the set, so ids that are already in it are kept.
        owedRecompute_.insert(owed.begin(), owed.end());
        // Set only after the read has succeeded; if that throws, the next pass seeds again.
        hasLoadedOwedRecompute_ = true;
    }

    SyncStats sums;
    std::int64_t changeRecords = 0;
    std::optional<std::string> lastMarker;
    // Whether a page write has taken place. Each one also settles the account as idle, so the
    // check near the end is needed only without one.
    bool storedAPage = false;
    std::optional<std::string> cursor;
    for (;;) {
        // The page's writes, its fetches' included, are judged as asked now, before any of them.
        const AnswerWindow pageAsked(*this);
        std::optional<ChangePage> page;
        try {
            // The start id stays the one the pass began with, even after written pages have moved
            // the stored one. The cursor alone picks the next page.
            page = co_await source_.changes(*account.historyID, cursor, SyncPriority::sync);
        } catch (...) {
            // Only the expired case falls through, with `page` left empty. The resync is awaited
            // after the handler because C++ does not allow co_await inside a catch block.
            if (!deltaHistoryExpired(std::current_exception())) throw;
        }
        // Gmail no longer keeps the stored history id: only a resync finds the position again.
        if (!page) co_return co_await resync(std::move(account));
        timer.lap("changes");
        changeRecords += page->changes.recordCount;
        report.changeRecords = static_cast<int>(changeRecords);

        if (!page->changes.changes.empty()) {
            sums += co_await applyChanges(page->changes, account, page->marker, pageAsked.askedAt(), timer);
            copyDeltaStats(report, sums);
            storedAPage = true;
        } else if (!owedRecompute_.empty() || (page->marker && *page->marker != *account.historyID) ||
                   account.syncState != SyncState::idle) {
            // A page without changes is still written if a thread is owed, its marker differs from
            // the starting history id, or the account did not start out idle. With 6000 stored,
            // marker 6000, an idle account and nothing owed, no write happens.
            const Fetched nothingFetched;
            const std::map<std::string, std::string> noneSkipped;
            sums += co_await writeChangePage(account, pageAsked.askedAt(), nothingFetched, nullptr, page->changes,
                                             page->marker, noneSkipped);
            copyDeltaStats(report, sums);
            timer.lap("store");
            storedAPage = true;
        }
        // A page without a marker keeps the one from the page before. The report shows what the
        // source named, which may be lower than the stored id, since that never moves back.
        if (page->marker) lastMarker = page->marker;
        report.historyID = lastMarker;
        if (!page->nextCursor) break;
        cursor = std::move(page->nextCursor);
    }

    if (const std::optional<SyncStats> refetched = co_await refetchThreadsWithoutHistory(account)) {
        sums += *refetched;
        copyDeltaStats(report, sums);
        timer.lap("refetch");
    }

    if (!hasRefreshedLabels_) {
        // Tried once per engine, failed or not.
        hasRefreshedLabels_ = true;
        // A window of its own, opened right before the request, so the label write is judged by
        // when the list was asked for and not by the start of the pass.
        const AnswerWindow labelsAsked(*this);
        std::optional<std::vector<RemoteLabel>> labels;
        try {
            labels = co_await source_.labels(SyncPriority::sync);
        } catch (...) {
            // The refresh is an extra, so a failure leaves `labels` empty and the pass goes on.
            // Cancellation still has to end the pass.
            if (isCancellation(std::current_exception())) throw;
        }
        if (labels) {
            auto writeLabels = [&labels](SyncWriter& writer) { writer.writeLabels(*labels); };
            co_await withWriter(account, labelsAsked.askedAt(), std::move(writeLabels));
            report.labels = static_cast<int>(labels->size());
            timer.lap("labels");
        }
    }
    co_await refreshSendAs(account);

    // The loop judged the state in the caller's copy of the account. This looks at the stored row,
    // which may have changed since and may hold an error beside an idle state.
    if (!storedAPage) {
        auto needsSettling = [id = accountID_](Connection& db) {
            return db.fetchInt64(kDeltaNeedsSettling, {{":id", id}}).value_or(0) != 0;
        };
        // Reading first spares the quiet pass a write.
        if (co_await store_.read(std::move(needsSettling))) {
            auto settle = [id = accountID_](Connection& db) { db.execute(kDeltaSettle, {{":id", id}}); };
            co_await store_.write(std::move(settle));
        }
    }
    report.phases = std::move(timer.phases);
    co_return report;
}

// Takes one page from change records to stored rows: look up which ids are stored, plan, fetch,
// settle failures, write. Nothing of the page is written before its fetch is settled.
asio::awaitable<SyncStats> SyncEngine::applyChanges(const ChangeSet& changes, const Account& account,
                                                    const std::optional<std::string>& marker,
                                                    std::optional<Timestamp> askedSince, PhaseTimer& timer) {
    std::vector<std::string> messageIDs;
    std::vector<std::string> threadIDs;
    std::set<std::string> distinctThreads;
    for (const ChangeSet::Change& change : changes.changes) {
        messageIDs.push_back(change.messageID);
        // `second` is true only for an id not seen before, so a thread named by three changes is
        // looked up once, in the order of first mention.
        if (distinctThreads.insert(change.threadID).second) threadIDs.push_back(change.threadID);
    }
    const std::set<std::string> labelIDs = changes.labelIDs();
    struct Stored {
        std::set<std::string> messages;
        std::set<std::string> threads;
        bool needsLabels = false;
    };
    // One read answers all three questions, so the plan rests on a single state of the database.
    auto read = [&messageIDs, &threadIDs, &labelIDs, id = accountID_](Connection& db) {
        return Stored{DeltaPass::existingIDs(db, DeltaPass::StoredTable::message, id, messageIDs),
                      DeltaPass::existingIDs(db, DeltaPass::StoredTable::thread, id, threadIDs),
                      !DeltaPass::unknownLabelIDs(db, id, labelIDs).empty()};
    };
    const Stored stored = co_await store_.read(std::move(read));
    const ChangeSet::Plan plan = changes.plan(stored.messages, stored.threads, traits_.labels);
    if (!plan.unknownThreads.empty()) unknownChanges_->record(plan.unknownThreads, traits_.markers);

    Fetched fetched;
    std::map<std::string, std::string> skipped;
    // Stays false for a page that fetches nothing. Such a page says nothing about threads that
    // failed before, so their counts are left alone.
    bool clearsFailureCounts = false;
    if (!plan.threadsToFetch.empty() || !plan.messagesToFetch.empty() || stored.needsLabels) {
        // Capturing the engine's shared pointer keeps it alive for as long as the indicator task
        // may run.
        auto indicate = [self = shared_from_this(), sleep = configuration_.sleep] { return deltaIndicator(self, sleep); };
        const Task indicator = Task::spawn(strand(), std::move(indicate));
        std::optional<PlannedFetch> planned;
        std::exception_ptr failure;
        try {
            planned = co_await fetchPlannedParts(plan, stored.needsLabels);
        } catch (...) {
            // Kept instead of thrown at once, because the indicator must first be stopped and
            // awaited.
            failure = std::current_exception();
        }
        // The indicator's state write must never come after the page write's idle.
        indicator.cancel();
        // If the failure was a cancellation, this coroutine is still marked as cancelled and its
        // next co_await would throw at once. The reset lets the join below really wait.
        if (failure) co_await asio::this_coro::reset_cancellation_state();
        co_await indicator.join(WaitErrors::dropped);
        if (failure) std::rethrow_exception(failure);
        timer.lap("fetch");
        // Comes before the counting below: a refusal such as a rate limit concerns the whole
        // account and must not bring single threads closer to being skipped.
        if (planned->problem) throw SyncError::provider(*planned->problem);
        // Counts this engine holds are stored too; once the page is written they go with it.
        clearsFailureCounts = !deltaFailures_.empty();
        if (planned->failed > 0) {
            // Returns only if every failed thread may be skipped. Otherwise it throws, and the
            // page stays unwritten.
            skipped = co_await settleDeltaFailures(*planned, changes);
        } else {
            // Only failures in a row count, so a fetch without any failure starts all threads from
            // zero.
            deltaFailures_.clear();
        }
        fetched = std::move(planned->fetched);
    }

    SyncStats stats =
        co_await writeChangePage(account, askedSince, fetched, &plan, changes, marker, skipped, clearsFailureCounts);
    timer.lap("store");
    co_return stats;
}

asio::awaitable<SyncStats> SyncEngine::writeChangePage(const Account& account, std::optional<Timestamp> askedSince,
                                                       const Fetched& fetched,
                                                       const ChangeSet::Plan* plan, const ChangeSet& changes,
                                                       const std::optional<std::string>& marker,
                                                       const std::map<std::string, std::string>& skipped,
                                                       bool clearsFailureCounts) {
    // A copy, because the write reads it while this coroutine is suspended and the member could
    // change in that time.
    const std::set<std::string> owed = owedRecompute_;
    auto body = [&fetched, &owed, plan, &changes, &marker, &skipped, clearsFailureCounts, order = traits_.markers,
                 id = accountID_](SyncWriter& writer) {
        // The stored counts are emptied in the page's own transaction, so they disappear only if
        // the page is really written.
        if (clearsFailureCounts) SyncFailureCounts::replace(writer.db(), id, FailingPass::delta, {});
        return DeltaPass::writePage(writer, fetched, owed, plan, changes, order, marker, skipped);
    };
    const Written<DeltaPass::PageWrite> written = co_await withWriter(account, askedSince, std::move(body));
    // Done after the write has succeeded, and only for the threads it decided again. Protected
    // ones remain owed.
    for (const std::string& threadID : written.value.recomputed) owedRecompute_.erase(threadID);
    SyncStats stats = written.stats;
    if (!written.value.refetch.empty()) {
        std::vector<RemoteThreadRef> refs;
        for (const std::string& threadID : written.value.refetch) refs.push_back(RemoteThreadRef{.id = threadID});
        // Fetched after the write so that no transaction is open during requests. A thread that
        // fails here still has no history id, so the search at the end of the pass finds it.
        const StoredThreads again = co_await storeThreads(std::move(refs), account, SyncPriority::sync);
        stats += again.stats;
    }
    co_return stats;
}

// The strict way to fetch a plan: a single failed item makes it throw, and no failure is counted
// against a thread. The closure owns the plan because fetchPlannedParts reads it by reference
// until it ends.
asio::awaitable<SyncEngine::Fetched> SyncEngine::fetchPlanned(ChangeSet::Plan plan, bool needsLabels) {
    auto onStrand = [this, plan = std::move(plan), needsLabels]() -> asio::awaitable<Fetched> {
        PlannedFetch planned = co_await fetchPlannedParts(plan, needsLabels);
        if (planned.problem) throw SyncError::provider(*planned.problem);
        if (planned.failed > 0) throw SyncError::incomplete(planned.failed);
        co_return std::move(planned.fetched);
    };
    co_return co_await isolated(std::move(onStrand));
}

// Runs the thread and message fetches side by side, with the label fetch if it is needed, and
// merges their results. Items that failed are reported in the result and not thrown, which leaves
// the decision to the caller.
asio::awaitable<SyncEngine::PlannedFetch> SyncEngine::fetchPlannedParts(const ChangeSet::Plan& plan,
                                                                        bool needsLabels) {
    using Threads = std::optional<FetchedThreads>;
    using Messages = std::optional<GmailSource::FetchedMessages>;
    using Labels = std::optional<std::vector<RemoteLabel>>;
    auto threads = std::make_shared<Threads>();
    auto messages = std::make_shared<Messages>();
    auto labels = std::make_shared<Labels>();
    auto threadsError = std::make_shared<std::exception_ptr>();
    auto messagesError = std::make_shared<std::exception_ptr>();
    auto labelsError = std::make_shared<std::exception_ptr>();
    const asio::any_io_executor executor = co_await asio::this_coro::executor;

    auto fetchThreads = [source = source_, ids = plan.threadsToFetch, threads, threadsError] {
        return deltaRunInto(source.fetchThreads(ids, SyncPriority::sync), threads, threadsError);
    };
    auto fetchMessages = [source = source_, ids = plan.messagesToFetch, messages, messagesError] {
        return deltaRunInto(source.fetchMessages(ids, SyncPriority::sync), messages, messagesError);
    };
    // The tasks are started before the first join, so their requests overlap.
    const Task threadsTask = Task::spawn(executor, std::move(fetchThreads));
    const Task messagesTask = Task::spawn(executor, std::move(fetchMessages));
    std::optional<Task> labelsTask;
    if (needsLabels) {
        auto fetchLabels = [source = source_, labels, labelsError] {
            return deltaRunInto(source.labels(SyncPriority::sync), labels, labelsError);
        };
        labelsTask = Task::spawn(executor, std::move(fetchLabels));
    }

    // Each is awaited in turn; the first error cancels the others, which are awaited before it
    // goes on.
    std::exception_ptr failure;
    try {
        co_await threadsTask.join();
        // The join does not report what the fetch threw, since deltaRunInto keeps it in the slot;
        // it has to be rethrown from there.
        if (*threadsError) std::rethrow_exception(*threadsError);
        co_await messagesTask.join();
        if (*messagesError) std::rethrow_exception(*messagesError);
        if (labelsTask) co_await labelsTask->join();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // All are cancelled before any is awaited, so that they wind down together.
        threadsTask.cancel();
        messagesTask.cancel();
        if (labelsTask) labelsTask->cancel();
        // Needed when this coroutine itself was cancelled, as the joins below would otherwise
        // throw without waiting.
        co_await asio::this_coro::reset_cancellation_state();
        // Their errors are in their slots already; only their end matters now.
        co_await threadsTask.join(WaitErrors::dropped);
        co_await messagesTask.join(WaitErrors::dropped);
        if (labelsTask) co_await labelsTask->join(WaitErrors::dropped);
        std::rethrow_exception(failure);
    }

    PlannedFetch planned;
    // The slot is sure to hold a value here: a fetch that ended without one left an error, and
    // that has been thrown above. The same goes for the messages.
    planned.fetched.threads = std::move(**threads);
    planned.fetched.messages = std::move((*messages)->messages);
    if (*labels) planned.fetched.labels = std::move(**labels);

    // Of both problems the higher rank wins; of equal rank the messages'.
    std::optional<SyncProblem> problem = planned.fetched.threads.problem;
    if (const std::optional<SyncProblem> messageProblem = (*messages)->problem) {
        // Threads with dailyLimit (1) and messages with rateLimited (0) keep dailyLimit, while
        // messages with refused (2) would replace it.
        if (!problem || deltaProblemRank(*messageProblem) >= deltaProblemRank(*problem)) problem = messageProblem;
    }
    planned.problem = problem;
    planned.failed = planned.fetched.threads.failed + (*messages)->failed;

    // The threads that came back neither whole nor as gone.
    std::set<std::string> answered(planned.fetched.threads.missing.begin(), planned.fetched.threads.missing.end());
    for (const RemoteThread& thread : planned.fetched.threads.threads) answered.insert(thread.id);
    for (const std::string& threadID : plan.threadsToFetch) {
        // If t1, t2 and t3 were asked for, t1 came whole and t2 was reported gone, then t3 is
        // listed as failed. As the insert also marks the id, one that is asked for twice is listed
        // once.
        if (answered.insert(threadID).second) planned.failedThreadIDs.push_back(threadID);
    }
    planned.failedMessageIDs = std::move((*messages)->failedIDs);
    // Count and problem have moved to `planned`, so what remains in `fetched` is only what came
    // back. This must follow the lines that read them.
    planned.fetched.threads.failed = 0;
    planned.fetched.threads.problem.reset();
    co_return planned;
}

// Counts one more failure for each thread concerned and decides about the page as a whole. It
// returns the threads to skip with their change markers, or throws if even one of them has to be
// tried again.
asio::awaitable<std::map<std::string, std::string>> SyncEngine::settleDeltaFailures(const PlannedFetch& planned,
                                                                                    const ChangeSet& changes) {
    // A failed message stands for its thread, found through the change that named it.
    std::set<std::string> failedThreads(planned.failedThreadIDs.begin(), planned.failedThreadIDs.end());
    for (const std::string& messageID : planned.failedMessageIDs) {
        const auto index = changes.indexByMessage.find(messageID);
        // A message that no change names cannot be tied to a thread, so it adds no count.
        if (index == changes.indexByMessage.end()) continue;
        failedThreads.insert(changes.changes[static_cast<std::size_t>(index->second)].threadID);
    }
    std::map<std::string, int> strikes;
    std::map<std::string, std::string> skipped;
    for (const std::string& threadID : failedThreads) {
        const auto earlier = deltaFailures_.find(threadID);
        const int count = (earlier == deltaFailures_.end() ? 0 : earlier->second) + 1;
        // Counts go into a fresh map, so a thread that did not fail this time drops out. From t8
        // at 2 and t9 at 1, a failure of t8 alone leaves t8 at 3, which reaches the limit, and no
        // entry for t9.
        strikes.emplace(threadID, count);
        if (count < kDeltaFailuresBeforeSkipping) continue;
        const auto found = changes.lastMarkerByThread.find(threadID);
        skipped.emplace(threadID, found == changes.lastMarkerByThread.end() ? std::string() : found->second);
    }
    deltaFailures_ = std::move(strikes);
    // All or nothing: with t8 at 3 and t10 at 1 the page is held back for t10, and t8 goes on to 4
    // if it fails again. Failures that belong to no known thread hold the page back too.
    if (failedThreads.empty() || skipped.size() < failedThreads.size()) {
        // Saved before the throw, so that an engine started later goes on from these counts.
        co_await saveFailureCounts(FailingPass::delta);
        throw SyncError::incomplete(planned.failed);
    }
    deltaFailures_.clear();
    syncLogger().notice("Account %{public}s: delta pass skipped %{public}ld threads that kept failing",
                        syncLogAccount(accountID_), static_cast<long>(skipped.size()));
    co_return skipped;
}

// Fetches whole those stored threads that have no history id and whose waiting time is over. No
// value means that none was due, and the caller then records no "refetch" phase.
asio::awaitable<std::optional<SyncStats>> SyncEngine::refetchThreadsWithoutHistory(const Account& account) {
    auto read = [id = accountID_](Connection& db) {
        return db.fetchAll(kDeltaThreadsWithoutHistory, {{":accountID", id}}, [](const Row& row) { return row.text(0); });
    };
    const std::vector<std::string> withoutHistory = co_await store_.read(std::move(read));
    // A thread Gmail keeps failing to serve would otherwise be asked for on every pass.
    const std::vector<std::string> threadIDs = refetchBackoff_.due(withoutHistory, configuration_.now());
    if (threadIDs.empty()) co_return std::nullopt;
    std::vector<RemoteThreadRef> refs;
    refs.reserve(threadIDs.size());
    for (const std::string& threadID : threadIDs) refs.push_back(RemoteThreadRef{.id = threadID});
    const StoredThreads again = co_await storeThreads(std::move(refs), account, SyncPriority::sync);
    // Gets the ids asked for and those that failed, so that a failing thread waits longer while a
    // recovered one starts afresh.
    refetchBackoff_.record(threadIDs, again.failedIDs, configuration_.now());
    // A failure is only logged. The thread keeps its null history id, which is enough for a later
    // pass to find it.
    if (again.failed > 0) {
        syncLogger().notice("Account %{public}s: %{public}ld threads without history id failed to be fetched again",
                            syncLogAccount(accountID_), static_cast<long>(again.failed));
    }
    co_return again.stats;
}

}  // namespace velmo
