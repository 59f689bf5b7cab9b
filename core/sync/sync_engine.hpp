#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/this_coro.hpp>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/queries/remote_mail_searching.hpp"
#include "core/store/account.hpp"
#include "core/store/store.hpp"
#include "core/store/sync_state.hpp"
#include "core/sync/backfill_report.hpp"
#include "core/sync/body_load_report.hpp"
#include "core/sync/gmail_source.hpp"
#include "core/sync/mailbox_traits.hpp"
#include "core/sync/remote_label.hpp"
#include "core/sync/remote_thread_ref.hpp"
#include "core/sync/stored_threads.hpp"
#include "core/store/sync_failure_counts.hpp"
#include "core/sync/sync_account_row.hpp"
#include "core/sync/sync_configuration.hpp"
#include "core/sync/sync_priority.hpp"
#include "core/sync/sync_report.hpp"
#include "core/sync/sync_writer.hpp"
#include "core/sync/thread_refetch_backoff.hpp"
#include "platform/async/actor.hpp"
#include "platform/async/async_semaphore.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"

namespace velmo {

class Connection;
class GmailAPI;
struct Attachment;
struct ParsedAttachment;
class UnknownThreadChanges;
struct GmailQuotaPlan;
struct PhaseTimer;

// One account's sync: one pass at a time, shared by everyone who asks while it runs; a poll loop
// that naps between passes and longer after failures; and, after a pass that changed something,
// one background task that loads bodies and walks older mail. Every step that can fail runs in
// guardStep, which records the failure on the account row; every sync write is one transaction
// through withWriter. Public operations run on the engine's strand and may be called from any
// executor; the engine's tasks hold it alive while they run, so it is made only as a shared_ptr.
class SyncEngine : public Actor, public RemoteMailSearching, public std::enable_shared_from_this<SyncEngine> {
public:
    // The work the engine schedules but whose body lives with its own step: the first pass of an
    // account and the later change passes, a body-loading round, the walk of older mail and the
    // retry table of failed bodies. Each is called on the engine's strand with the engine, whose
    // helpers (withWriter, guardStep, the account row) it uses. All but loadOpenedThread must be set.
    struct Work {
        std::function<asio::awaitable<SyncReport>(SyncEngine&, const Account&)> initialPass{};
        std::function<asio::awaitable<SyncReport>(SyncEngine&, const Account&)> deltaPass{};
        std::function<asio::awaitable<BodyLoadReport>(SyncEngine&, SyncPriority, int unreadLimit)> loadBodies{};
        std::function<asio::awaitable<BackfillReport>(SyncEngine&, int pageLimit, bool untilDone)> backfill{};
        std::function<asio::awaitable<void>(SyncEngine&)> loadFailedBodiesIfNeeded{};
        std::function<bool(SyncEngine&)> hasDueFailedBodies{};
        // The bodies of a thread the user opened, loaded at once; without it an opened thread
        // waits for the background rounds.
        std::function<asio::awaitable<BodyLoadReport>(SyncEngine&, std::string threadID)> loadOpenedThread{};
    };

    // Points the passes and the walk of older mail at the engine's own: the initial inbox pass,
    // the delta pass and the backfill.
    static void installPasses(Work& work);

    // What the fetch of one page of changes brought: whole threads, single messages of stored
    // threads, and the label list when the page named labels the store does not know.
    struct Fetched {
        FetchedThreads threads{};
        std::vector<RemoteMessage> messages{};
        std::optional<std::vector<RemoteLabel>> labels{};

        bool operator==(const Fetched&) const = default;
    };

    // A body's value with the counts of the write it ran in.
    template <class T>
    struct Written {
        T value;
        SyncStats stats{};
    };

