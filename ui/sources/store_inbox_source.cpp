/*
 * Serves the mailbox UI from the local store and passes actions, composing and sending on to the
 * engine and the composer built in the constructor. The sidebar, plain lists and single threads
 * are streams: a task observes some tables, pushes what it reads into a continuation, and is
 * cancelled when the stream ends. `state_`, guarded by `mutex_`, holds what the store cannot tell:
 * the offline and disk flags, icons chosen but not yet seen in the database, and the live
 * observers. Streams refer back to the source weakly, so it must be owned by a shared_ptr before
 * one is asked for. start() writes the remaining chosen icons and then sets the engine going.
 */
#include "ui/sources/store_inbox_source.hpp"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

#include "core/accounts/attachment_failure.hpp"
#include "core/accounts/mail_content_loading.hpp"
#include "core/actions/action_clock.hpp"
#include "core/actions/action_queue.hpp"
#include "core/actions/mail_actions.hpp"
#include "core/actions/mail_composer.hpp"
#include "core/content/time_zone.hpp"
#include "core/notifications/outgoing_notifier.hpp"
#include "core/sending/schedule_syncing.hpp"
#include "core/sending/signature_relay.hpp"
#include "core/store/attachment.hpp"
#include "core/store/space_store.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/task.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/files/file_bytes.hpp"
#include "platform/log/dropped_failure.hpp"
#include "ui/sources/detail/sources_logger.hpp"
#include "ui/sources/store_list_fetch.hpp"
#include "ui/sources/store_mail_composer.hpp"
#include "ui/sources/store_sender_directory.hpp"
#include "ui/sources/store_sidebar_snapshot.hpp"
#include "ui/sources/store_thread_actions.hpp"
#include "ui/sources/store_thread_detail.hpp"
#include "ui/sources/store_thread_window.hpp"

