// The resync pass: a fresh sync position when the stored history id cannot be used.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/gmail/sync_logger.hpp"
#include "core/sync/phase_timer.hpp"
#include "core/sync/sync_engine.hpp"
#include "core/sync/sync_error.hpp"
#include "platform/log/logger.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// Only the first column is read; the set in resyncReferences merges a label that comes up in
// several rows.
constexpr std::string_view kResyncInboxLabels = "SELECT label_id, stack FROM inbox_label WHERE account_id = :accountID";

// The threads this device shows in the inbox, which resyncReferences checks against Gmail's own
// listing.
constexpr std::string_view kResyncLocalInbox = "SELECT id FROM thread WHERE account_id = :accountID AND in_inbox = 1";

// Ends the pass: the new history id replaces the old one, the error is cleared, and both backfill
// columns are emptied so that the walk of older mail starts again from the beginning.
constexpr std::string_view kResyncFinish = R"sql(UPDATE account SET history_id = :historyID, sync_state = 'idle', sync_error = NULL,
  backfill_page = NULL, backfill_done_at = NULL
WHERE id = :id)sql";

// Threads are listed this many to a page.
constexpr std::int64_t kResyncPageSize = 500;

// A thread that failed in this many resyncs in a row is passed over, so that one thread Gmail
// cannot serve does not keep the account from ever getting a history id again.
constexpr int kResyncFailuresBeforePassingOver = 3;

// A listing in one of these scopes proves that a thread is in the inbox. Recent mail proves
// nothing of the kind, since it also holds archived threads.
bool resyncScopeIsInbox(const ThreadScope& scope) {
    return std::holds_alternative<ThreadScope::Label>(scope.value) ||
           std::holds_alternative<ThreadScope::Inbox>(scope.value);
}

}  // namespace

asio::awaitable<SyncReport> SyncEngine::resync(Account account) {
    // The closure is no coroutine itself: it hands a copy of the account to resyncOnStrand, whose
    // frame then owns it.
    auto onStrand = [this, account = std::move(account)] { return resyncOnStrand(account); };
    co_return co_await isolated(std::move(onStrand));
}

// The new history id is stored only by the last write. An error thrown before that leaves the old
// position in the account row, with the state already moved to delta.
asio::awaitable<SyncReport> SyncEngine::resyncOnStrand(Account account) {
    const AnswerWindow window(*this);
    SyncReport report{.kind = SyncReport::Kind::resync};
    PhaseTimer timer;

    // Must come before settleResyncFailures, which adds this pass's failures to the counts of
    // earlier passes, including those saved before a restart.
    co_await loadFailureCountsIfNeeded();
    co_await setSyncState(SyncState::delta);
    // Taken before anything is listed: changes made while the pass lists and fetches come again
    // through the next delta pass.
    const RemoteProfile profile = co_await source_.profile(SyncPriority::sync);
    // Stops before any thread is listed or written, so mail of another mailbox never enters this
    // account. Letter case is ignored.
    if (lowercased(profile.email) != lowercased(account.email)) throw SyncError::accountMismatch();
    const std::vector<RemoteLabel> labels = co_await source_.labels(SyncPriority::sync);
    timer.lap("profile and labels");

    std::vector<RemoteThreadRef> references = co_await resyncReferences(timer);

    const StoredThreads stored = co_await storeThreads(std::move(references), account, SyncPriority::sync);
    timer.lap("fetch and store");
    report.threadsWritten = static_cast<int>(stored.stats.threadsWritten);
    report.threadsDeleted = static_cast<int>(stored.stats.threadsDeleted);
    report.messagesWritten = static_cast<int>(stored.stats.messagesWritten);
    report.messagesDeleted = static_cast<int>(stored.stats.messagesDeleted);
    report.labelChanges = static_cast<int>(stored.stats.labelChanges);
    // Throws while some failure is not yet to be passed over, so the write below is reached only
    // when the new position may be taken.
    const std::vector<std::string> passedOver = co_await settleResyncFailures(stored);

    // The captured references stay valid because this coroutine waits for the write to end.
    // Threads passed over lose their stored history id, so a copy already on this device no longer
    // counts as up to date.
    auto finish = [&labels, &profile, &passedOver, id = accountID_](SyncWriter& writer) {
        writer.writeLabels(labels);
        writer.forgetHistoryOf(passedOver);
        SyncFailureCounts::replace(writer.db(), id, FailingPass::resync, {});
        writer.db().execute(kResyncFinish, {{":historyID", profile.historyID}, {":id", id}});
    };
    co_await withWriter(account, window.askedAt(), std::move(finish));
    // Cleared only after the write has succeeded; if it throws, the counts in memory are kept.
    resyncFailures_.clear();

    hasRefreshedLabels_ = true;
    report.labels = static_cast<int>(labels.size());
    report.historyID = profile.historyID;
    timer.lap("store");
    report.phases = std::move(timer.phases);
    co_return report;
}