    // Builds the Gmail source from `api`, the plan of `quota` and `configuration`, and the
    // configuration's inbox head count; starts nothing. Naps run on `executor` itself, off the
    // engine's strand. Throws std::invalid_argument when a part of `work` is missing, and what the
    // plan throws for a quota it cannot serve.
    [[nodiscard]] static std::shared_ptr<SyncEngine> make(const asio::any_io_executor& executor, std::string accountID,
                                                          Store store, std::shared_ptr<GmailAPI> api,
                                                          const GmailQuotaPlan& quota,
                                                          SyncConfiguration configuration, Work work);
    // An engine with the whole of an account's work: the initial and change passes, the walk of
    // older mail and a body loader, which also serves loadBodiesForOpenedThread.
    [[nodiscard]] static std::shared_ptr<SyncEngine> makeStandard(const asio::any_io_executor& executor,
                                                                  std::string accountID, Store store,
                                                                  std::shared_ptr<GmailAPI> api,
                                                                  const GmailQuotaPlan& quota,
                                                                  SyncConfiguration configuration);
    ~SyncEngine();
    SyncEngine(const SyncEngine&) = delete;
    SyncEngine& operator=(const SyncEngine&) = delete;

    // The report of a pass that began after this call: one now, or, while a pass runs (it may
    // have read Gmail before a change the caller has just made there), the one that follows it,
    // shared by everyone who asked meanwhile. Cancelling the caller that started a pass cancels
    // it for everyone; a caller that joined waits for the result whatever happens to the caller.
    // Throws the cancellation error at once on a closed engine.
    [[nodiscard]] asio::awaitable<SyncReport> sync();
    // Remembers the thread as opened and loads the bodies of the opened threads now, without
    // waiting for the first inbox pass. An engine made without `loadOpenedThread` loads nothing.
    [[nodiscard]] asio::awaitable<BodyLoadReport> loadBodiesForOpenedThread(std::string threadID);

    // Starts the poll loop unless it runs (then the interval is ignored too). A given interval
    // overrides the configuration's.
    [[nodiscard]] asio::awaitable<void> start(std::optional<Duration> pollInterval = std::nullopt);
    // A new interval cuts the current nap short: the loop passes at once, then naps with it. The
    // interval already set changes nothing.
    [[nodiscard]] asio::awaitable<void> setPollInterval(Duration interval);
    // Cancels the loop, the background work and a pass under way (whoever asked for it), and
    // returns once they have ended: nothing of the engine runs on after it, so its owner may let it
    // go, and at the program's end nothing reads the statics that go then. Safe to repeat; the
    // engine may be started again.
    [[nodiscard]] asio::awaitable<void> stop();
    // Stops for good, for an account that is going away: what stop() ends, and the loads of
    // opened threads, searches, space labels and attachment downloads under way, have ended when
    // it returns; from then on start() does nothing, and sync, the loads of opened threads,
    // search, spaceLabelID and downloadAttachment throw the cancellation error, so nothing of the
    // engine reaches Gmail or the store again.
    [[nodiscard]] asio::awaitable<void> close();
    [[nodiscard]] asio::awaitable<bool> isRunning();
    // The nap between passes in force: the interval given to start or setPollInterval, else the
    // configuration's.
    [[nodiscard]] asio::awaitable<Duration> pollInterval();

    // The account row. Throws SyncError accountMissing without one, needsReauth while it waits
    // for a new sign-in, and the store's errors.
    [[nodiscard]] asio::awaitable<Account> loadAccount();
    // Each one write transaction: the state (unless it is already that), and a running pass's
    // state back to idle, leaving needsReauth and error alone.
    [[nodiscard]] asio::awaitable<void> setSyncState(SyncState state);
    [[nodiscard]] asio::awaitable<void> settleSyncState();
    // Whether older mail should be walked before bodies are loaded: the walk has not ended and the
    // account has no inbox thread yet. A missing account row gives false.
    [[nodiscard]] asio::awaitable<bool> needsBackfill();