namespace velmo {

namespace {

// A list pending on the marks turns pending exactly at its reveal; the refresh comes just after,
// so the row is judged past that moment.
constexpr std::chrono::milliseconds kSourceRevealMargin{20};

// One list stream's latest fetch, shared by its observation, its refresh timer and retry().
struct SourceLatestFetch {
    // Guards the pointer only. The fetch behind it is const, so whoever has copied the pointer
    // reads it without the lock.
    std::mutex mutex;
    std::shared_ptr<const StoreListFetch> value;
};

// Ends a stream according to how its task ended. A null cause means the observation ran out, and a
// cancellation is treated the same way, so the consumer sees a failure for real errors alone.
template <class T>
void endSourceStream(const typename InboxStream<T>::Continuation& continuation, const std::exception_ptr& cause) {
    if (cause && !isCancellation(cause)) continuation.fail(cause);
    else continuation.finish();
}

}  // namespace

// The sidebar is read again when one of these tables changes. Whoever makes readSidebarSnapshot()
// read another table must add it here, or changes there would go unnoticed until something else
// moves.
const std::vector<std::string> StoreInboxSource::sidebarTables = {"account", "label",       "thread",
                                                                  "thread_label", "space", "thread_space"};
// Wider than the sidebar's list: snoozes, messages and pending actions also decide which rows a
// list shows, so a newly queued action brings a fresh read.
const std::vector<std::string> StoreInboxSource::listTables = {
    "account", "label", "thread", "thread_label", "snooze", "message", "pending_action", "space", "thread_space"};

// Turns one database read into what the UI shows, judging every section by the same `now`. The
// same fetch can be presented again later with a newer time, which is how a row appears or goes
// without another database read of the list.
ThreadListSnapshot storeListSnapshot(const StoreListFetch& fetch, const ThreadQuery& query, const Store& store,
                                     const std::shared_ptr<StorePageTracker>& tracker,
                                     std::chrono::system_clock::time_point now,
                                     const asio::any_io_executor& background) {
    ThreadListSnapshot snapshot;
    snapshot.query = query;
    snapshot.phase = fetch.phase;
    for (const auto& section : fetch.sections) {
        // Sections without rows are left out, so a fetch in which all are empty gives a snapshot
        // with its query and phase but no sections.
        if (section.index.rowIDs.empty()) continue;
        auto window = StoreThreadWindow::make(store, section.index, fetch.mailbox, fetch.marks, now, tracker,
                                              section.pages, background);
        const auto count = window->count();
        // The three functions share ownership of the window, so it lives as long as any copy of
        // them does, even after the next snapshot has replaced this one.
        auto date = [window](ThreadSlice::Index position) { return window->date(position); };
        auto row = [window](ThreadSlice::Index position) { return window->row(position); };
        auto find = [window](ThreadID thread) { return window->find(std::move(thread)); };
        snapshot.sections.push_back(ThreadSection{section.index.id, std::string(title(section.index.id)),
                                                  ThreadSlice(count, date, row).foundBy(find)});
    }
    return snapshot;
}

std::shared_ptr<StoreInboxSource> StoreInboxSource::make(Store store, Options options) {
    return std::make_shared<StoreInboxSource>(std::move(store), std::move(options));
}

// Options left out fall back to the real clock, sleep, workers and search run. The disk watch is
// registered in the initializer list and may call setDiskFull() from another thread from then on,
// so `mutex_` and `state_` must already be constructed at that point; initializers run in the
// order the members are declared.
StoreInboxSource::StoreInboxSource(Store store, Options options)
    : store_(std::move(store)),
      labels_(std::move(options.labels)),
      loader_(std::move(options.loader)),
      icons_(std::move(options.icons)),
      tracksActions_(options.tracksActions),
      searchRun_(options.searchRun ? std::move(options.searchRun) : StoreSearchRunStart(&StoreSearchRun::start)),
      searchTransport_(std::move(options.searchTransport)),
      profileLabels_(std::move(options.profileLabels)),
      executor_(options.executor ? std::move(options.executor) : AsyncRuntime::shared().workers()),
      clock_(options.clock ? std::move(options.clock) : systemClock()),
      sleep_(options.sleep ? std::move(options.sleep) : systemSleep()),
      diskSpaceWatch_(store_.writer()->diskSpace().add([this](bool full) { setDiskFull(full); })) {
    // Having a transport switches action tracking on even when the option is off, so list reads
    // then take the marks of pending actions into account.
    tracksActions_ = tracksActions_ || options.transport.has_value();
    auto resolver = std::make_shared<StoreSpaceResolver>(store_, std::move(options.createSpaceLabel));
    // One relay goes to the composer's core and to the engine. That sharing is what lets
    // useSignatures() change the provider long after the composer was built.
    auto signatures = std::make_shared<SignatureRelay>();
    const ActionClock actionClock = options.actionClock.value_or(ActionClock::system());
    // The same MailActions object serves the thread actions, the composer's core and the engine.
    // Separate ones would leave a queue run by the engine unaware of what the UI had asked for.
    auto actions = std::make_shared<MailActions>(store_, labels_, actionClock,
                                                 options.undoWindow.value_or(MailActions::standardUndoWindow),
                                                 options.undoSendDelay.value_or(MailActions::standardUndoSendDelay),
                                                 std::make_shared<LocalSchedule>(),
                                                 SystemLabels::gmail(), options.draftFiles);
    auto threadActions = std::make_shared<StoreThreadActions>(actions, std::move(resolver), executor_);
    auto core = std::make_shared<MailComposer>(store_, actions, options.draftFiles, signatures, SendLimits::gmail,
                                               TimeZone::system());
    if (loader_) {
        // Forwards take over the original's attachments through the loader's download.
        core->useAttachmentFetcher(
            [loader = loader_](std::string accountID, std::string messageID,
                               std::string attachmentID) -> asio::awaitable<std::filesystem::path> {
                // The loader wants the message and attachment ids before the account id, the
                // reverse of this callback's order. All are strings, so a mix-up would still
                // compile. Progress of the download is dropped.
                co_return co_await loader->downloadAttachment(std::move(messageID), std::move(attachmentID),
                                                              std::move(accountID), std::string(), [](double) {});
            });
    }
    // The engine's strand is on the shared workers, which outlive every source: a stream's task
    // may still hold the source when the executor of its streams is gone.
    threadActions_ = std::move(threadActions);
    // Must come before the engine is made: `core` is copied here and moved away there.
    composer_ = std::make_shared<StoreMailComposer>(core, executor_);
    engine_ = MailActionEngine::make(AsyncRuntime::shared().workers(), std::move(actions), std::move(core),
                                     std::move(signatures), store_, labels_, std::move(options.transport), actionClock);
    directory_ = std::make_shared<StoreSenderDirectory>(AsyncRuntime::shared().workers(), store_);
    state_.isOffline = options.isOffline;
    state_.icons = icons_.load();
    {
        std::lock_guard lock(mutex_);  // the watch may already be telling
        // Asks for the present state as well, so a disk that was full before the watch began shows
        // from the first snapshot. The or keeps a report that came in since.
        state_.isDiskFull = state_.isDiskFull || store_.writer()->diskSpace().isFull();
    }
}

// Lays the flags and the chosen icons over a copy of what the database gave; the caller holds
// `mutex_`. The raw snapshot stays as it was, so it can be presented again when a flag or icon
// changes.
SidebarSnapshot StoreInboxSource::presentedLocked(const SidebarSnapshot& raw) const {
    SidebarSnapshot presented = raw;
    presented.isOffline = state_.isOffline;
    presented.isDiskFull = state_.isDiskFull;
    for (auto& space : presented.spaces) {
        const auto chosen = state_.icons.find(space.id);
        if (chosen != state_.icons.end()) space.icon = chosen->second;
    }
    return presented;
}

// Sends each observer its last raw snapshot under the present overlay, without a database read;
// the caller holds `mutex_`. An observer still waiting for its first snapshot is skipped, since
// deliverSidebar() will apply the same overlay then.
void StoreInboxSource::reemitSidebarsLocked() {
    for (const auto& entry : state_.sidebarObservers) {
        if (entry.second.stored) entry.second.continuation.yield(presentedLocked(*entry.second.stored));
    }
}

// Hands a fresh database read to one stream and drops the icon overrides the database has caught
// up with. If s1 was given icon A and the snapshot shows A, the override goes and the shorter map
// is saved; if it still shows B, the override stays and covers it.
void StoreInboxSource::deliverSidebar(std::uint64_t id, SidebarSnapshot raw,
                                      const InboxStream<SidebarSnapshot>::Continuation& continuation) {
    std::optional<SpaceIconSettings::Icons> toSave;
    {
        std::lock_guard lock(mutex_);
        const auto observer = state_.sidebarObservers.find(id);
        // Keeps the raw form for reemitSidebarsLocked(). The entry may be gone already when the
        // stream ended while this read was under way.
        if (observer != state_.sidebarObservers.end()) observer->second.stored = raw;
        bool removed = false;
        for (const auto& space : raw.spaces) {
            const auto chosen = state_.icons.find(space.id);
            if (chosen != state_.icons.end() && chosen->second == space.icon) {
                state_.icons.erase(chosen);
                removed = true;
            }
        }
        // Yields while the lock is held, so a change of flag or icon on another thread comes
        // wholly before or after this snapshot. Outside it, an older state could overtake a newer
        // one.
        continuation.yield(presentedLocked(raw));
        if (removed) toSave = state_.icons;
    }
    // Saved after the lock is released, so writing the defaults holds up nobody who needs
    // `mutex_`.
    if (toSave) icons_.save(*toSave);
}

void StoreInboxSource::forgetSidebar(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    state_.sidebarObservers.erase(id);
}

void StoreInboxSource::forgetList(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    state_.listObservers.erase(id);
}

// Opens a stream with its own observer entry, id and task. The entry is made before the task
// starts, so the first delivery already finds it.
InboxStream<SidebarSnapshot> StoreInboxSource::sidebar(std::optional<std::string> spaceID) {
    auto made = InboxStream<SidebarSnapshot>::make();
    const auto continuation = made.second;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextObserverID_++;
        state_.sidebarObservers.emplace(id, SidebarObserver{std::nullopt, continuation});
    }
    std::weak_ptr<StoreInboxSource> weak = weak_from_this();
    const Store store = store_;
    auto body = [weak, store, spaceID, continuation, id]() -> asio::awaitable<void> {
        std::function<SidebarSnapshot(Connection&)> fetch = [spaceID](Connection& db) {
            return readSidebarSnapshot(db, spaceID);
        };
        auto observation = store.observe<SidebarSnapshot>(sidebarTables, std::move(fetch));
        std::exception_ptr cause;
        try {
            for (;;) {
                auto snapshot = co_await observation.next();
                if (!snapshot) break;
                // The source is held for one delivery only. While the task waits for the next
                // change it has just the weak reference, so an open sidebar does not keep the
                // source alive; once the source is gone the loop ends and the stream finishes.
                const auto source = weak.lock();
                if (!source) break;
                source->deliverSidebar(id, std::move(*snapshot), continuation);
            }
        } catch (...) {
            cause = std::current_exception();
        }
        endSourceStream<SidebarSnapshot>(continuation, cause);
    };
    const Task task = Task::spawn(executor_, std::move(body));
    // Set after the spawn because it needs the task to cancel. The source stores the continuation
    // among its observers, so holding the source strongly here would make a cycle.
    continuation.onTermination([task, weak, id] {
        task.cancel();
        if (const auto source = weak.lock()) source->forgetSidebar(id);
    });
    return std::move(made.first);
}

