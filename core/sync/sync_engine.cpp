#include "core/sync/sync_engine.hpp"
#include "core/sync/inline_images.hpp"

#include <asio/this_coro.hpp>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_quota.hpp"
#include "core/gmail/sync_problem.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/signposts.hpp"
#include "core/sync/gmail_sync_plan.hpp"
#include "core/sync/safe_path_component.hpp"
#include "core/sync/sync_error.hpp"
#include "core/sync/sync_step_failure.hpp"
#include "core/sync/unknown_thread_changes.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kEngineSetSyncState =
    "UPDATE account SET sync_state = :state WHERE id = :id AND sync_state != :state";

constexpr std::string_view kEngineSettleSyncState =
    "UPDATE account SET sync_state = 'idle' WHERE id = :id AND sync_state IN ('initial', 'delta')";

constexpr std::string_view kBackfillOpen = "SELECT backfill_done_at IS NULL FROM account WHERE id = :id";

constexpr std::string_view kHasInboxThreads =
    "SELECT EXISTS (SELECT 1 FROM thread WHERE thread.account_id = :id AND thread.in_inbox = 1)";

// Body-loading rounds of the background work all look at this many unread threads.
constexpr int kUnreadBodyLimit = 200;

// What the step guard does with a failure before passing it on.
enum class GuardRecord {
    nothing,      // an engine error that says nothing about the account's sync
    settle,       // offline: a running pass's state goes back to idle
    reauthorise,  // the account waits for a new sign-in: the engine stops
    failure,      // everything else: the account's state is error
};

// The case of a SyncError; none for every other error.
std::optional<SyncError::Case> syncErrorCaseOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SyncError& syncError) {
        return syncError.which();
    } catch (...) {
        // Not a SyncError: no case to give.
        return std::nullopt;
    }
}

GuardRecord guardRecordOf(const std::exception_ptr& failure) {
    const std::optional<SyncError::Case> which = syncErrorCaseOf(failure);
    if (!which) return GuardRecord::failure;
    switch (*which) {
        case SyncError::Case::offline: return GuardRecord::settle;
        case SyncError::Case::needsReauth: return GuardRecord::reauthorise;
        case SyncError::Case::incomplete:
        case SyncError::Case::provider: return GuardRecord::failure;
        case SyncError::Case::accountMissing:
        case SyncError::Case::accountMismatch:
        case SyncError::Case::notReady:
        case SyncError::Case::spaceMissing: return GuardRecord::nothing;
    }
    return GuardRecord::nothing;
}

// Work tried once whose failure is dropped, and logged: the guard's writes must not hide the
// step's error, and the loop's side steps must not end the loop.
asio::awaitable<void> droppingFailure(asio::awaitable<void> write, std::string accountID, std::string_view step) {
    try {
        co_await std::move(write);
    } catch (...) {
        logDroppedSyncStep(accountID, step, std::current_exception());
    }
}

// Waits for every task to end; each ends with its cancellation or its own error, and only its
// end matters here.
asio::awaitable<void> joinEachToTheEnd(std::vector<Task> tasks) {
    for (const Task& task : tasks) {
        try {
            co_await task.joinToTheEnd();
        } catch (...) {
            // The task's error is its starter's to report; the cancellation that stopped it is expected.
        }
    }
}

// Runs `body` and keeps its error in `failure`, so the task running it ends without one.
asio::awaitable<void> keepEngineFailure(Task::Body body, std::shared_ptr<std::exception_ptr> failure) {
    try {
        co_await body();
    } catch (...) {
        *failure = std::current_exception();
    }
}

// A nap ends early only when it is cancelled, which is no failure.
asio::awaitable<void> napFor(Sleep sleep, Duration duration) {
    (void)co_await sleptOut(std::move(sleep), duration, WaitErrors::dropped);
}

Duration backoffDoubling(Duration base, int exponent, Duration ceiling) {
    const int clamped = std::clamp(exponent, 0, 10);
    return std::min(base * (std::int64_t{1} << clamped), ceiling);
}

// A refusal that waiting a few seconds does not mend: only a rate limit passes soon.
bool isHardRefusal(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SyncError& syncError) {
        return syncError.which() == SyncError::Case::provider && syncError.problem() &&
               *syncError.problem() != SyncProblem::rateLimited;
    } catch (const GmailError& gmailError) {
        return gmailError.which() == GmailError::Case::api && gmailError.status() == 403 &&
               classifyProviderError(gmailError.reason()) != SyncProblem::rateLimited;
    } catch (...) {
        // Any other error is no refusal by the provider.
        return false;
    }
}