    // Runs `step` (a callable returning asio::awaitable<R>) and passes its result or error on.
    // A failure is first recorded on the account row: its state and the short code in
    // `sync_error`, whose own failures are dropped. A needed sign-in also stops the engine; a
    // cancellation comes back as a fresh cancellation error.
    template <class Step>
    auto guardStep(Step step) -> std::invoke_result_t<Step&> {
        auto guarded = [this, step = std::move(step)]() mutable -> std::invoke_result_t<Step&> {
            std::exception_ptr failure;
            try {
                co_return co_await step();
            } catch (...) {
                failure = std::current_exception();
            }
            // A cancelled coroutine could await nothing more; the recording ends this one anyway.
            co_await asio::this_coro::reset_cancellation_state();
            std::rethrow_exception(co_await recordFailure(failure));
        };
        return isolated(std::move(guarded));
    }

    // Runs `body(SyncWriter&)` in one write transaction with a writer of `account`. After the
    // commit the engine owes the threads the write held back a fresh decision and removes the
    // attachment files of the deleted messages; when the body or the writer throws, nothing is
    // stored and nothing of that happens. Gives the body's value with the write's counts, or the
    // counts alone for a body without value. The body runs on the store's writer, off the strand.
    // `askedSince` is when the answers the body writes were asked of Gmail: an action carried from
    // then on is newer than they are, and they never undo it.
    template <class Body, class R = std::invoke_result_t<Body&, SyncWriter&>>
    auto withWriter(const Account& account, std::optional<Timestamp> askedSince, Body body)
        -> asio::awaitable<std::conditional_t<std::is_void_v<R>, SyncStats, Written<R>>> {
        if constexpr (std::is_void_v<R>) {
            co_return co_await writeBatch(account, askedSince, [&body](SyncWriter& writer) { body(writer); });
        } else {
            std::optional<R> value;
            const SyncStats stats = co_await writeBatch(
                account, askedSince, [&body, &value](SyncWriter& writer) { value.emplace(body(writer)); });
            co_return Written<R>{std::move(*value), stats};
        }
    }
    // The same for a body that does not say when its answers were asked: taken to be as old as
    // the oldest answer any step of the engine still waits for or writes.
    template <class Body>
    auto withWriter(const Account& account, Body body) {
        return withWriter(account, oldestAnswerWindow(), std::move(body));
    }

    // The one way listed threads become stored ones: only new or changed threads (by the stored
    // history id) are fetched, slice by slice (`sliceSize`, else the plan's, at least 1), each
    // slice written in one transaction. A copy that may miss a change the delta pass saw meanwhile
    // is deferred to the end of the queue, and written without history id on its third
    // appearance; a throttled thread is fetched at most three times; a thread the provider no
    // longer has is deleted. A failed fetch or write, or a cancellation between slices, ends the
    // step with that error; the slices already written stay.
    [[nodiscard]] asio::awaitable<StoredThreads> storeThreads(std::vector<RemoteThreadRef> refs, Account account,
                                                              SyncPriority priority,
                                                              std::optional<std::int64_t> sliceSize = std::nullopt);

    // The first pass of an account: its labels, the pinned history id, the inbox head, the
    // "Snoozed" label and the send-as addresses; stamps `inbox_synced_at` when the head is stored.
    // Throws SyncError accountMismatch, before writing anything, when the profile is another
    // mailbox's.
    [[nodiscard]] asio::awaitable<SyncReport> initialPass(Account account);
    // Brings the account up to date from its stored history id, page by page, each page written
    // in one transaction; then the label list once per engine and the send-as addresses. Without
    // a history id, or when Gmail no longer keeps it, the resync pass runs and its report stands
    // for the pass. Threads of a page that failed to be fetched stop the pass before the page is
    // written, unless each has failed in that many passes in a row: those are skipped.
    [[nodiscard]] asio::awaitable<SyncReport> deltaPass(Account account);
    // Fetches what one page's plan needs, all at once. Throws SyncError provider when a fetch met
    // a provider problem, incomplete when threads or messages failed; a failed label fetch only
    // leaves the labels out.
    [[nodiscard]] asio::awaitable<Fetched> fetchPlanned(ChangeSet::Plan plan, bool needsLabels);

