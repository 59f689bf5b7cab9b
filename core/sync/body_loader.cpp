/*
 * Fetches message bodies from Gmail, stores them, and marks what did not come so that a later
 * round can try again. The engine reaches it through callbacks that share one loader. A sweep
 * handles opened threads, upcoming threads, unread ones, the newest ones and due retries, in that
 * order, and each batch takes the same path: find the wanted messages, claim them, fetch, write,
 * record the outcome. Claims and waiting lists live in memory, while the body_state column holds
 * the progress that outlasts the process.
 */
#include "core/sync/body_loader.hpp"

#include <asio/this_coro.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "core/gmail/sync_problem.hpp"
#include "core/store/account.hpp"
#include "core/store/body_state.hpp"
#include "core/sync/inline_images.hpp"
#include "core/sync/stored_body.hpp"
#include "core/sync/sync_error.hpp"
#include "core/sync/sync_step_failure.hpp"
#include "core/sync/sync_writer.hpp"
#include "platform/async/run_on.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// The queries for wanted messages ask for 'none' and 'failed', so a row left in 'loading' would
// not be picked up again without this.
constexpr std::string_view kBodyLoaderResetLoading =
    "UPDATE message SET body_state = 'none' WHERE account_id = :account AND body_state = 'loading'";

// Leaves out 'failed' messages: the ordinary batches of a sweep do not retry them, which is left
// to the table of failed bodies and its waiting times.
constexpr std::string_view kBodyLoaderWantedNew =
    "SELECT id FROM message\nWHERE account_id = :account AND thread_id = :thread AND body_state IN ('none')\n"
    "ORDER BY date DESC";

// Takes failed messages as well, for threads the user opened and for retries that are due.
constexpr std::string_view kBodyLoaderWantedAgain =
    "SELECT id FROM message\nWHERE account_id = :account AND thread_id = :thread AND body_state IN ('none', 'failed')\n"
    "ORDER BY date DESC";

// Finds unread inbox threads with mail since :since that still have a message without a body. A
// thread whose missing bodies are all 'failed' does not appear here.
constexpr std::string_view kBodyLoaderUnreadThreads =
    "SELECT thread.id FROM thread\nWHERE thread.account_id = :account AND thread.in_inbox = 1"
    " AND thread.is_unread = 1\n  AND thread.last_date >= :since\n  AND EXISTS (\n"
    "    SELECT 1 FROM message\n"
    "    WHERE message.account_id = thread.account_id AND message.thread_id = thread.id\n"
    "      AND message.body_state = 'none')\nORDER BY thread.last_date DESC\nLIMIT :limit";

// The newest threads of the inbox, or of the whole account while it has no inbox thread.
constexpr std::string_view kBodyLoaderNewestInboxThreads =
    "SELECT newest.id FROM (\n  SELECT thread.id, thread.last_date FROM thread\n"
    "  WHERE thread.account_id = :account AND thread.in_inbox = 1\n  ORDER BY last_date DESC\n  LIMIT :limit\n"
    ") AS newest\nWHERE EXISTS (\n  SELECT 1 FROM message\n"
    "  WHERE message.account_id = :account AND message.thread_id = newest.id\n"
    "    AND message.body_state = 'none')\nORDER BY newest.last_date DESC";

// The limit applies before the test for missing bodies. With a limit of 20 and 18 of those threads
// complete, two come back, not the next 20, so repeated sweeps do not creep into ever older mail.
constexpr std::string_view kBodyLoaderNewestThreads =
    "SELECT newest.id FROM (\n  SELECT thread.id, thread.last_date FROM thread\n"
    "  WHERE thread.account_id = :account \n  ORDER BY last_date DESC\n  LIMIT :limit\n"
    ") AS newest\nWHERE EXISTS (\n  SELECT 1 FROM message\n"
    "  WHERE message.account_id = :account AND message.thread_id = newest.id\n"
    "    AND message.body_state = 'none')\nORDER BY newest.last_date DESC";

struct BodyLoaderSweepLists {
    std::vector<std::string> unread;
    std::vector<std::string> newest;
};

std::vector<std::string> bodyLoaderThreadIDs(Connection& db, std::string_view sql, const SqlArguments& arguments) {
    return db.fetchAll(sql, arguments, [](const Row& row) { return row.text(0); });
}