// Opens a list. A search is handed over to the search run; any other query is observed in the
// store. Besides database changes, the list is presented again by a timer when a mark is due and
// by retry().
InboxStream<ThreadListSnapshot> StoreInboxSource::threads(ThreadQuery query) {
    auto made = InboxStream<ThreadListSnapshot>::make();
    const auto continuation = made.second;
    if (query.search) {
        // Copied out first, because `query` itself is moved into the same call.
        const ThreadSearch search = *query.search;
        StoreSearchRun::Inputs inputs{.store = store_,
                                      .labels = labels_,
                                      .transport = searchTransport_,
                                      .withMarks = tracksActions_,
                                      .source = weak_from_this(),
                                      .executor = executor_,
                                      .clock = clock_,
                                      .sleep = sleep_};
        searchRun_(std::move(query), search, std::move(inputs), continuation);
        return std::move(made.first);
    }

    // One tracker per stream, given both to the windows in its snapshots and to every read of the
    // list, so the two share what is known about its pages.
    const auto tracker = std::make_shared<StorePageTracker>();
    const auto latest = std::make_shared<SourceLatestFetch>();
    const Store store = store_;
    const Clock clock = clock_;
    const Sleep sleep = sleep_;
    const asio::any_io_executor executor = executor_;
    const bool tracksActions = tracksActions_;
    // Presents the latest fetch again at the present time. It does nothing before the first fetch,
    // and the pointer is copied out so that the snapshot is built without the lock. It captures no
    // source and can therefore run after the source is gone.
    std::function<void()> refresh = [latest, query, store, tracker, clock, executor, continuation] {
        std::shared_ptr<const StoreListFetch> fetch;
        {
            std::lock_guard lock(latest->mutex);
            fetch = latest->value;
        }
        if (!fetch) return;
        continuation.yield(storeListSnapshot(*fetch, query, store, tracker, clock(), executor));
    };
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextObserverID_++;
        // Registered so that retry() can run it. Until the first read arrives, calling it is
        // harmless because there is no fetch to present.
        state_.listObservers.emplace(id, refresh);
    }

    // Captures copies of what it needs and no source, unlike the sidebar's task, because a list
    // shows nothing from `state_`.
    auto body = [store, query, tracker, tracksActions, latest, refresh, clock, sleep, executor,
                 continuation]() -> asio::awaitable<void> {
        std::function<StoreListFetch(Connection&)> read = [query, tracker, tracksActions, clock](Connection& db) {
            return StoreListFetch::read(db, query, *tracker, tracksActions, clock());
        };
        auto observation = store.observe<StoreListFetch>(listTables, std::move(read));
        std::optional<Task> timer;
        std::exception_ptr cause;
        try {
            for (;;) {
                auto fetch = co_await observation.next();
                if (!fetch) break;
                // The timer was set for the previous fetch's marks. The new fetch is presented at
                // once and gets a timer of its own if it needs one.
                if (timer) timer->cancel();
                timer.reset();
                {
                    std::lock_guard lock(latest->mutex);
                    // Stored before refresh() is called, since refresh() takes its data from here
                    // and not from an argument.
                    latest->value = std::make_shared<const StoreListFetch>(std::move(*fetch));
                }
                refresh();
                std::optional<std::chrono::system_clock::time_point> reveal;
                {
                    std::lock_guard lock(latest->mutex);
                    // The next moment at which a mark changes what the list should show, if there
                    // is one. No table changes at that moment, so the observation alone would
                    // leave the row as it is.
                    reveal = latest->value->marks.nextReveal(clock());
                }
                if (reveal) {
                    // A reveal 300 ms ahead waits 320 ms. One that passed 50 ms ago would give a
                    // negative wait, which is raised to zero, so the refresh comes after 20 ms.
                    const Duration wait = std::max(Duration::zero(), Duration(*reveal - clock())) + kSourceRevealMargin;
                    auto refreshLater = [sleep, wait, refresh]() -> asio::awaitable<void> {
                        co_await sleep(wait);
                        refresh();
                    };
                    timer = Task::spawn(executor, std::move(refreshLater));
                }
            }
        } catch (...) {
            cause = std::current_exception();
        }
        // Cancelled before the stream is ended, so a refresh is not left waiting for a list nobody
        // follows.
        if (timer) timer->cancel();
        endSourceStream<ThreadListSnapshot>(continuation, cause);
    };
    const Task task = Task::spawn(executor_, std::move(body));
    std::weak_ptr<StoreInboxSource> weak = weak_from_this();
    continuation.onTermination([task, weak, id] {
        task.cancel();
        if (const auto source = weak.lock()) source->forgetList(id);
    });
    return std::move(made.first);
}