    // Rebuilds the sync position when the history id cannot be used: a fresh history id from the
    // profile, the threads of the inbox labels and of the recent window listed again, changed and
    // unconfirmed local inbox threads stored, the label list written, and the walk of older mail
    // started over. Threads that failed to be fetched stop the pass before the history id is
    // stored, unless each of them has failed that many passes in a row: those are passed over.
    // Throws SyncError accountMismatch when the profile is another mailbox's.
    [[nodiscard]] asio::awaitable<SyncReport> resync(Account account);

    // Walks the whole mailbox from the newest thread to the oldest, storing what is new or
    // changed: at most `pageLimit` pages, or to the end with `untilDone`. The position is kept on
    // the account row after every page; a refused page token starts the walk over; a page whose
    // threads keep failing (not only for rate limits) is passed over on its third failing run.
    // A call while another runs returns a report of zeros at once. Runs inside the step guard.
    [[nodiscard]] asio::awaitable<BackfillReport> backfill(int pageLimit, bool untilDone);

    // Creates the user label "Snoozed" unless the configuration makes no labels or `labels` has
    // one; none when nothing was made, a failed creation included.
    [[nodiscard]] asio::awaitable<std::optional<RemoteLabel>> ensureSnoozedLabel(std::vector<RemoteLabel> labels);
    // The provider's thread count of the inbox; none when it gives none or the call fails.
    [[nodiscard]] asio::awaitable<std::optional<std::int64_t>> inboxTotal();
    // Whether a pass of this engine has stored the whole label list.
    [[nodiscard]] asio::awaitable<bool> hasRefreshedLabels();

    // Once in the engine's life: the account's stored send-as addresses become Gmail's list,
    // unless that list is empty. Every failure is dropped and not tried again by this engine.
    [[nodiscard]] asio::awaitable<void> refreshSendAs(Account account);
    // The id of the Gmail label of a space ("Spaces/" and its name), created in Gmail and stored
    // when the account has none. Calls for one space id run one after another, so that two
    // callers never both create it. Throws SyncError spaceMissing for an unknown space, what
    // loadAccount throws, and the Gmail and store errors; records nothing on the account row.
    [[nodiscard]] asio::awaitable<std::string> spaceLabelID(std::string spaceID);

    // Gmail's search for this account: the matching threads' ids in Gmail's order, after the
    // threads the store did not hold are fetched and stored (stored ones are not refreshed; one
    // that could not be fetched is still returned). An empty query or a limit of 0 or less gives
    // none without a read or a call. Throws SyncError notReady before the first inbox pass has
    // ended, what loadAccount throws, and the Gmail and store errors; records nothing on the
    // account row.
    [[nodiscard]] asio::awaitable<std::vector<std::string>> search(SearchQuery query, std::int64_t limit) override;

    // The file of an attachment row of this account: the recorded file while it exists, else the
    // bytes fetched from Gmail (by a refetch of the message when the id is stale or made up),
    // written under the attachments directory, marked as a mail attachment and recorded on the
    // row. Requests for one attachment while it transfers share the transfer; only the request
    // that started it hears `progress` (fractions, then 1.0 once the file is ready). Throws
    // AttachmentDownloadError, the cancellation error, or the store's errors.
    [[nodiscard]] asio::awaitable<std::filesystem::path> downloadAttachment(std::string messageID,
                                                                          std::string attachmentID,
                                                                          std::function<void(double)> progress);

    // Threads whose synced changes a pending local action held back, still to be decided again.
    [[nodiscard]] asio::awaitable<std::set<std::string>> owedRecompute();