// Content Gmail sent only by attachment id: the text and HTML of large bodies. Fetched like
// inline images and put in place, so that such a message is not stored without its body.
asio::awaitable<void> completeBodiesSentByReference(const InlineImages& images, std::vector<RemoteMessage>& messages,
                                                    SyncPriority priority) {
    // One flat list in message order, then part order. The answers are handed back by position
    // alone, so the loop below must visit the same messages in the same order and skip the same
    // ones.
    std::vector<InlineImages::PartReference> parts;
    for (const RemoteMessage& message : messages) {
        if (!message.body) continue;
        for (const PendingBodyPart& part : message.body->pendingParts) parts.push_back({message.id, part.remoteID});
    }
    if (parts.empty()) co_return;
    const std::vector<std::optional<std::string>> contents = co_await images.fetchParts(std::move(parts), priority);
    std::size_t next = 0;
    for (RemoteMessage& message : messages) {
        if (!message.body || message.body->pendingParts.empty()) continue;
        // Taken before the parts are completed, since that may shorten the list it counts. With
        // two pending parts in one message and one in the next, the first gets answers 0 and 1 and
        // the second gets answer 2.
        const std::size_t count = message.body->pendingParts.size();
        const auto first = contents.begin() + static_cast<std::ptrdiff_t>(next);
        message.body->completePendingParts(std::vector<std::optional<std::string>>(first, first + static_cast<std::ptrdiff_t>(count)));
        next += count;
    }
}

}  // namespace

// `now` is copied for now_ and then moved into failedBodies_. This depends on now_ being declared
// first in the class, because members are initialised in declaration order.
BodyLoader::BodyLoader(std::function<Timestamp()> now) : now_(now), failedBodies_(std::move(now)) {}

// Each callback holds the shared pointer, so the loader lives as long as the engine's work does.
// The engine arrives as an argument with each call and is not kept, so the two do not own each
// other.
void BodyLoader::install(const std::shared_ptr<BodyLoader>& loader, SyncEngine::Work& work) {
    work.loadBodies = [loader](SyncEngine& engine, SyncPriority priority, int unreadLimit) {
        return loader->loadBodies(engine, priority, unreadLimit);
    };
    work.loadFailedBodiesIfNeeded = [loader](SyncEngine& engine) {
        return loader->failedBodies_.loadFailedBodiesIfNeeded(engine.store(), engine.accountID());
    };
    work.hasDueFailedBodies = [loader](SyncEngine&) { return loader->failedBodies_.hasDueFailedBodies(); };
    work.loadOpenedThread = [loader](SyncEngine& engine, std::string threadID) {
        return loader->loadBodiesForOpenedThread(engine, std::move(threadID));
    };
}

std::shared_ptr<SyncEngine> SyncEngine::makeStandard(const asio::any_io_executor& executor, std::string accountID,
                                                     Store store, std::shared_ptr<GmailAPI> api,
                                                     const GmailQuotaPlan& quota, SyncConfiguration configuration) {
    Work work;
    installPasses(work);
    // Makes one loader per engine, so claims and waiting lists are not shared between accounts. It
    // has to come before the next statement, which moves `configuration` away.
    BodyLoader::install(std::make_shared<BodyLoader>(configuration.now), work);
    return make(executor, std::move(accountID), std::move(store), std::move(api), quota, std::move(configuration),
                std::move(work));
}

// Queues the thread before anything that can fail. If reading the account or the load throws, the
// id stays in the list and the next sweep takes it up. A thread opened twice is queued once.
asio::awaitable<BodyLoadReport> BodyLoader::loadBodiesForOpenedThread(SyncEngine& engine, std::string threadID) {
    auto step = [this, &engine, threadID = std::move(threadID)]() {
        if (std::find(openedWaiting_.begin(), openedWaiting_.end(), threadID) == openedWaiting_.end()) {
            openedWaiting_.push_back(threadID);
        }
        return loadOpenedAfterAccount(engine);
    };
    co_return co_await engine.guardStep(std::move(step));
}

asio::awaitable<BodyLoadReport> BodyLoader::loadOpenedAfterAccount(SyncEngine& engine) {
    const Account account = co_await engine.loadAccount();
    co_return co_await loadWaitingOpened(engine, account);
}

asio::awaitable<BodyLoadReport> BodyLoader::loadWaitingOpened(SyncEngine& engine, const Account& account) {
    if (openedWaiting_.empty()) co_return BodyLoadReport{};
    // The list can grow while the load is awaited, so the load works on a copy.
    const std::vector<std::string> copy = openedWaiting_;
    const BodyLoadReport report = co_await loadBodies(engine, copy, account, true, SyncPriority::userInitiated);
    // Removes just the ids that were in the copy: a thread opened during the load stays queued.
    // When the load throws, this is not reached and the ids wait for another try.
    std::erase_if(openedWaiting_, [&copy](const std::string& id) {
        return std::find(copy.begin(), copy.end(), id) != copy.end();
    });
    co_return report;
}