bool isOfflineFailure(const std::exception_ptr& error) {
    if (syncErrorCaseOf(error) == SyncError::Case::offline) return true;
    try {
        std::rethrow_exception(error);
    } catch (const GmailError& gmailError) {
        return gmailError.which() == GmailError::Case::offline;
    } catch (...) {
        // Only the two error types tell of a missing network.
        return false;
    }
}

}  // namespace

// The pass in flight, shared by its first caller, who started it, and every caller who joined.
struct SyncEngine::Pass {
    std::optional<Task> task{};
    std::optional<SyncReport> report{};
    std::exception_ptr error{};

    [[nodiscard]] SyncReport outcome() const {
        if (error) std::rethrow_exception(error);
        return *report;
    }
};

std::shared_ptr<SyncEngine> SyncEngine::make(const asio::any_io_executor& executor, std::string accountID,
                                             Store store, std::shared_ptr<GmailAPI> api, const GmailQuotaPlan& quota,
                                             SyncConfiguration configuration, Work work) {
    if (!work.initialPass || !work.deltaPass || !work.loadBodies || !work.backfill ||
        !work.loadFailedBodiesIfNeeded || !work.hasDueFailedBodies) {
        throw std::invalid_argument("SyncEngine::make: every part of the engine's work is needed");
    }
    return std::shared_ptr<SyncEngine>(new SyncEngine(executor, std::move(accountID), std::move(store),
                                                      std::move(api), quota, std::move(configuration),
                                                      std::move(work)));
}

SyncEngine::SyncEngine(const asio::any_io_executor& executor, std::string accountID, Store store,
                       std::shared_ptr<GmailAPI> api, const GmailQuotaPlan& quota, SyncConfiguration configuration,
                       Work work)
    : Actor(executor),
      accountID_(std::move(accountID)),
      store_(std::move(store)),
      source_(std::move(api), GmailSyncPlan(quota, configuration), configuration.inboxHeadCount),
      traits_(MailboxTraits::gmail()),
      configuration_(std::move(configuration)),
      work_(std::move(work)),
      napExecutor_(executor),
      unknownChanges_(std::make_shared<UnknownThreadChanges>()),
      accountRow_(store_, accountID_) {}

SyncEngine::~SyncEngine() = default;

asio::awaitable<BodyLoadReport> SyncEngine::loadBodiesForOpenedThread(std::string threadID) {
    if (!work_.loadOpenedThread) co_return BodyLoadReport{};
    std::optional<BodyLoadReport> report;
    auto load = [self = shared_from_this(), &report, threadID = std::move(threadID)] {
        return detail::keepResult(self->work_.loadOpenedThread(*self, threadID), report);
    };
    auto onStrand = [this, load = std::move(load)] { return runHeld(load); };
    co_await isolated(std::move(onStrand));
    co_return std::move(*report);
}

asio::awaitable<SyncReport> SyncEngine::sync() {
    auto onStrand = [this] { return syncOnStrand(); };
    return isolated(std::move(onStrand));
}

asio::awaitable<SyncReport> SyncEngine::syncOnStrand() {
    // Every caller waits for the pass to its end: a cancelled first caller cancels it and waits
    // for it to stop, so that no second pass starts beside it.
    co_await asio::this_coro::throw_if_cancelled(false);
    if (isClosed_) std::rethrow_exception(cancellationError());
    if (running_) {
        // The running pass may have read Gmail before what this caller did there: the caller gets
        // the pass after it, which the first of its waiters back starts.
        if (!following_) following_ = std::make_shared<Pass>();
        const std::shared_ptr<Pass> next = following_;
        const std::shared_ptr<Pass> current = running_;
        co_await current->task->joinToTheEnd();
        if (!next->task && !next->error) {
            if (isClosed_) {
                next->error = cancellationError();
            } else {
                startPass(next);
            }
        }
        if (next->task) co_await next->task->joinToTheEnd();
        if (running_ == next) running_.reset();
        co_return next->outcome();
    }

    // A pass owed to earlier callers whose running pass has just ended is this one too.
    const std::shared_ptr<Pass> pass = following_ ? following_ : std::make_shared<Pass>();
    startPass(pass);
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) {
        pass->task->cancel();
    } else {
        try {
            co_await pass->task->join();
        } catch (...) {
            // The pass's own errors stay in `pass`; only this caller's cancellation arrives here.
            pass->task->cancel();
        }
    }
    co_await asio::this_coro::reset_cancellation_state();
    co_await pass->task->joinToTheEnd();
    if (running_ == pass) running_.reset();
    co_return pass->outcome();
}