    // On the strand: removes each message's attachment folder with what is in it; missing or
    // stubborn folders are passed over, and without an attachments directory nothing happens.
    void deleteAttachmentFiles(const std::vector<std::string>& messageIDs);

    // The extra wait of the loop after `attempt` failures in a row that ended with `error`: none
    // when offline; 60 s doubling up to 900 s for a hard refusal of the provider; for everything
    // else, rate limits included, none for the first two, then 15 s doubling up to 300 s.
    [[nodiscard]] static std::optional<Duration> loopBackoff(const std::exception_ptr& error, int attempt);
    // The folder of an account's attachment files under `directory`.
    [[nodiscard]] static std::filesystem::path attachmentFolder(const std::string& accountID,
                                                                const std::filesystem::path& directory);
    // Whether the account has a thread in the inbox; inside the caller's read.
    [[nodiscard]] static bool hasInboxThreads(Connection& db, const std::string& accountID);

    [[nodiscard]] const std::string& accountID() const noexcept override { return accountID_; }
    [[nodiscard]] const Store& store() const noexcept { return store_; }
    [[nodiscard]] const GmailSource& source() const noexcept { return source_; }
    [[nodiscard]] const MailboxTraits& traits() const noexcept { return traits_; }
    [[nodiscard]] const SyncConfiguration& configuration() const noexcept { return configuration_; }
    // Shared with the write transactions, which read it off the strand under its own lock.
    [[nodiscard]] const std::shared_ptr<UnknownThreadChanges>& unknownChanges() const noexcept {
        return unknownChanges_;
    }
    // The sync columns of the account row: phase, the stopped step's code, the thread total.
    [[nodiscard]] SyncAccountRow& accountRow() noexcept { return accountRow_; }

private:
    struct Pass;

    // Opened just before a step asks Gmail for answers, and open while they may still be written:
    // the step writes them as asked at its start, and a write that does not say when its answers
    // were asked counts from the oldest open window.
    class AnswerWindow {
    public:
        explicit AnswerWindow(SyncEngine& engine);
        ~AnswerWindow();
        AnswerWindow(const AnswerWindow&) = delete;
        AnswerWindow& operator=(const AnswerWindow&) = delete;

        // None without a clock.
        [[nodiscard]] std::optional<Timestamp> askedAt() const noexcept { return askedAt_; }

    private:
        SyncEngine& engine_;
        std::optional<Timestamp> askedAt_;
        std::optional<std::multiset<Timestamp>::iterator> entry_;
    };
    [[nodiscard]] std::optional<Timestamp> oldestAnswerWindow() const;

    SyncEngine(const asio::any_io_executor& executor, std::string accountID, Store store,
               std::shared_ptr<GmailAPI> api, const GmailQuotaPlan& quota, SyncConfiguration configuration,
               Work work);

    asio::awaitable<SyncReport> syncOnStrand();
    asio::awaitable<void> runPass(std::shared_ptr<Pass> pass);
    asio::awaitable<SyncReport> performSync();
    asio::awaitable<SyncReport> passBody();
    asio::awaitable<void> runLoop(std::uint64_t loop);
    // False when the loop was cancelled during the nap.
    asio::awaitable<bool> nap(Duration duration);
    void startBackgroundWork();
    asio::awaitable<void> runBackgroundWork(std::uint64_t run);
    asio::awaitable<BodyLoadReport> guardedBodyRound(SyncPriority priority);
    void stopOnStrand();
    // On the strand: starts the pass `pass` stands for, as the one running.
    void startPass(const std::shared_ptr<Pass>& pass);
    // On the strand: runs `body` as a task that close() cancels and waits for; the caller's
    // cancellation cancels it too, and the caller returns once it has ended. Throws the
    // cancellation error at once on a closed engine.
    asio::awaitable<void> runHeld(Task::Body body);
    [[nodiscard]] Duration napInterval() const;