// Syncs through the loader when there is one, then presents every open plain list again. The
// second step reads no list from the database: mail brought in by the sync arrives through the
// observations.
asio::awaitable<void> StoreInboxSource::retry() {
    if (loader_) {
        try {
            co_await loader_->refreshAll();
        } catch (...) {
            // The lists are brought up to date whatever the sync did.
        }
    }
    // The functions are copied out and run without `mutex_`, because they build whole snapshots
    // and yield them, and a stream ending meanwhile needs the lock in forgetList().
    std::vector<std::function<void()>> refreshes;
    {
        std::lock_guard lock(mutex_);
        for (const auto& entry : state_.listObservers) refreshes.push_back(entry.second);
    }
    for (const auto& refresh : refreshes) refresh();
}

// The engine is told even when the flag stays the same; the sidebars are sent a new snapshot only
// when it changes.
asio::awaitable<void> StoreInboxSource::setOffline(bool offline) {
    co_await engine_->setOffline(offline);
    // Taken after the await. A coroutine may resume on another thread, and a std::mutex must be
    // released by the thread that locked it.
    std::lock_guard lock(mutex_);
    if (state_.isOffline == offline) co_return;
    state_.isOffline = offline;
    reemitSidebarsLocked();
}

// A full disk keeps the database from changing, so no observation of it would tell the sidebars.
void StoreInboxSource::setDiskFull(bool full) {
    std::lock_guard lock(mutex_);
    // A repeated report sends nothing: full, full, free gives two new snapshots, not three.
    if (state_.isDiskFull == full) return;
    state_.isDiskFull = full;
    reemitSidebarsLocked();
}