void SyncEngine::startPass(const std::shared_ptr<Pass>& pass) {
    if (following_ == pass) following_.reset();
    auto body = [self = shared_from_this(), pass] { return self->runPass(pass); };
    pass->task = Task::spawn(strand(), std::move(body));
    running_ = pass;
}

asio::awaitable<void> SyncEngine::runPass(std::shared_ptr<Pass> pass) {
    try {
        pass->report = co_await performSync();
    } catch (...) {
        pass->error = std::current_exception();
    }
}

asio::awaitable<SyncReport> SyncEngine::performSync() {
    Signposter& poster = Signposts::signposter();
    const SignpostIntervalState interval = poster.beginInterval("SyncPass");
    std::optional<SyncReport> report;
    std::exception_ptr error;
    try {
        auto body = [this] { return passBody(); };
        report = co_await guardStep(std::move(body));
    } catch (...) {
        error = std::current_exception();
    }
    long messages = 0;
    if (report) {
        report->publish(accountID_);
        messages = report->messagesWritten;
    }
    poster.endInterval("SyncPass", interval, std::to_string(messages) + " messages");
    if (error) std::rethrow_exception(error);
    co_return std::move(*report);
}

asio::awaitable<SyncReport> SyncEngine::passBody() {
    const AnswerWindow window(*this);
    const Account account = co_await loadAccount();
    if (!account.inboxSyncedAt) co_return co_await work_.initialPass(*this, account);
    co_return co_await work_.deltaPass(*this, account);
}

asio::awaitable<void> SyncEngine::start(std::optional<Duration> pollInterval) {
    auto onStrand = [this, pollInterval]() -> asio::awaitable<void> {
        if (loopTask_ || isClosed_) co_return;
        if (pollInterval) pollInterval_ = pollInterval;
        const std::uint64_t loop = ++loopRun_;
        if (loop == 1 && configuration_.attachmentsDirectory) {
            InlineImages::clearLeftovers(attachmentFolder(accountID_, *configuration_.attachmentsDirectory));
        }
        auto body = [self = shared_from_this(), loop] { return self->runLoop(loop); };
        loopTask_ = Task::spawn(strand(), std::move(body));
    };
    co_await isolated(std::move(onStrand));
}

asio::awaitable<void> SyncEngine::setPollInterval(Duration interval) {
    auto onStrand = [this, interval]() -> asio::awaitable<void> {
        if (pollInterval_ == interval) co_return;
        pollInterval_ = interval;
        if (napTask_) napTask_->cancel();
        co_return;
    };
    co_await isolated(std::move(onStrand));
}

asio::awaitable<void> SyncEngine::stop() {
    auto onStrand = [this]() -> asio::awaitable<void> {
        std::vector<Task> ending;
        if (loopTask_) ending.push_back(*loopTask_);
        if (backgroundTask_) ending.push_back(*backgroundTask_);
        if (running_ && running_->task) {
            running_->task->cancel();
            ending.push_back(*running_->task);
        }
        // The callers waiting for the pass after the running one get the cancellation instead.
        if (following_) {
            following_->error = cancellationError();
            following_.reset();
        }
        stopOnStrand();
        co_await joinEachToTheEnd(std::move(ending));
    };
    co_await isolated(std::move(onStrand));
}

asio::awaitable<void> SyncEngine::close() {
    auto onStrand = [this]() -> asio::awaitable<void> {
        // Set before the first await: nothing new starts while the rest ends.
        isClosed_ = true;
        std::vector<Task> ending;
        for (const auto& entry : held_) ending.push_back(entry.second);
        for (const auto& entry : attachmentDownloads_) {
            if (entry.second->task) ending.push_back(*entry.second->task);
        }
        for (const Task& task : ending) task.cancel();
        co_await joinEachToTheEnd(std::move(ending));
    };
    co_await isolated(std::move(onStrand));
    co_await stop();
}