    // One shared transfer: its task and, once it ends, the file or the error.
    struct AttachmentDownloadTask {
        std::optional<Task> task{};
        std::optional<std::filesystem::path> file{};
        std::exception_ptr error{};
    };
    asio::awaitable<std::filesystem::path> downloadAttachmentOnStrand(std::string messageID, std::string attachmentID,
                                                                      std::function<void(double)> progress);
    asio::awaitable<void> runAttachmentDownload(std::shared_ptr<AttachmentDownloadTask> download, std::string key,
                                                std::string messageID, std::string attachmentID,
                                                std::function<void(double)> progress);
    asio::awaitable<std::filesystem::path> performAttachmentDownload(const std::string& messageID,
                                                                     const std::string& attachmentID,
                                                                     const std::function<void(double)>& progress);
    asio::awaitable<std::string> fetchAttachmentData(const Attachment& row, const std::string& threadID,
                                                     const std::function<void(double)>& progress);
    asio::awaitable<std::string> fetchAttachmentBytes(const Attachment& row, const std::string& attachmentID,
                                                      const std::function<void(double)>& progress);
    // The row's part in the message fetched again in full; none when nothing matches.
    asio::awaitable<std::optional<ParsedAttachment>> refetchAttachment(const Attachment& row,
                                                                       const std::string& threadID);

    asio::awaitable<std::exception_ptr> recordFailure(std::exception_ptr failure);
    asio::awaitable<SyncReport> initialPassOnStrand(Account account);
    asio::awaitable<SyncReport> resyncOnStrand(Account account);
    // The threads of the resync's listings, then the local inbox threads the listings left
    // unconfirmed; the scopes are those of the inbox labels, then the recent window.
    asio::awaitable<std::vector<RemoteThreadRef>> resyncReferences(PhaseTimer& timer);
    // Throws what the failed threads of a resync call for, unless each has failed often enough:
    // then gives those, which are passed over.
    asio::awaitable<std::vector<std::string>> settleResyncFailures(const StoredThreads& stored);
    asio::awaitable<BackfillReport> backfillOnStrand(int pageLimit, bool untilDone);
    struct PlannedFetch;
    asio::awaitable<SyncReport> deltaPassOnStrand(Account account);
    asio::awaitable<PlannedFetch> fetchPlannedParts(const ChangeSet::Plan& plan, bool needsLabels);
    // One page with changes; the counts of its write and of the threads it fetched again.
    // `askedSince`: when the page was asked for, which its fetches followed.
    asio::awaitable<SyncStats> applyChanges(const ChangeSet& changes, const Account& account,
                                            const std::optional<std::string>& marker,
                                            std::optional<Timestamp> askedSince, PhaseTimer& timer);
    // One page written with what it fetched (or nothing): its counts and the owed threads settled;
    // with `clearsFailureCounts` the delta pass's stored failure counts are dropped in that write.
    asio::awaitable<SyncStats> writeChangePage(const Account& account, std::optional<Timestamp> askedSince,
                                               const Fetched& fetched,
                                               const ChangeSet::Plan* plan, const ChangeSet& changes,
                                               const std::optional<std::string>& marker,
                                               const std::map<std::string, std::string>& skipped,
                                               bool clearsFailureCounts = false);
    // The threads of a page whose fetch kept failing, to be skipped; stores the counts and throws
    // what the failure calls for while any of them has failed in fewer passes in a row.
    asio::awaitable<std::map<std::string, std::string>> settleDeltaFailures(const PlannedFetch& planned,
                                                                            const ChangeSet& changes);
    // The stored threads whose history id was cleared, fetched whole, since no later change may
    // ever name them; the counts of the writes, none when no such thread was due. A thread that
    // fails stays without history id and waits out its back-off before a later pass asks again.
    asio::awaitable<std::optional<SyncStats>> refetchThreadsWithoutHistory(const Account& account);
    // Once per engine: the failure counts of the passes, read from the store.
    asio::awaitable<void> loadFailureCountsIfNeeded();
    // The pass's counts as the engine holds them, and the same stored in their own write.
    [[nodiscard]] std::map<std::string, int> failureCounts(FailingPass pass) const;
    asio::awaitable<void> saveFailureCounts(FailingPass pass);
    asio::awaitable<void> walkOlderMail(BackfillReport& report, int pageLimit, bool untilDone);
    asio::awaitable<void> writeBackfillPosition(std::optional<std::string> cursor, std::optional<Timestamp> doneAt,
                                                bool finished);
    asio::awaitable<std::string> spaceLabelIDOnStrand(std::string spaceID);
    asio::awaitable<SyncStats> writeBatch(const Account& account, std::optional<Timestamp> askedSince,
                                          std::function<void(SyncWriter&)> body);