// Collects each thread once, from the inbox labels, the recent mail and the local inbox. A
// reference without a history id makes storeThreads fetch the thread even if its stored copy looks
// current.
asio::awaitable<std::vector<RemoteThreadRef>> SyncEngine::resyncReferences(PhaseTimer& timer) {
    auto readLabels = [id = accountID_](Connection& db) {
        std::set<std::string> labelIDs;
        db.forEachRow(kResyncInboxLabels, {{":accountID", id}},
                      [&labelIDs](const Row& row) { labelIDs.insert(row.text(0)); });
        return labelIDs;
    };
    const std::set<std::string> inboxLabelIDs = co_await store_.read(std::move(readLabels));
    std::vector<ThreadScope> scopes;
    for (const std::string& labelID : inboxLabelIDs) scopes.push_back(ThreadScope{ThreadScope::Label{labelID}});
    scopes.push_back(ThreadScope{ThreadScope::Recent{configuration_.resyncDays}});

    std::vector<RemoteThreadRef> references;
    std::map<std::string, std::size_t> listed;  // thread id to its place in `references`
    std::set<std::string> inboxSet;
    for (const ThreadScope& scope : scopes) {
        const bool isInbox = resyncScopeIsInbox(scope);
        std::optional<std::string> pageToken;
        do {
            GmailSource::ThreadRefPage page =
                co_await source_.threadRefs(scope, pageToken, kResyncPageSize, SyncPriority::sync);
            for (RemoteThreadRef& ref : page.refs) {
                // Noted for repeated threads too, and before the reference may be moved from on
                // the next line.
                if (isInbox) inboxSet.insert(ref.id);
                // The size before the push is the new thread's place: the first thread gets 0, the
                // second 1. A thread listed again keeps its first reference.
                if (listed.emplace(ref.id, references.size()).second) references.push_back(std::move(ref));
            }
            pageToken = std::move(page.nextPageToken);
        } while (pageToken);
    }
    timer.lap("list");

    auto readInbox = [id = accountID_](Connection& db) {
        return db.fetchAll(kResyncLocalInbox, {{":accountID", id}}, [](const Row& row) { return row.text(0); });
    };
    const std::vector<std::string> localInbox = co_await store_.read(std::move(readInbox));
    for (const std::string& threadID : localInbox) {
        if (inboxSet.contains(threadID)) continue;
        // Say the inbox lists t1, recent mail lists t1 and t4, and the local inbox holds t1, t4
        // and t6. Then t1 is skipped above, t4 at place 1 loses its history id, and t6 is added at
        // place 2 without one.
        const auto [place, isNew] = listed.emplace(threadID, references.size());
        if (isNew) {
            references.push_back(RemoteThreadRef{.id = threadID});
        } else {
            // Listed only as recent mail: fetched and written again even if it did not change,
            // so that the stored inbox flag follows Gmail's.
            references[place->second].historyID.reset();
        }
    }
    co_return references;
}

asio::awaitable<std::vector<std::string>> SyncEngine::settleResyncFailures(const StoredThreads& stored) {
    if (stored.failed <= 0) co_return std::vector<std::string>{};
    std::map<std::string, int> strikes;
    std::vector<std::string> passedOver;
    // The counts are built anew from this pass's failures, so a thread that is not among them
    // starts from zero next time. With t1 at 2 and t3 at 1, a pass in which t1 and t2 fail leaves
    // t1 at 3 and t2 at 1; only t1 is then ready to be passed over, and the pass still throws.
    for (const std::string& id : stored.failedIDs) {
        const auto earlier = resyncFailures_.find(id);
        const int count = (earlier == resyncFailures_.end() ? 0 : earlier->second) + 1;
        strikes.emplace(id, count);
        if (count >= kResyncFailuresBeforePassingOver) passedOver.push_back(id);
    }
    resyncFailures_ = std::move(strikes);
    // Only when every failure is one that kept failing; a throttled thread passes soon.
    if (static_cast<int>(passedOver.size()) < stored.failed) {
        // Saved before the throw, so that an engine made after a restart goes on from these
        // counts.
        co_await saveFailureCounts(FailingPass::resync);
        if (stored.problem) throw SyncError::provider(*stored.problem);
        throw SyncError::incomplete(stored.failed);
    }
    syncLogger().notice("Account %{public}s: resync passed over %{public}ld threads that kept failing",
                        syncLogAccount(accountID_), static_cast<long>(passedOver.size()));
    co_return passedOver;
}

}  // namespace velmo