asio::awaitable<void> SyncEngine::runHeld(Task::Body body) {
    if (isClosed_) std::rethrow_exception(cancellationError());
    auto failure = std::make_shared<std::exception_ptr>();
    auto guarded = [body = std::move(body), failure] { return keepEngineFailure(body, failure); };
    const std::uint64_t run = ++heldRun_;
    const Task task = Task::spawn(strand(), std::move(guarded));
    held_.emplace(run, task);
    bool callerCancelled = false;
    try {
        co_await task.join();
    } catch (...) {
        // The task's own failure is kept by keepEngineFailure; a join ends early only when the
        // caller is cancelled.
        callerCancelled = true;
    }
    if (callerCancelled) {
        task.cancel();
        co_await asio::this_coro::reset_cancellation_state();
        std::vector<Task> ending{task};
        co_await joinEachToTheEnd(std::move(ending));
    }
    held_.erase(run);
    if (*failure) std::rethrow_exception(*failure);
    if (callerCancelled) std::rethrow_exception(cancellationError());
}

void SyncEngine::stopOnStrand() {
    if (loopTask_) {
        loopTask_->cancel();
        loopTask_.reset();
    }
    if (backgroundTask_) {
        backgroundTask_->cancel();
        backgroundTask_.reset();
    }
}

asio::awaitable<bool> SyncEngine::isRunning() {
    auto onStrand = [this]() -> asio::awaitable<bool> { co_return loopTask_.has_value(); };
    co_return co_await isolated(std::move(onStrand));
}

asio::awaitable<Duration> SyncEngine::pollInterval() {
    auto onStrand = [this]() -> asio::awaitable<Duration> { co_return napInterval(); };
    co_return co_await isolated(std::move(onStrand));
}

Duration SyncEngine::napInterval() const { return pollInterval_.value_or(configuration_.pollInterval); }

asio::awaitable<void> SyncEngine::runLoop(std::uint64_t loop) {
    // Puts back a phase an interrupted pass left behind; nothing depends on it succeeding.
    co_await droppingFailure(accountRow_.settlePhase(), accountID_, "put back the sync phase");
    int failures = 0;
    for (;;) {
        if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
        std::optional<SyncReport> report;
        std::exception_ptr error;
        try {
            report = co_await sync();
        } catch (...) {
            error = std::current_exception();
        }
        if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;

        Duration napLength{};
        if (report) {
            co_await droppingFailure(work_.loadFailedBodiesIfNeeded(*this), accountID_, "load the failed bodies");
            if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
            const int changes = report->threadsWritten + report->threadsDeleted + report->messagesWritten +
                                report->messagesDeleted + report->labelChanges;
            if ((backgroundIsOwed_ || changes >= 1 || work_.hasDueFailedBodies(*this)) && !backgroundTask_) {
                startBackgroundWork();
            }
            failures = 0;
            napLength = std::max(napInterval(), Duration::zero());
        } else {
            if (syncErrorCaseOf(error) == SyncError::Case::needsReauth) {
                // The guard has stopped the engine already; a loop started since is not this one.
                if (loopTask_ && loopRun_ == loop) loopTask_.reset();
                co_return;
            }
            const int attempt = failures + 1;
            napLength = std::max(napInterval(), loopBackoff(error, attempt).value_or(Duration::zero()));
            failures = attempt;
        }
        if (!co_await nap(napLength)) co_return;
    }
}

asio::awaitable<bool> SyncEngine::nap(Duration duration) {
    // Off the strand, so that cutting a nap short never waits for the engine.
    auto body = [sleep = configuration_.sleep, duration] { return napFor(sleep, duration); };
    const Task napping = Task::spawn(napExecutor_, std::move(body));
    napTask_ = napping;
    bool loopCancelled = false;
    try {
        co_await napping.join();
    } catch (...) {
        // A nap cannot fail; its join ends early only when the loop is cancelled.
        loopCancelled = true;
        napping.cancel();
    }
    if (napTask_ && *napTask_ == napping) napTask_.reset();
    co_return !loopCancelled;
}

void SyncEngine::startBackgroundWork() {
    backgroundIsOwed_ = true;
    const std::uint64_t run = ++backgroundRun_;
    auto body = [self = shared_from_this(), run] { return self->runBackgroundWork(run); };
    backgroundTask_ = Task::spawn(strand(), std::move(body));
}

asio::awaitable<BodyLoadReport> SyncEngine::guardedBodyRound(SyncPriority priority) {
    auto round = [this, priority] { return work_.loadBodies(*this, priority, kUnreadBodyLimit); };
    co_return co_await guardStep(std::move(round));
}

