#pragma once
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/store/timestamp.hpp"
#include "core/sync/body_load_report.hpp"
#include "core/sync/failed_bodies.hpp"
#include "core/sync/gmail_source.hpp"
#include "core/sync/sync_engine.hpp"
#include "core/sync/sync_priority.hpp"

namespace velmo {

struct Account;

// Turns one account's header-only messages into stored bodies. A thread the user opened is
// loaded at once, at user-initiated priority, and stays first in every sweep until a load of it
// ends without error; the engine's background work runs sweeps of upcoming threads, unread inbox
// threads of the window, the newest threads and the due retries of failed ones. Each load asks
// Gmail once for all its messages and writes everything it got in one transaction.
//
// All its state belongs to one engine and is touched only on that engine's strand: the engine
// calls the sweep and the retry table through the work `install` gives it, and the opened-thread
// request hops there itself.
class BodyLoader {
public:
    // A thread and those of its messages (newest first) whose bodies a load wants.
    using Wanted = GmailSource::WantedBodies;

    explicit BodyLoader(std::function<Timestamp()> now);

    // Points the engine's body rounds and retry table at `loader`, which the work then keeps alive.
    static void install(const std::shared_ptr<BodyLoader>& loader, SyncEngine::Work& work);

    // The bodies of a thread the user opened, on the engine's strand and inside its step guard;
    // it does not wait for the initial pass. The caller keeps the engine alive.
    [[nodiscard]] asio::awaitable<BodyLoadReport> loadBodiesForOpenedThread(SyncEngine& engine, std::string threadID);

    // One sweep, on the engine's strand (the engine's background work guards it): the opened
    // threads still waiting, the upcoming threads, unread inbox threads of the window (at most
    // `unreadLimit`), the newest threads, then the due retries. Throws SyncError notReady before
    // the initial inbox pass has finished.
    [[nodiscard]] asio::awaitable<BodyLoadReport> loadBodies(SyncEngine& engine, SyncPriority priority,
                                                             int unreadLimit);

    // Threads the next sweep loads right after the opened ones; replaces the earlier list.
    [[nodiscard]] asio::awaitable<void> setUpcomingThreads(SyncEngine& engine, std::vector<std::string> threadIDs);

    // One load of the threads' wanted messages ('none', and 'failed' too with `includeFailed`),
    // on the engine's strand. At user-initiated priority every wanted message is taken, even one
    // another load is fetching; otherwise messages claimed by a running load are left to it and,
    // without `includeFailed`, threads waiting out a rate limit are passed over.
    [[nodiscard]] asio::awaitable<BodyLoadReport> loadBodies(SyncEngine& engine, std::vector<std::string> threadIDs,
                                                             const Account& account, bool includeFailed,
                                                             SyncPriority priority);

    [[nodiscard]] FailedBodyTable& failedBodies() noexcept { return failedBodies_; }
    [[nodiscard]] const std::vector<std::string>& openedWaiting() const noexcept { return openedWaiting_; }

private:
    asio::awaitable<BodyLoadReport> loadOpenedAfterAccount(SyncEngine& engine);
    asio::awaitable<BodyLoadReport> loadWaitingOpened(SyncEngine& engine, const Account& account);
    // Releases the load's claims however it ends.
    asio::awaitable<BodyLoadReport> loadClaimed(SyncEngine& engine, const std::vector<Wanted>& wanted,
                                                const std::vector<std::string>& flat, const Account& account,
                                                SyncPriority priority);

    std::function<Timestamp()> now_;
    std::vector<std::string> openedWaiting_{};
    std::vector<std::string> upcomingThreads_{};
    std::set<std::string> bodiesInFlight_{};
    bool hasResetLoadingBodies_ = false;
    FailedBodyTable failedBodies_;
};

}  // namespace velmo