void StoreInboxSource::wallClockSet() { engine_->wallClockSet(); }

bool StoreInboxSource::isOffline() const {
    std::lock_guard lock(mutex_);
    return state_.isOffline;
}

// Shows the icon at once as an override, keeps it in the defaults, and only then writes it to the
// database. The override lasts until deliverSidebar() sees the same icon coming from the database,
// so the sidebar does not flicker back to the old one in between.
asio::awaitable<void> StoreInboxSource::setIcon(Icon icon, std::string spaceID) {
    SpaceIconSettings::Icons toSave;
    {
        std::lock_guard lock(mutex_);
        state_.icons.insert_or_assign(spaceID, icon);
        reemitSidebarsLocked();
        toSave = state_.icons;
    }
    icons_.save(toSave);
    try {
        // `spaceID` may be moved only here, since the override above needed it as its key.
        co_await setSpaceIcon(store_, std::move(spaceID), std::string(rawValue(icon)));
    } catch (...) {
        // The override keeps showing the icon; the next launch writes it again.
    }
}

// Has no override as setIcon() does: the new tint shows when the observation reports the written
// row.
asio::awaitable<void> StoreInboxSource::setTint(SpaceTint tint, std::string spaceID) {
    try {
        // Named, not a conditional inside the co_await expression, whose branch's temporary g++
        // destroys twice.
        std::optional<std::string> stored;
        // A tint without a stored name leaves `stored` empty, and that absence is what gets
        // written.
        if (const auto name = storedName(tint)) stored = std::string(*name);
        co_await setSpaceIconColor(store_, std::move(spaceID), std::move(stored));
    } catch (...) {
        // The sidebar keeps the stored tint.
    }
}

// Nothing is shown ahead of the write, so a failure leaves nothing to take back.
asio::awaitable<void> StoreInboxSource::setSpaceOrder(std::vector<std::string> spaceIDs) {
    try {
        co_await reorderSpaces(store_, std::move(spaceIDs));
    } catch (...) {
        // The sidebar keeps the stored order.
    }
}

asio::awaitable<void> StoreInboxSource::removeSpace(std::string spaceID) {
    try {
        // Passed as a copy, because the id is needed again to drop the icon.
        co_await deleteSpace(store_, spaceID);
    } catch (...) {
        // The chosen icon is forgotten all the same.
    }
    std::optional<SpaceIconSettings::Icons> toSave;
    {
        std::lock_guard lock(mutex_);
        // erase() returns how many entries went, so a space without an override causes no write of
        // the defaults.
        if (state_.icons.erase(spaceID) > 0) toSave = state_.icons;
    }
    if (toSave) icons_.save(*toSave);
}