// Replaces the earlier list rather than adding to it. The assignment runs on the engine's strand,
// in turn with the other work there.
asio::awaitable<void> BodyLoader::setUpcomingThreads(SyncEngine& engine, std::vector<std::string> threadIDs) {
    auto onStrand = [this, threadIDs = std::move(threadIDs)]() mutable -> asio::awaitable<void> {
        upcomingThreads_ = std::move(threadIDs);
        co_return;
    };
    co_await runOn(engine.strand(), std::move(onStrand));
}

// Runs one sweep, most urgent threads first. A thread may be in several lists; each batch reads
// the body states anew, so messages an earlier batch stored or marked failed are not wanted a
// second time by the unread and newest batches.
asio::awaitable<BodyLoadReport> BodyLoader::loadBodies(SyncEngine& engine, SyncPriority priority, int unreadLimit) {
    const Account account = co_await engine.loadAccount();
    if (!account.inboxSyncedAt) throw SyncError::notReady();

    BodyLoadReport report = co_await loadWaitingOpened(engine, account);

    // Taken before the await, so a list set during the load waits for the next sweep. The clear()
    // is needed because a moved-from vector has no promised content.
    std::vector<std::string> upcoming = std::move(upcomingThreads_);
    upcomingThreads_.clear();
    report = report + co_await loadBodies(engine, std::move(upcoming), account, false, priority);

    const SyncConfiguration& configuration = engine.configuration();
    const auto window = std::chrono::duration_cast<std::chrono::seconds>(configuration.unreadBodyWindow);
    // The window is cut to whole seconds and turned into milliseconds: one day is 86400 seconds,
    // so `since` lies 86400000 below now.
    const Timestamp since{configuration.now().milliseconds - window.count() * 1000};
    auto read = [id = account.id, since, unreadLimit, newestCount = configuration.newestBodyCount](Connection& db) {
        BodyLoaderSweepLists lists;
        lists.unread = bodyLoaderThreadIDs(db, kBodyLoaderUnreadThreads,
                                           {{":account", id}, {":since", since.milliseconds}, {":limit", unreadLimit}});
        const std::string_view newest =
            SyncEngine::hasInboxThreads(db, id) ? kBodyLoaderNewestInboxThreads : kBodyLoaderNewestThreads;
        lists.newest = bodyLoaderThreadIDs(db, newest, {{":account", id}, {":limit", newestCount}});
        return lists;
    };
    Store store = engine.store();
    BodyLoaderSweepLists lists = co_await store.read(std::move(read));
    report = report + co_await loadBodies(engine, std::move(lists.unread), account, false, priority);
    report = report + co_await loadBodies(engine, std::move(lists.newest), account, false, priority);

    // The stored failures must be in memory before the table is asked which of them are due.
    co_await failedBodies_.loadFailedBodiesIfNeeded(engine.store(), account.id);
    std::vector<std::string> due = failedBodies_.dueFailedThreads();
    if (!due.empty()) {
        // Raised before the load starts, so that an interrupted retry still counts.
        failedBodies_.raiseRetries(due);
        // Passing true for includeFailed finds messages marked 'failed' and also goes past the
        // check for threads waiting out a rate limit.
        report = report + co_await loadBodies(engine, std::move(due), account, true, priority);
    }

    // A sweep that found nothing to load leaves no line in the log.
    if (report.threads > 0) report.log(engine.accountID(), priority);
    co_return report;
}