asio::awaitable<void> SyncEngine::runBackgroundWork(std::uint64_t run) {
    // An error ends the work where it stands and leaves it owed, so the next good pass starts it
    // again; the guard has recorded what went wrong.
    try {
        BackfillReport lastBackfill{};
        co_await guardedBodyRound(SyncPriority::sync);
        if (co_await needsBackfill()) {
            // Without any inbox thread there is nothing to read yet: one page of older mail first.
            lastBackfill = co_await work_.backfill(*this, 1, false);
            co_await guardedBodyRound(SyncPriority::sync);
        }
        lastBackfill = co_await work_.backfill(*this, 0, true);
        while (!cancellationArrived(co_await asio::this_coro::cancellation_state)) {
            const BodyLoadReport round = co_await guardedBodyRound(SyncPriority::background);
            if (round.messages + round.failed == 0) break;
        }
        if (lastBackfill.isFinished) backgroundIsOwed_ = false;
    } catch (...) {
        logDroppedSyncStep(accountID_, "finish the background work", std::current_exception());
    }
    if (backgroundTask_ && backgroundRun_ == run) backgroundTask_.reset();
}

asio::awaitable<Account> SyncEngine::loadAccount() {
    auto read = [id = accountID_](Connection& db) { return MailRecords::fetchByKey<Account>(db, {id}); };
    std::optional<Account> account = co_await store_.read(std::move(read));
    if (!account) throw SyncError::accountMissing();
    if (account->syncState == SyncState::needsReauth) throw SyncError::needsReauth();
    co_return std::move(*account);
}

asio::awaitable<void> SyncEngine::setSyncState(SyncState state) {
    auto write = [id = accountID_, state](Connection& db) {
        db.execute(kEngineSetSyncState, {{":state", std::string(rawValue(state))}, {":id", id}});
    };
    co_await store_.write(std::move(write));
}

asio::awaitable<void> SyncEngine::settleSyncState() {
    auto write = [id = accountID_](Connection& db) { db.execute(kEngineSettleSyncState, {{":id", id}}); };
    co_await store_.write(std::move(write));
}

asio::awaitable<bool> SyncEngine::needsBackfill() {
    auto read = [id = accountID_](Connection& db) {
        const std::optional<std::int64_t> open = db.fetchInt64(kBackfillOpen, {{":id", id}});
        return open.value_or(0) != 0 && !hasInboxThreads(db, id);
    };
    co_return co_await store_.read(std::move(read));
}

bool SyncEngine::hasInboxThreads(Connection& db, const std::string& accountID) {
    return db.fetchInt64(kHasInboxThreads, {{":id", accountID}}).value_or(0) != 0;
}

asio::awaitable<std::exception_ptr> SyncEngine::recordFailure(std::exception_ptr failure) {
    if (isCancellation(failure)) {
        co_await droppingFailure(settleSyncState(), accountID_, "settle the sync state");
        co_return cancellationError();
    }
    const GuardRecord record = guardRecordOf(failure);
    if (record == GuardRecord::nothing) co_return failure;

    // The state first, then the code, which is written even when the state could not be.
    switch (record) {
        case GuardRecord::settle:
            co_await droppingFailure(settleSyncState(), accountID_, "settle the sync state");
            break;
        case GuardRecord::reauthorise:
            co_await droppingFailure(setSyncState(SyncState::needsReauth), accountID_, "mark the account for sign-in");
            break;
        case GuardRecord::failure:
        case GuardRecord::nothing:
            co_await droppingFailure(setSyncState(SyncState::error), accountID_, "set the error state");
            break;
    }
    SyncStepFailure stopped = SyncStepFailure::of(failure);
    co_await droppingFailure(accountRow_.recordStepFailure(std::move(stopped.label), std::move(stopped.detail)),
                             accountID_, "record the step's failure");

    if (record == GuardRecord::settle) co_return std::make_exception_ptr(SyncError::offline());
    if (record == GuardRecord::reauthorise) {
        stopOnStrand();
        co_return std::make_exception_ptr(SyncError::needsReauth());
    }
    co_return failure;
}

SyncEngine::AnswerWindow::AnswerWindow(SyncEngine& engine) : engine_(engine) {
    if (!engine_.configuration_.now) return;
    askedAt_ = engine_.configuration_.now();
    const std::lock_guard lock(engine_.answerWindowsMutex_);
    entry_ = engine_.answerWindows_.insert(*askedAt_);
}