// Shows the stored thread straight away while the loader opens it in a task of its own. What the
// loader stores reaches the stream through the observed tables, so its result is not awaited here.
InboxStream<ThreadDetail> StoreInboxSource::thread(ThreadID thread) {
    auto made = InboxStream<ThreadDetail>::make();
    const auto continuation = made.second;
    const Store store = store_;
    const std::string unreadLabelID = labels_.unread;
    const std::shared_ptr<MailContentLoading> loader = loader_;
    const asio::any_io_executor executor = executor_;
    auto body = [store, unreadLabelID, loader, executor, thread, continuation]() -> asio::awaitable<void> {
        std::optional<Task> loading;
        if (loader) {
            auto open = [loader, thread]() -> asio::awaitable<void> {
                co_await loader->openThread(thread.accountID, thread.threadID);
            };
            loading = Task::spawn(executor, std::move(open));
        }
        std::exception_ptr cause;
        try {
            std::function<std::optional<ThreadDetail>(Connection&)> read = [thread, unreadLabelID](Connection& db) {
                return readThreadDetail(db, thread.accountID, thread.threadID, unreadLabelID);
            };
            auto observation = store.observe<std::optional<ThreadDetail>>(threadDetailTables(), std::move(read));
            for (;;) {
                auto detail = co_await observation.next();
                if (!detail) break;
                // Two levels of absence: no outer value means the observation is over, while an
                // empty inner one means the read found no such thread. In the second case nothing
                // is sent and the stream stays open, leaving the consumer with the last detail it
                // got.
                if (*detail) continuation.yield(std::move(**detail));
            }
        } catch (...) {
            cause = std::current_exception();
        }
        // The load was started for this stream alone, so it is cancelled when the stream ends.
        if (loading) loading->cancel();
        endSourceStream<ThreadDetail>(continuation, cause);
    };
    const Task task = Task::spawn(executor_, std::move(body));
    // No observer entry was made for a thread, so cancelling the task is all there is to clean up.
    continuation.onTermination([task] { task.cancel(); });
    return std::move(made.first);
}

// The first argument is ignored: bodies are loaded for the whole thread, not for one message.
asio::awaitable<void> StoreInboxSource::retryBody(std::string, ThreadID thread) {
    if (!loader_) co_return;
    try {
        co_await loader_->loadBodies(std::move(thread.accountID), std::move(thread.threadID));
    } catch (...) {
        // The body shows its state in the thread's stream; the pane may ask again.
    }
}

// Tries the stored file first and the loader second. A recorded path whose file can no longer be
// read also goes on to the loader. Failures come back as an absent value and do not reach the
// caller as exceptions.
asio::awaitable<std::optional<std::vector<std::uint8_t>>> StoreInboxSource::inlineImage(std::string contentID,
                                                                                        std::string messageID,
                                                                                        ThreadID thread) {
    std::optional<std::string> path;
    try {
        const std::string accountID = thread.accountID;
        // Capturing by reference works because the read is awaited inside this block: the ids live
        // in the coroutine's frame and are moved away only after it.
        auto readPath = [&accountID, &messageID, &contentID](Connection& db) {
            return Attachment::inlineImagePath(db, accountID, messageID, contentID);
        };
        path = co_await store_.read(std::move(readPath));
    } catch (...) {
        // A failed read counts as no file: the loader is asked.
    }
    if (path) {
        if (auto bytes = readFileBytes(*path)) co_return bytes;
    }
    if (!loader_) co_return std::nullopt;
    try {
        co_return co_await loader_->inlineImage(std::move(contentID), std::move(messageID),
                                                std::move(thread.accountID), std::move(thread.threadID));
    } catch (...) {
        // The image shows as missing.
        logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not load an inline image",
                          std::current_exception());
        co_return std::nullopt;
    }
}

// Follows the same path as inlineImage(), but failures of the download reach the caller as
// exceptions, as does having no loader.
asio::awaitable<std::filesystem::path> StoreInboxSource::attachmentFile(AttachmentSummary attachment, ThreadID thread,
                                                                        std::function<void(double)> progress) {
    std::optional<std::string> path;
    try {
        const std::string accountID = thread.accountID;
        auto readPath = [&accountID, &attachment](Connection& db) {
            return Attachment::storedFilePath(db, accountID, attachment.messageID, attachment.attachmentID);
        };
        path = co_await store_.read(std::move(readPath));
    } catch (...) {
        // A failed read counts as no file: the loader is asked.
    }
    if (path) {
        std::error_code error;
        // A recorded path is not enough, since the file may have been deleted. The error_code form
        // makes a check that fails count as a missing file, where the other form would throw.
        if (std::filesystem::exists(*path, error)) {
            // A file already on disk reports itself complete, so a caller showing progress sees it
            // end. The callback may be empty.
            if (progress) progress(1.0);
            co_return std::filesystem::path(*path);
        }
    }
    if (!loader_) throw AttachmentFailure(AttachmentFailure::Case::unavailable);
    co_return co_await loader_->downloadAttachment(std::move(attachment.messageID), std::move(attachment.attachmentID),
                                                   std::move(thread.accountID), std::move(thread.threadID),
                                                   std::move(progress));
}

std::size_t StoreInboxSource::sidebarStreamCount() const {
    std::lock_guard lock(mutex_);
    return state_.sidebarObservers.size();
}