// Loads one batch. It drops what is already loaded or in flight, claims the rest in
// bodiesInFlight_, and releases the claims when the load ends, whether it succeeded or threw. With
// nothing wanted it returns zeros without asking Gmail.
asio::awaitable<BodyLoadReport> BodyLoader::loadBodies(SyncEngine& engine, std::vector<std::string> threadIDs,
                                                       const Account& account, bool includeFailed,
                                                       SyncPriority priority) {
    if (threadIDs.empty()) co_return BodyLoadReport{};
    const auto start = std::chrono::steady_clock::now();

    // The flag is set before the write is awaited. A second batch starting meanwhile must not
    // repeat the reset, which would also clear the marks of a load in progress.
    if (!hasResetLoadingBodies_) {
        // Rows a load of an earlier run left 'loading' are wanted again; once per engine.
        hasResetLoadingBodies_ = true;
        auto reset = [id = account.id](Connection& db) { db.execute(kBodyLoaderResetLoading, {{":account", id}}); };
        Store store = engine.store();
        co_await store.write(std::move(reset));
    }

    const bool userInitiated = priority == SyncPriority::userInitiated;
    std::set<std::string> excluded;
    std::vector<std::string> candidates;
    // For the user nothing is held back: neither a rate limit's waiting time nor a background load
    // of the same messages keeps an opened thread from being fetched.
    if (userInitiated) {
        candidates = std::move(threadIDs);
    } else {
        // A copy, because the set can change while the read below is awaited.
        excluded = bodiesInFlight_;
        for (std::string& threadID : threadIDs) {
            if (includeFailed || !failedBodies_.isWaitingOutRateLimit(threadID)) candidates.push_back(std::move(threadID));
        }
    }

    auto read = [&candidates, &excluded, id = account.id, includeFailed](Connection& db) {
        std::vector<Wanted> wanted;
        for (const std::string& threadID : candidates) {
            std::vector<std::string> ids = bodyLoaderThreadIDs(
                db, includeFailed ? kBodyLoaderWantedAgain : kBodyLoaderWantedNew, {{":account", id}, {":thread", threadID}});
            // Works by message, not by thread: with one of three messages in flight, the other two
            // are still fetched. A thread left with none drops out of the batch.
            std::erase_if(ids, [&excluded](const std::string& messageID) { return excluded.contains(messageID); });
            if (!ids.empty()) wanted.push_back(Wanted{threadID, std::move(ids)});
        }
        return wanted;
    };
    Store store = engine.store();
    const std::vector<Wanted> wanted = co_await store.read(std::move(read));
    if (wanted.empty()) co_return BodyLoadReport{};

    std::vector<std::string> flat;
    std::vector<std::string> claimed;
    for (const Wanted& thread : wanted) {
        for (const std::string& messageID : thread.messageIDs) {
            flat.push_back(messageID);
            // Remembers just the ids this batch added itself. If a background load holds m1 and
            // the user's load wants m1 and m2, the latter claims m2 and later releases m2 alone,
            // leaving m1 to its holder.
            if (bodiesInFlight_.insert(messageID).second) claimed.push_back(messageID);
        }
    }

    std::optional<BodyLoadReport> report;
    std::exception_ptr failure;
    try {
        report = co_await loadClaimed(engine, wanted, flat, account, priority);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached after success and failure alike. A claim left behind would keep background batches
    // away from the message for as long as the loader lives.
    for (const std::string& messageID : claimed) bodiesInFlight_.erase(messageID);
    if (failure) std::rethrow_exception(failure);
    report->duration = std::chrono::steady_clock::now() - start;
    co_return *report;
}

// Fetches and stores the claimed messages. A fetch that throws fails the whole batch; one that
// returns with messages missing stores what came and sorts the rest by reason. The order matters:
// the rows are written first, then the outcome is recorded in memory, and images sent by reference
// come last.
asio::awaitable<BodyLoadReport> BodyLoader::loadClaimed(SyncEngine& engine, const std::vector<Wanted>& wanted,
                                                        const std::vector<std::string>& flat, const Account& account,
                                                        SyncPriority priority) {
    const bool userInitiated = priority == SyncPriority::userInitiated;
    std::set<std::string> wantedThreads;
    for (const Wanted& thread : wanted) wantedThreads.insert(thread.threadID);

    // Written before the fetch, so the rows show 'loading' while the user waits. Background loads
    // leave the state as it is.
    if (userInitiated) {
        auto loading = [&flat](SyncWriter& writer) { writer.markBodies(flat, BodyState::loading); };
        co_await engine.withWriter(account, std::move(loading));
    }

    const InlineImages images = InlineImages::of(engine);
    GmailSource::FetchedBodies fetched;
    std::exception_ptr fetchFailure;
    try {
        fetched = co_await engine.source().fetchBodies(wanted, priority);
        co_await completeBodiesSentByReference(images, fetched.messages, priority);
    } catch (...) {
        // The error is kept for later because a catch handler may not contain co_await, and the
        // marks below have to be awaited.
        fetchFailure = std::current_exception();
    }
    // A background load has marked nothing by now, so it has no rows to put back and just passes
    // the error on.
    if (fetchFailure) {
        if (userInitiated) {
            // A cancelled coroutine could await nothing more; the marks below must still be written.
            co_await asio::this_coro::reset_cancellation_state();
            // An interrupted load puts its messages back to 'none', where the next sweep finds
            // them. Another error makes them 'failed', and the threads go into the table that
            // decides on retries.
            const bool interrupted = FailedBodyTable::isInterruption(fetchFailure);
            auto mark = [&flat, interrupted](SyncWriter& writer) {
                writer.markBodies(flat, interrupted ? BodyState::none : BodyState::failed);
            };
            try {
                co_await engine.withWriter(account, std::move(mark));
            } catch (...) {
                // The fetch's error is the one to report.
            }
            if (!interrupted) failedBodies_.recordBodyOutcome(wantedThreads, {}, {});
        }
        std::rethrow_exception(fetchFailure);
    }

    std::vector<StoredBody> stored;
    std::set<std::string> delivered;
    for (RemoteMessage& message : fetched.messages) {
        // A part whose content could not be fetched leaves the body incomplete: such a message
        // fails like one Gmail did not send, so that it is retried rather than stored without it.
        if (message.body && !message.body->pendingParts.empty()) continue;
        // A message that came without a body gets an empty one and counts as delivered, not as
        // missing.
        StoredBody body{.messageID = message.id, .subject = message.subject, .body = message.body.value_or(ParsedBody())};
        body.paths = images.storeInlineImages(body.body.attachments, body.messageID);
        delivered.insert(message.id);
        stored.push_back(std::move(body));
    }

    std::vector<std::string> rateLimitedMissing;
    std::vector<std::string> otherMissing;
    std::set<std::string> failedThreads;
    std::set<std::string> threadsWithOtherMissing;
    // Sorts each undelivered message by reason. If m1 of a thread was rate limited and m2 was
    // refused, m1 goes back to 'none', m2 becomes 'failed', and the thread counts as failed, not
    // as rate limited.
    for (const Wanted& thread : wanted) {
        for (const std::string& messageID : thread.messageIDs) {
            if (delivered.contains(messageID)) continue;
            failedThreads.insert(thread.threadID);
            if (fetched.rateLimited.contains(messageID)) {
                rateLimitedMissing.push_back(messageID);
            } else {
                otherMissing.push_back(messageID);
                threadsWithOtherMissing.insert(thread.threadID);
            }
        }
    }

    auto write = [&stored, &otherMissing, &rateLimitedMissing](SyncWriter& writer) {
        std::vector<std::string> threads;
        for (const StoredBody& body : stored) {
            std::optional<std::string> threadID = writer.storeBody(body);
            if (threadID && std::find(threads.begin(), threads.end(), *threadID) == threads.end()) {
                threads.push_back(std::move(*threadID));
            }
        }
        // Done after the loop has stored the bodies, and once per thread, so the flag takes in the
        // attachments of every message of the batch.
        for (const std::string& threadID : threads) writer.refreshAttachmentFlag(threadID);
        writer.markBodies(otherMissing, BodyState::failed);
        // Back to 'none' rather than 'failed': ordinary batches may take these again, once the
        // thread's waiting time is over.
        writer.markBodies(rateLimitedMissing, BodyState::none);
    };
    co_await engine.withWriter(account, std::move(write));

    std::set<std::string> rateLimitedThreads;
    for (const std::string& threadID : failedThreads) {
        // A thread is rate limited when nothing but rate limits kept its messages away.
        if (!threadsWithOtherMissing.contains(threadID)) rateLimitedThreads.insert(threadID);
    }
    // Comes after the write: if that throws, the table does not record an outcome the rows do not
    // show.
    failedBodies_.recordBodyOutcome(failedThreads, rateLimitedThreads, wantedThreads);

    // A partial result is not thrown, so the problem is put on the account row here. The two steps
    // are tried separately: if one fails, that is logged, the other still runs, and the report is
    // still returned.
    if (fetched.problem) {
        // The delivered bodies stay stored; the account shows why the rest did not come.
        try {
            co_await engine.setSyncState(SyncState::error);
        } catch (...) {
            logDroppedSyncStep(engine.accountID(), "set the error state", std::current_exception());
        }
        try {
            co_await engine.accountRow().recordStepFailure(std::string(rawValue(*fetched.problem)), std::nullopt);
        } catch (...) {
            logDroppedSyncStep(engine.accountID(), "record the bodies' problem", std::current_exception());
        }
    }

    BodyLoadReport report;
    report.threads = static_cast<int>(wanted.size());
    report.messages = static_cast<int>(stored.size());
    for (const StoredBody& body : stored) {
        // Counts the files a reader would see as attachments; inline images are counted apart.
        report.attachments += static_cast<int>(std::count_if(body.body.attachments.begin(), body.body.attachments.end(),
                                                             [](const ParsedAttachment& part) { return !part.isInline; }));
        report.inlineImages += static_cast<int>(body.paths.size());
    }
    // Fetched after the bodies are stored, so the text does not wait for its pictures. The count
    // is added to the images that were already saved above.
    report.inlineImages += co_await images.fetchInlineImages(stored, priority);
    report.failed = static_cast<int>(rateLimitedMissing.size() + otherMissing.size());
    co_return report;
}

}  // namespace velmo
