// The walk of older mail: the whole mailbox page by page, newest first, its position on the
// account row.
#include <asio/this_coro.hpp>

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/queries/restacking.hpp"
#include "core/sync/sync_engine.hpp"
#include "core/sync/sync_error.hpp"
#include "core/sync/sync_source_error.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// Every completed page also lifts an error state back to idle; the last one ends the phase.
constexpr std::string_view kBackfillPosition = R"sql(UPDATE account SET backfill_page = :cursor, backfill_done_at = :doneAt,
  sync_state = CASE WHEN sync_state = 'error' THEN 'idle' ELSE sync_state END,
  sync_phase = CASE WHEN :finished THEN 'idle' ELSE sync_phase END,
  sync_error = NULL
WHERE id = :id)sql";

// A page whose threads failed in this many runs in a row is passed over.
constexpr int kBackfillFailingRunsBeforeSkip = 3;

bool backfillCursorExpired(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SyncSourceError& sourceError) {
        return sourceError.which() == SyncSourceError::Case::cursorExpired;
    } catch (...) {
        // Only the source's own error says the cursor expired.
        return false;
    }
}

asio::awaitable<std::optional<std::int64_t>> backfillThreadTotal(GmailSource source) {
    co_return (co_await source.profile(SyncPriority::background)).threadsTotal;
}

}  // namespace

asio::awaitable<BackfillReport> SyncEngine::backfill(int pageLimit, bool untilDone) {
    auto onStrand = [this, pageLimit, untilDone] { return backfillOnStrand(pageLimit, untilDone); };
    co_return co_await isolated(std::move(onStrand));
}

asio::awaitable<BackfillReport> SyncEngine::backfillOnStrand(int pageLimit, bool untilDone) {
    // A second caller never waits for the run in progress.
    if (isBackfilling_) co_return BackfillReport{};
    isBackfilling_ = true;
    const auto started = std::chrono::steady_clock::now();
    auto report = std::make_shared<BackfillReport>();
    try {
        auto walk = [this, report, pageLimit, untilDone] { return walkOlderMail(*report, pageLimit, untilDone); };
        co_await guardStep(std::move(walk));
    } catch (...) {
        isBackfilling_ = false;
        throw;
    }
    report->duration = std::chrono::steady_clock::now() - started;
    isBackfilling_ = false;
    co_return *report;
}

asio::awaitable<void> SyncEngine::walkOlderMail(BackfillReport& report, int pageLimit, bool untilDone) {
    const Account account = co_await loadAccount();
    if (!account.inboxSyncedAt) throw SyncError::notReady();
    if (account.backfillDoneAt) {
        report.isFinished = true;
        co_return;
    }
    co_await loadFailureCountsIfNeeded();
    co_await accountRow_.setPhase(SyncProgress::Phase::backfill);
    auto threadTotal = [source = source_] { return backfillThreadTotal(source); };
    co_await accountRow_.refreshTotals(std::move(threadTotal));

    std::optional<std::string> cursor = account.backfillPage;
    while (untilDone || report.pages < pageLimit) {
        if (cancellationArrived(co_await asio::this_coro::cancellation_state)) {
            std::rethrow_exception(cancellationError());
        }
        std::optional<GmailSource::ThreadRefPage> page;
        try {
            const ThreadScope everything{ThreadScope::All{}};
            page = co_await source_.threadRefs(everything, cursor, source_.plan().backfillPageSize,
                                               SyncPriority::background);
        } catch (...) {
            if (!backfillCursorExpired(std::current_exception())) throw;
        }
        if (!page) {
            // The provider no longer knows the cursor: the walk starts over at the newest page.
            co_await writeBackfillPosition(std::nullopt, std::nullopt, false);
            cursor.reset();
            continue;
        }

        const int listed = static_cast<int>(page->refs.size());
        const StoredThreads stored = co_await storeThreads(std::move(page->refs), account, SyncPriority::background);
        report.threadsListed += listed;
        report.threadsFetched += stored.stored;
        report.threadsSkipped += stored.unchanged;
        report.messagesWritten += static_cast<int>(stored.stats.messagesWritten);
        report.logPage(accountID_, report.pages + 1, stored.failed);

        std::vector<std::string> passedOver;
        if (stored.failed > 0) {
            // A rate limit passes by itself: such a page is retried without counting against it.
            if (stored.rateLimited >= stored.failed) throw SyncError::provider(SyncProblem::rateLimited);
            const int count = backfillPageFailures_.page == cursor ? backfillPageFailures_.count + 1 : 1;
            backfillPageFailures_ = BackfillPageFailures{.page = cursor, .count = count};
            if (count < kBackfillFailingRunsBeforeSkip) {
                co_await saveFailureCounts(FailingPass::backfill);
                if (stored.problem) throw SyncError::provider(*stored.problem);
                throw SyncError::incomplete(stored.failed);
            }
            BackfillReport::logGivenUp(stored.failed);
            passedOver = stored.failedIDs;
        }
        if (backfillPageFailures_.count > 0) {
            // The stored count goes, and with it the history ids of the threads passed over.
            backfillPageFailures_ = BackfillPageFailures{};
            auto forget = [&passedOver, id = accountID_](SyncWriter& writer) {
                writer.forgetHistoryOf(passedOver);
                SyncFailureCounts::replace(writer.db(), id, FailingPass::backfill, {});
            };
            co_await withWriter(account, std::move(forget));
        }

        if (page->nextPageToken) {
            co_await writeBackfillPosition(page->nextPageToken, std::nullopt, false);
        } else {
            // The oldest mail is stored: the quiet threads of everyone the user wrote to, now all
            // known, are decided again.
            auto restack = [id = accountID_, labels = traits_.labels](Connection& db) {
                (void)restackWrittenTo(db, id, labels);
            };
            co_await store_.write(std::move(restack));
            co_await writeBackfillPosition(std::nullopt, configuration_.now(), true);
        }
        ++report.pages;
        if (!page->nextPageToken) {
            report.isFinished = true;
            co_return;
        }
        cursor = std::move(page->nextPageToken);
    }
}

asio::awaitable<void> SyncEngine::writeBackfillPosition(std::optional<std::string> cursor,
                                                        std::optional<Timestamp> doneAt, bool finished) {
    std::optional<std::int64_t> doneMilliseconds;
    if (doneAt) doneMilliseconds = doneAt->milliseconds;
    auto write = [&cursor, &doneMilliseconds, finished, id = accountID_](Connection& db) {
        db.execute(kBackfillPosition, {{":cursor", cursor},
                                       {":doneAt", doneMilliseconds},
                                       {":finished", finished ? std::int64_t{1} : std::int64_t{0}},
                                       {":id", id}});
    };
    co_await store_.write(std::move(write));
}

}  // namespace velmo