// Counts lists from threads() that have not ended; a search returns from there before an observer
// is registered.
std::size_t StoreInboxSource::listStreamCount() const {
    std::lock_guard lock(mutex_);
    return state_.listObservers.size();
}

// Works from copies of the state, as the lock cannot be held across the awaits. The order matters:
// offline first, then the icons left over from earlier runs, then the engine and its wake task.
asio::awaitable<void> StoreInboxSource::start() {
    bool offline = false;
    SpaceIconSettings::Icons icons;
    {
        std::lock_guard lock(mutex_);
        offline = state_.isOffline;
        icons = state_.icons;
    }
    // Told first, so every queue the start makes begins held.
    if (offline) co_await engine_->setOffline(true);
    // Walks the copy because sidebars may already be open: each icon written here can make
    // deliverSidebar() erase its entry from `state_.icons` meanwhile.
    for (const auto& entry : icons) {
        try {
            co_await setSpaceIcon(store_, entry.first, std::string(rawValue(entry.second)));
        } catch (...) {
            // Tried again at the next start; the override keeps showing the icon meanwhile.
        }
    }
    co_await engine_->start();
    engine_->startWakeTask();
}

// Prepares the account's queue before looking it up, so one that did not exist yet can be found.
// If there is still none, nothing is resumed.
asio::awaitable<void> StoreInboxSource::resumeAfterSignIn(std::string accountID) {
    std::vector<std::string> accounts{accountID};
    co_await engine_->prepareQueues(std::move(accounts));
    std::map<std::string, std::shared_ptr<ActionQueue>> queues = co_await engine_->queues();
    const auto queue = queues.find(accountID);
    if (queue != queues.end()) queue->second->resumeAfterReauth();
}

asio::awaitable<std::int64_t> StoreInboxSource::sendBeforeRemoval(std::string accountID) {
    co_return co_await engine_->sendBeforeRemoval(std::move(accountID));
}

asio::awaitable<void> StoreInboxSource::forget(std::string accountID) {
    co_await engine_->removeAccount(std::move(accountID));
}

// Hands out a reference; copy the pointer to keep the actions beyond the life of this source.
const std::shared_ptr<MailActions>& StoreInboxSource::mailActions() const noexcept { return engine_->actions(); }

// Makes the queues ready before the actions are performed. The set names each account once: three
// threads from two accounts ask for two queues.
asio::awaitable<ThreadActionOutcome> StoreInboxSource::perform(ThreadAction action, std::vector<ThreadID> threads) {
    std::set<std::string> accounts;
    for (const auto& thread : threads) accounts.insert(thread.accountID);
    co_await engine_->prepareQueues(std::move(accounts));
    co_return co_await threadActions_->perform(std::move(action), std::move(threads));
}

asio::awaitable<bool> StoreInboxSource::undo(ThreadActionReceipt receipt) {
    co_return co_await threadActions_->undo(std::move(receipt));
}

AsyncStream<std::vector<ThreadActionFailure>> StoreInboxSource::failures() {
    return threadActions_->failures();
}

// Retries failed actions by id, unlike the overload without arguments, which syncs and refreshes
// the lists.
asio::awaitable<void> StoreInboxSource::retry(std::vector<std::string> failureIDs) {
    try {
        co_await engine_->actions()->retry(std::move(failureIDs));
    } catch (...) {
        // The failure stays listed; the user may try again.
    }
}

asio::awaitable<void> StoreInboxSource::dismiss(std::vector<std::string> failureIDs) {
    try {
        co_await engine_->actions()->dismiss(std::move(failureIDs));
    } catch (...) {
        // The failure stays listed; the user may dismiss it again.
    }
}

SendLimits StoreInboxSource::limits() const { return composer_->core()->limits(); }

// Depends on the engine's transport and not on the offline flag, so going offline does not change
// the answer here.
bool StoreInboxSource::canSend() const { return engine_->hasTransport(); }

// Asks the writer directly and not `state_`, so it needs no lock and does not wait for the watch
// to report.
bool StoreInboxSource::isDiskFull() const { return store_.writer()->diskSpace().isFull(); }

asio::awaitable<std::optional<ComposeDraft>> StoreInboxSource::draft(ComposeIntent intent) {
    std::optional<ComposeDraft> made = co_await composer_->draft(std::move(intent));
    // A later save or send of the draft finds its account's queue running.
    if (made) {
        // The account is known only once the draft exists, so here the queue is prepared
        // afterwards, where perform() does it first. Without a draft there is nothing to prepare.
        std::vector<std::string> accounts{made->accountID};
        co_await engine_->prepareQueues(std::move(accounts));
    }
    co_return made;
}