SyncEngine::AnswerWindow::~AnswerWindow() {
    if (!entry_) return;
    const std::lock_guard lock(engine_.answerWindowsMutex_);
    engine_.answerWindows_.erase(*entry_);
}

std::optional<Timestamp> SyncEngine::oldestAnswerWindow() const {
    const std::lock_guard lock(answerWindowsMutex_);
    if (answerWindows_.empty()) return std::nullopt;
    return *answerWindows_.begin();
}

asio::awaitable<SyncStats> SyncEngine::writeBatch(const Account& account, std::optional<Timestamp> askedSince,
                                                  std::function<void(SyncWriter&)> body) {
    auto onStrand = [this, &account, askedSince, &body]() -> asio::awaitable<SyncStats> {
        auto transaction = [&account, &body, traits = traits_, askedSince](Connection& db) {
            SyncWriter writer = SyncWriter::make(db, account.id, account.email, traits, askedSince);
            body(writer);
            writer.restackIfLearned();
            return writer.result();
        };
        const SyncWriteResult result = co_await store_.write(std::move(transaction));
        owedRecompute_.insert(result.protectedThreadIDs.begin(), result.protectedThreadIDs.end());
        deleteAttachmentFiles(result.deletedMessageIDs);
        co_return result.stats;
    };
    co_return co_await isolated(std::move(onStrand));
}

asio::awaitable<void> SyncEngine::loadFailureCountsIfNeeded() {
    if (hasLoadedFailureCounts_) co_return;
    auto read = [id = accountID_](Connection& db) { return SyncFailureCounts::read(db, id); };
    std::map<FailingPass, std::map<std::string, int>> stored = co_await store_.read(std::move(read));
    // Another step of this engine may have loaded and changed them meanwhile.
    if (hasLoadedFailureCounts_) co_return;
    hasLoadedFailureCounts_ = true;
    deltaFailures_ = std::move(stored[FailingPass::delta]);
    resyncFailures_ = std::move(stored[FailingPass::resync]);
    backfillPageFailures_ = BackfillPageFailures{};
    // One page at a time fails; "" stands for the first page, which has no token.
    for (const auto& [page, count] : stored[FailingPass::backfill]) {
        backfillPageFailures_ = BackfillPageFailures{
            .page = page.empty() ? std::nullopt : std::optional<std::string>(page), .count = count};
    }
}

std::map<std::string, int> SyncEngine::failureCounts(FailingPass pass) const {
    switch (pass) {
        case FailingPass::delta: return deltaFailures_;
        case FailingPass::resync: return resyncFailures_;
        case FailingPass::backfill:
            if (backfillPageFailures_.count <= 0) return {};
            return {{backfillPageFailures_.page.value_or(""), backfillPageFailures_.count}};
    }
    return {};
}

asio::awaitable<void> SyncEngine::saveFailureCounts(FailingPass pass) {
    auto write = [id = accountID_, pass, counts = failureCounts(pass)](Connection& db) {
        SyncFailureCounts::replace(db, id, pass, counts);
    };
    co_await store_.write(std::move(write));
}

asio::awaitable<std::set<std::string>> SyncEngine::owedRecompute() {
    auto onStrand = [this]() -> asio::awaitable<std::set<std::string>> { co_return owedRecompute_; };
    co_return co_await isolated(std::move(onStrand));
}

void SyncEngine::deleteAttachmentFiles(const std::vector<std::string>& messageIDs) {
    if (!configuration_.attachmentsDirectory) return;
    const std::filesystem::path folder = attachmentFolder(accountID_, *configuration_.attachmentsDirectory);
    for (const std::string& messageID : messageIDs) {
        std::error_code ignored;
        std::filesystem::remove_all(folder / safePathComponent(messageID), ignored);
    }
}

std::filesystem::path SyncEngine::attachmentFolder(const std::string& accountID,
                                                   const std::filesystem::path& directory) {
    return directory / safePathComponent(accountID);
}

std::optional<Duration> SyncEngine::loopBackoff(const std::exception_ptr& error, int attempt) {
    if (isOfflineFailure(error)) return std::nullopt;
    if (isHardRefusal(error)) return backoffDoubling(60s, attempt - 1, 900s);
    if (attempt < 3) return std::nullopt;
    return backoffDoubling(15s, attempt - 3, 300s);
}

}  // namespace velmo