    const std::string accountID_;
    Store store_;
    const GmailSource source_;
    const MailboxTraits traits_;
    const SyncConfiguration configuration_;
    const Work work_;
    const asio::any_io_executor napExecutor_;
    const std::shared_ptr<UnknownThreadChanges> unknownChanges_;
    SyncAccountRow accountRow_;

    std::shared_ptr<Pass> running_{};
    // The pass owed to the callers who asked while `running_` ran; not started yet.
    std::shared_ptr<Pass> following_{};
    // The tasks of runHeld, by their run number, while they run.
    std::map<std::uint64_t, Task> held_{};
    std::uint64_t heldRun_ = 0;
    bool isClosed_ = false;
    // Running downloads by AttachmentDownload::key; an entry lives until its transfer ends.
    std::map<std::string, std::shared_ptr<AttachmentDownloadTask>> attachmentDownloads_{};
    std::set<std::string> owedRecompute_{};
    // The start times of the open answer windows; steps on and off the strand open them. Only a
    // write that does not say when its answers were asked reads them.
    mutable std::mutex answerWindowsMutex_;
    std::multiset<Timestamp> answerWindows_{};
    std::optional<Task> loopTask_{};
    std::optional<Task> napTask_{};
    std::optional<Duration> pollInterval_{};
    std::optional<Task> backgroundTask_{};
    bool backgroundIsOwed_ = true;
    bool hasRefreshedLabels_ = false;
    bool hasRefreshedSenders_ = false;
    bool isBackfilling_ = false;
    bool hasLoadedOwedRecompute_ = false;
    // The failure counts below are also in the store (SyncFailureCounts), read once per engine,
    // so that a restart goes on counting.
    bool hasLoadedFailureCounts_ = false;
    // Threads whose fetch failed in the last delta page that could not be written, with the number
    // of passes in a row they failed in.
    std::map<std::string, int> deltaFailures_{};
    // The page whose threads failed in the last backfill run that ended in failures (none for the
    // first page), and how many runs in a row failed on it.
    struct BackfillPageFailures {
        std::optional<std::string> page{};
        int count = 0;
    };
    BackfillPageFailures backfillPageFailures_{};
    // Threads that failed in the last resync, with the number of resyncs in a row they failed in.
    std::map<std::string, int> resyncFailures_{};
    // The waits of stored threads without history id whose whole fetch failed.
    ThreadRefetchBackoff refetchBackoff_{};
    // Lets one call for a space id run at a time, so that two callers for a new space never both
    // find no label and both create one in Gmail. One per space id while calls for it run; the
    // last caller out removes it.
    struct SpaceLabelGate {
        AsyncSemaphore turn{1};
        int callers = 0;
    };
    std::map<std::string, std::shared_ptr<SpaceLabelGate>> spaceLabelGates_{};
    // Which loop and which background run the task fields hold, so that a run that ends clears
    // only its own field.
    std::uint64_t loopRun_ = 0;
    std::uint64_t backgroundRun_ = 0;
};

}  // namespace velmo