asio::awaitable<std::vector<ComposeDraft>> StoreInboxSource::drafts() {
    co_return co_await composer_->drafts();
}

asio::awaitable<bool> StoreInboxSource::save(ComposeDraft draft) {
    co_return co_await composer_->save(std::move(draft));
}

// Calls the composer's core directly, so a failure has to be caught here.
asio::awaitable<void> StoreInboxSource::discard(std::string draftID) {
    try {
        co_await composer_->core()->discard(std::move(draftID));
    } catch (...) {
        // The composer closes either way; a draft left behind shows in the drafts list.
    }
}

asio::awaitable<std::optional<ComposeDraft>> StoreInboxSource::attach(std::vector<std::filesystem::path> files,
                                                                      std::string draftID) {
    co_return co_await composer_->attach(std::move(files), std::move(draftID));
}

asio::awaitable<std::optional<ComposeDraft>> StoreInboxSource::removeAttachment(std::string attachmentID,
                                                                                std::string draftID) {
    co_return co_await composer_->removeAttachment(std::move(attachmentID), std::move(draftID));
}

asio::awaitable<std::vector<SendFriction>> StoreInboxSource::friction(ComposeDraft draft) {
    co_return co_await composer_->friction(std::move(draft));
}

asio::awaitable<std::vector<Participant>> StoreInboxSource::recipients(std::string matching,
                                                                       std::vector<std::string> excluding, int limit) {
    co_return co_await composer_->recipients(std::move(matching), std::move(excluding), limit);
}

asio::awaitable<ComposeSendOutcome> StoreInboxSource::send(std::string draftID) {
    co_return co_await composer_->send(std::move(draftID));
}

asio::awaitable<ComposeSendOutcome> StoreInboxSource::schedule(std::string draftID, Date at) {
    co_return co_await composer_->schedule(std::move(draftID), at);
}

// The composer's stream runs over the same MailActions as the engine's.
AsyncStream<std::vector<ThreadFollowUp>> StoreInboxSource::followUps() { return composer_->followUps(); }

asio::awaitable<bool> StoreInboxSource::setFollowUp(std::optional<Date> remindAt, ThreadID thread) {
    co_return co_await composer_->setFollowUp(std::move(remindAt), std::move(thread));
}

asio::awaitable<std::optional<ComposeDraft>> StoreInboxSource::undoSend(std::string sendID) {
    co_return co_await composer_->undoSend(std::move(sendID));
}

asio::awaitable<std::optional<ComposeSendReceipt>> StoreInboxSource::sendReadReceipt(std::string messageID,
                                                                                     ThreadID thread) {
    // The receipt is queued like any outgoing mail.
    std::vector<std::string> accounts{thread.accountID};
    // The account id was copied for this call because `thread` is moved into the next one.
    co_await engine_->prepareQueues(std::move(accounts));
    co_return co_await composer_->sendReadReceipt(std::move(messageID), std::move(thread));
}

AsyncStream<std::vector<ComposeSendStatus>> StoreInboxSource::outgoing() { return composer_->outgoing(); }

asio::awaitable<void> StoreInboxSource::dismissFailure(std::string sendID) {
    try {
        co_await composer_->core()->dismissFailedSend(std::move(sendID));
    } catch (...) {
        // The failed send stays listed; the user may dismiss it again.
    }
}

AsyncStream<std::vector<ComposeSender>> StoreInboxSource::senders() { return composer_->senders(); }

// Shares its name with the stream above but is something else: a single answer from the sender
// directory for the text typed.
asio::awaitable<std::vector<Participant>> StoreInboxSource::senders(std::string matching, int limit) {
    co_return co_await directory_->matches(std::move(matching), limit);
}

// Makes a new notifier on every call and keeps no reference to it, so it lives only as long as the
// caller holds it. It works on the engine's MailActions and takes the calendar current at the time
// of the call.
asio::awaitable<std::shared_ptr<OutgoingNotifier>> StoreInboxSource::outgoingNotifier(
    std::shared_ptr<NotificationPresenting> presenter, std::shared_ptr<NotificationStorage> storage) {
    co_return std::make_shared<OutgoingNotifier>(executor_, engine_->actions(), std::move(presenter),
                                                 std::move(storage), Calendar::current());
}

asio::awaitable<void> StoreInboxSource::useSignatures(std::shared_ptr<SignatureProviding> provider) {
    // Swaps the provider inside the shared relay; the composer's core holds that same relay, so it
    // need not be rebuilt. The swap happens when the returned awaitable is awaited, not when this
    // method is called.
    engine_->signatures()->use(std::move(provider));
    co_return;
}

}  // namespace velmo
