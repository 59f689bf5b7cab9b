/*
 * Serves a SyntheticInbox held in memory as a live mail source: list, sidebar and failure
 * subscribers get the present state at once, and new values follow when something changes. One
 * mutex guards state_, and methods whose names end in Locked expect the caller to hold it. The
 * engine's changes come in as ticks, on which observeEngine() runs syncOverlay(); applyLocked()
 * then merges the engine's overlay into the mailbox and publishes it. expect() can show the result
 * of an action ahead of that overlay, and forgetExpectation() withdraws it. Background tasks and
 * stream callbacks hold the source weakly, so a subscription does not keep it alive.
 */
#include "ui/practice/synthetic_inbox_source.hpp"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "core/accounts/attachment_failure.hpp"
#include "core/content/attachment_file_name.hpp"
#include "core/sync/safe_path_component.hpp"
#include "platform/files/private_file.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/logger.hpp"
#include "ui/practice/detail/practice_store_log.hpp"
#include "ui/practice/simulated_mail_provider.hpp"
#include "ui/practice/synthetic_search_stream.hpp"
#include "ui/search/resolved_search.hpp"
#include "ui/search/search_input.hpp"
#include "ui/sources/outgoing_search.hpp"

namespace velmo {

namespace {

SyntheticInbox makeMailbox(const SyntheticInboxSource::Setup& setup) {
    SyntheticInbox mailbox(setup.scenario, setup.now);
    // Spaces given by the setup replace those of the scenario, and adoptSpaces() must follow so
    // that what the mailbox derives from its space list matches the new one.
    if (setup.spaces) {
        mailbox.spaces = *setup.spaces;
        mailbox.adoptSpaces();
    }
    // A mailbox with no threads has none to turn into guide threads, so the request is ignored
    // there.
    if (setup.placesGuideThreads && mailbox.count > 0) mailbox.placeGuideThreads();
    return mailbox;
}

// A message the holder sent here, as the reading pane shows it.
MessageSummary sentSummary(const SyntheticEngine::SentMessage& sent, const Participant& holder) {
    // The body is marked loaded at once because the text is already at hand: detailLocked() stores
    // it under the same message ID. The holder's own message is neither unread nor from a list.
    return MessageSummary{.id = sent.id,
                          .from = holder,
                          .to = sent.to,
                          .cc = sent.cc,
                          .bcc = {},
                          .date = sent.date,
                          .isFromMe = true,
                          .isUnread = false,
                          .hasListUnsubscribe = false,
                          .precedence = std::nullopt,
                          .bodyState = MessageBodyState::loaded,
                          .asksForReadReceipt = false};
}


// The practice twin of the store's outgoing search: the same results over the engine's composer.
// The feed holds the source weakly; once it is gone there are no drafts and the list ends.
asio::awaitable<void> practiceOutgoingSearch(std::weak_ptr<SyntheticInboxSource> weak, ThreadQuery query,
                                             ResolvedSearch resolved,
                                             InboxStream<ThreadListSnapshot>::Continuation continuation,
                                             ActionClock clock) {
    OutgoingSearchFeed feed{
        .drafts = [weak]() -> asio::awaitable<std::vector<ComposeDraft>> {
            // The source is locked for this one read and released when it ends, so a long-running
            // search does not hold on to it between reads.
            const auto self = weak.lock();
            if (!self) co_return std::vector<ComposeDraft>{};
            co_return co_await self->drafts();
        },
        .statuses = [weak] {
            if (const auto self = weak.lock()) return self->outgoing();
            // With the source gone, a stream that is already finished is returned. The reader sees
            // an end instead of waiting for statuses that cannot come.
            auto ended = AsyncStream<std::vector<ComposeSendStatus>>::make();
            ended.second.finish();
            return std::move(ended.first);
        },
        .clock = [now = clock.now] { return WallTime(now().date()); },
    };
    co_await streamOutgoingResults(std::move(query), std::move(resolved), ListPhase::ready(false), continuation,
                                   std::move(feed));
    continuation.finish();
}

}  // namespace

// Ownership by a shared_ptr is required. The callbacks use weak_from_this(), which is empty for an
// instance without such an owner, and they would then do nothing.
std::shared_ptr<SyntheticInboxSource> SyntheticInboxSource::make(Setup setup) {
    return std::make_shared<SyntheticInboxSource>(std::move(setup));
}

SyntheticInboxSource::SyntheticInboxSource(Setup setup)
    : provider_(setup.provider),
      retryDelay_(setup.retryDelay),
      clock_(setup.clock),
      executor_(setup.executor) {
    // The mailbox has to come first, because the mutation layers and the engine are both built
    // from it.
    state_.mailbox = makeMailbox(setup);
    state_.mutations = SyntheticMutationLayers(state_.mailbox.mutations);
    // The engine is not observed yet: weak_from_this() is still empty during construction.
    // observeEngine() has to be called once the source exists.
    engine_ = std::make_shared<SyntheticEngine>(executor_, provider_, state_.mailbox, std::move(setup.sharedStore),
                                                clock_);
    // Tells the provider about a mailbox that starts offline. Later changes reach it through
    // setOffline().
    if (state_.mailbox.isOffline) provider_->setOffline(true);
}

// Needs no lock, because no shared owner is left by now and the weak pointers in tasks and
// callbacks can no longer be turned into strong ones.
SyntheticInboxSource::~SyntheticInboxSource() {
    // Both tasks hold the source weakly and would do nothing more; ending them lets go of the
    // engine's store observation.
    if (state_.observation) state_.observation->cancel();
    if (state_.pendingCheck) state_.pendingCheck->cancel();
    for (const auto& [id, stream] : state_.searchStreams) stream->stop();
}

// Subscriptions and publishing.

// The observer's entry goes when its consumer stops; nothing happens once the source is gone.
template <class Continuation, class Observers>
void SyntheticInboxSource::forgetWhenEnded(const Continuation& continuation, Observers State::*observers,
                                           std::uint64_t id) {
    // The map is passed as a pointer to a member of State, not as a reference, so the handler
    // touches it only after the weak pointer has proved that the source still exists. Erasing an
    // ID that is already gone has no effect.
    continuation.onTermination([weak = weak_from_this(), observers, id] {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->mutex_);
            (self->state_.*observers).erase(id);
        }
    });
}

InboxStream<SidebarSnapshot> SyntheticInboxSource::sidebar(std::optional<std::string> spaceID) {
    auto [stream, continuation] = InboxStream<SidebarSnapshot>::make();
    std::uint64_t id = 0;
    {
        // The first snapshot and the registration share one lock. A change made on another thread
        // comes either before both, and is in the snapshot, or after both, and reaches the
        // observer. The snapshot is made first because spaceID is then moved into the observer.
        std::lock_guard lock(mutex_);
        id = state_.nextObserverID++;
        continuation.yield(state_.mailbox.sidebar(spaceID));
        state_.sidebarObservers.emplace(id, SidebarObserver{std::move(spaceID), continuation});
    }
    forgetWhenEnded(continuation, &State::sidebarObservers, id);
    return std::move(stream);
}

InboxStream<ThreadListSnapshot> SyntheticInboxSource::threads(ThreadQuery query) {
    auto [stream, continuation] = InboxStream<ThreadListSnapshot>::make();
    // A query without search text is a plain list subscription, which broadcastLocked() refreshes.
    // A search takes the longer path below, with its own stream or task.
    if (!query.search) {
        std::uint64_t id = 0;
        {
            std::lock_guard lock(mutex_);
            id = state_.nextObserverID++;
            continuation.yield(state_.mailbox.listSnapshot(query));
            state_.listObservers.emplace(id, ListObserver{std::move(query), continuation});
        }
        forgetWhenEnded(continuation, &State::listObservers, id);
        return std::move(stream);
    }

    const ThreadSearch search = *query.search;
    auto searchStream = std::make_shared<SyntheticSearchStream>(query, search, continuation, executor_);
    std::optional<Task> outgoing;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = state_.nextObserverID++;
        const SyntheticInbox& mailbox = state_.mailbox;
        std::vector<SearchSpace> spaces;
        for (std::size_t i = 0; i < mailbox.spaces.size(); ++i) {
            // There may be fewer names than spaces, and a space without one gets an empty name.
            // With five spaces and three names, the last two are passed on with their IDs alone.
            spaces.push_back({mailbox.spaces[i].id, i < mailbox.spaceNames.size() ? mailbox.spaceNames[i] : ""});
        }
        const ResolvedSearch resolved(search.text, search.scope, spaces);
        // Drafts and scheduled mail live in the composer, not in the mailbox: mailbox changes do
        // not re-run such a search.
        if (!resolved.scope.isOutgoing()) {
            state_.searchStreams.emplace(id, searchStream);
            // The callback is handed to the search stream itself, so it holds that stream weakly;
            // a strong pointer would make the two keep each other alive. The source is held weakly
            // for the same reason as elsewhere.
            auto onAnswer = [weak = weak_from_this(), stream = std::weak_ptr<SyntheticSearchStream>(searchStream)] {
                auto self = weak.lock();
                auto running = stream.lock();
                if (!self || !running) return;
                // An answer can arrive long after the search began, so the refresh uses the
                // mailbox as it is now, under the lock, and not the state from the start.
                std::lock_guard lock(self->mutex_);
                running->refresh(self->state_.mailbox);
            };
            searchStream->start(mailbox, state_.searchProvider, std::move(onAnswer));
        } else {
            // The lambda is no coroutine itself. It passes its captures by value to
            // practiceOutgoingSearch, whose frame keeps its own copies, so the coroutine does not
            // depend on the lambda's lifetime.
            outgoing = Task::spawn(executor_, [weak = weak_from_this(), query, resolved, snapshots = continuation,
                                               clock = clock_] {
                return practiceOutgoingSearch(weak, query, resolved, snapshots, clock);
            });
        }
    }
    // Ends whichever of the two kinds of search was started. An outgoing search has a task to
    // cancel but no entry in searchStreams, so for it the lookup below finds nothing and returns.
    continuation.onTermination([weak = weak_from_this(), stream = std::weak_ptr<SyntheticSearchStream>(searchStream),
                                id, outgoing] {
        if (outgoing) outgoing->cancel();
        if (auto running = stream.lock()) running->stop();
        if (auto self = weak.lock()) {
            // Declared before the lock so that it is destroyed after it. The stream's last
            // reference may go here, and its destructor then runs with the mutex already released.
            std::shared_ptr<SyntheticSearchStream> removed;
            std::lock_guard lock(self->mutex_);
            auto found = self->state_.searchStreams.find(id);
            if (found == self->state_.searchStreams.end()) return;
            removed = std::move(found->second);
            self->state_.searchStreams.erase(found);
        }
    });
    return std::move(stream);
}

InboxStream<ThreadDetail> SyntheticInboxSource::thread(ThreadID thread) {
    auto [stream, continuation] = InboxStream<ThreadDetail>::make();
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = state_.nextObserverID++;
        // If the mailbox has no such thread, nothing is sent at first. The observer is registered
        // all the same, and gets a detail if one exists at a later resend.
        if (auto detail = detailLocked(thread)) continuation.yield(std::move(*detail));
        state_.threadObservers.emplace(id, ThreadObserver{std::move(thread), continuation});
    }
    forgetWhenEnded(continuation, &State::threadObservers, id);
    return std::move(stream);
}

AsyncStream<std::vector<ThreadActionFailure>> SyntheticInboxSource::failures() {
    auto [stream, continuation] = AsyncStream<std::vector<ThreadActionFailure>>::make();
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = state_.nextObserverID++;
        // The present failures are sent even when the list is empty, so a new subscriber does not
        // have to wait for the first change to learn that there are none.
        continuation.yield(state_.failures);
        state_.failureObservers.emplace(id, continuation);
    }
    forgetWhenEnded(continuation, &State::failureObservers, id);
    return std::move(stream);
}

// Recomputes a snapshot for each list observer, refreshes the running searches and resends the
// sidebars. Open threads and failures are not part of it: resendThreadLocked() and applyLocked()
// send those. The caller holds mutex_.
void SyntheticInboxSource::broadcastLocked() {
    for (const auto& [id, observer] : state_.listObservers) {
        observer.continuation.yield(state_.mailbox.listSnapshot(observer.query));
    }
    for (const auto& [id, stream] : state_.searchStreams) stream->refresh(state_.mailbox);
    resendSidebarsLocked();
}

void SyntheticInboxSource::resendSidebarsLocked() {
    for (const auto& [id, observer] : state_.sidebarObservers) {
        observer.continuation.yield(state_.mailbox.sidebar(observer.spaceID));
    }
}

// Several observers may have the same thread open, and each of them gets the detail. Observers of
// other threads are left alone.
void SyntheticInboxSource::resendThreadLocked(const ThreadID& thread) {
    for (const auto& [id, observer] : state_.threadObservers) {
        if (observer.id != thread) continue;
        if (auto detail = detailLocked(observer.id)) observer.continuation.yield(std::move(*detail));
    }
}

// Starts from the detail the mailbox generates and appends what the holder sent here. Sent
// messages are keyed by thread index, so a thread without an index, or without sent messages, is
// returned as the mailbox made it.
std::optional<ThreadDetail> SyntheticInboxSource::detailLocked(const ThreadID& id) const {
    std::optional<ThreadDetail> detail = state_.mailbox.detail(id, state_.bodyStates);
    if (!detail) return std::nullopt;
    const std::optional<int> index = state_.mailbox.threadIndex(id.threadID);
    if (!index) return detail;
    const auto sent = state_.sent.find(*index);
    if (sent == state_.sent.end()) return detail;
    const Participant holder = SyntheticInbox::holder(state_.mailbox.profile(*index));
    for (const auto& message : sent->second) {
        // The summary and the body go in under the same message ID. Leaving out the second step
        // would show a message marked as loaded without its text.
        detail->messages.push_back(sentSummary(message, holder));
        detail->bodies[message.id] = MessageContent{.html = std::nullopt, .text = message.text};
    }
    return detail;
}

// Reads.

asio::awaitable<std::vector<Participant>> SyntheticInboxSource::senders(std::string matching, int limit) {
    // A lock in a coroutine is fine here because no co_await follows while it is held, so the
    // coroutine cannot suspend with the mutex locked. The other coroutines in this class that lock
    // keep to this rule, and a change must not put an await inside such a scope.
    std::lock_guard lock(mutex_);
    co_return state_.mailbox.senders(matching, limit);
}

asio::awaitable<std::optional<std::vector<std::uint8_t>>> SyntheticInboxSource::inlineImage(std::string contentID,
                                                                                            std::string /*messageID*/,
                                                                                            ThreadID thread) {
    // The image is made from a copy of the mailbox, so the mutex is held for the copying and not
    // for the work after it.
    const SyntheticInbox copy = mailbox();
    co_return copy.inlineImage(contentID, thread.threadID);
}

asio::awaitable<std::optional<std::vector<SpaceRuleSummary>>> SyntheticInboxSource::rules(std::string spaceID) {
    std::lock_guard lock(mutex_);
    co_return state_.mailbox.ruleSummaries(spaceID);
}

asio::awaitable<std::map<ThreadID, ThreadSummary>> SyntheticInboxSource::summaries(std::vector<ThreadID> threads) {
    const SyntheticInbox copy = mailbox();
    std::map<ThreadID, ThreadSummary> found;
    for (ThreadID& thread : threads) {
        const std::optional<int> index = copy.threadIndex(thread.threadID);
        if (!index) continue;
        ThreadSummary summary = copy.summary(*index);
        // The index is found from the thread part of the ID alone, so an ID with a known thread
        // but another account gets this far. Comparing the full ID drops it, and the result has no
        // entry for it.
        if (summary.id != thread) continue;
        found.insert_or_assign(std::move(thread), std::move(summary));
    }
    co_return found;
}

// Returns a copy taken under the lock, which callers can read without holding it and which later
// changes do not reach.
SyntheticInbox SyntheticInboxSource::mailbox() const {
    std::lock_guard lock(mutex_);
    return state_.mailbox;
}

std::size_t SyntheticInboxSource::searchStreamCount() const {
    std::lock_guard lock(mutex_);
    return state_.searchStreams.size();
}

asio::awaitable<void> SyntheticInboxSource::wallClockSet() { co_await engine_->wallClockSet(); }

bool SyntheticInboxSource::isOffline() const {
    std::lock_guard lock(mutex_);
    return state_.mailbox.isOffline;
}

// Changes of the mailbox itself.

asio::awaitable<void> SyntheticInboxSource::retry() {
    std::lock_guard lock(mutex_);
    SyntheticInbox& old = state_.mailbox;
    // Retrying has an effect only after a failed load; in other phases it returns without sending
    // anything.
    if (old.phase != ListPhase::failed()) co_return;
    // The small scenario replaces the failed mailbox, keeping its moment, mutations and arrivals.
    // These are moved out of the old mailbox before it is overwritten, because old refers to that
    // very object.
    SyntheticInbox rebuilt(InboxScenario::small, old.now);
    rebuilt.mutations = std::move(old.mutations);
    rebuilt.arrivals = std::move(old.arrivals);
    state_.mailbox = std::move(rebuilt);
    broadcastLocked();
}

asio::awaitable<void> SyntheticInboxSource::setIcon(Icon icon, std::string spaceID) {
    std::lock_guard lock(mutex_);
    state_.mailbox.setIcon(icon, spaceID);
    resendSidebarsLocked();
    co_return;
}

asio::awaitable<void> SyntheticInboxSource::setTint(SpaceTint tint, std::string spaceID) {
    std::lock_guard lock(mutex_);
    // No tint is stored as a missing entry and not as a value, so clearing one erases the key.
    // Clearing a tint that was not set changes nothing.
    if (tint == SpaceTint::none) state_.mailbox.spaceTints.erase(spaceID);
    else state_.mailbox.spaceTints[spaceID] = tint;
    resendSidebarsLocked();
    co_return;
}

asio::awaitable<void> SyntheticInboxSource::setSpaceOrder(std::vector<std::string> spaceIDs) {
    std::lock_guard lock(mutex_);
    state_.mailbox.spaceOrder = std::move(spaceIDs);
    resendSidebarsLocked();
    co_return;
}

asio::awaitable<void> SyntheticInboxSource::removeSpace(std::string spaceID) {
    std::lock_guard lock(mutex_);
    state_.mailbox.removeSpace(spaceID);
    resendSidebarsLocked();
    co_return;
}

asio::awaitable<void> SyntheticInboxSource::remove(std::string accountID) {
    std::lock_guard lock(mutex_);
    state_.mailbox.removeAccount(accountID);
    broadcastLocked();
    co_return;
}

void SyntheticInboxSource::setSearchProvider(std::optional<SyntheticSearchProvider> provider) {
    std::lock_guard lock(mutex_);
    // The provider is handed over when a search starts in threads(). Setting one here starts no
    // running search again.
    state_.searchProvider = std::move(provider);
}

asio::awaitable<void> SyntheticInboxSource::setOffline(bool offline) {
    // The engine sets the provider's flag and holds or resumes its queues.
    co_await engine_->setOffline(offline);
    std::lock_guard lock(mutex_);
    state_.mailbox.isOffline = offline;
    broadcastLocked();
}

void SyntheticInboxSource::setArrivals(std::vector<ThreadSummary> arrivals) {
    std::lock_guard lock(mutex_);
    // Setting equal arrivals again sends nothing, which spares the subscribers a full round of
    // identical snapshots.
    if (arrivals == state_.mailbox.arrivals) return;
    state_.mailbox.arrivals = std::move(arrivals);
    broadcastLocked();
}

// Simulated bodies and files.

asio::awaitable<void> SyntheticInboxSource::retryBody(std::string messageID, ThreadID thread) {
    {
        std::lock_guard lock(mutex_);
        // Observers see the body as loading before the wait and as loaded after it. The lock is
        // taken separately for each of the two steps, so the mailbox stays usable during the
        // delay.
        state_.bodyStates[messageID] = MessageBodyState::loading;
        resendThreadLocked(thread);
    }
    try {
        co_await clock_.sleep(retryDelay_);
    } catch (...) {
        // A cancelled wait still ends in a loaded body.
    }
    std::lock_guard lock(mutex_);
    state_.bodyStates[messageID] = MessageBodyState::loaded;
    resendThreadLocked(thread);
}

// Returns the file of an earlier call if it is still there. Otherwise it acts out a download in
// steps, writes invented data and remembers the path. Problems with creating the folder or writing
// the file come out as AttachmentFailure.
asio::awaitable<std::filesystem::path> SyntheticInboxSource::attachmentFile(AttachmentSummary attachment,
                                                                            ThreadID /*thread*/,
                                                                            ProgressFunction progress) {
    // The message and attachment IDs become folders of their own, so two attachments with the same
    // file name do not overwrite each other. The parts pass through the safe-name helpers because
    // they are used as path components.
    const std::filesystem::path relative = std::filesystem::path(safePathComponent(attachment.messageID)) /
                                           safePathComponent(attachment.attachmentID) /
                                           AttachmentFileName::safeName(attachment.filename, attachment.mimeType);
    std::shared_ptr<TemporaryDirectory> folder;
    {
        std::lock_guard lock(mutex_);
        try {
            // The temporary folder is made at the first request and shared by the later ones. The
            // local pointer taken below keeps it in place until this call ends.
            if (!state_.files) state_.files = std::make_shared<TemporaryDirectory>();
        } catch (const std::exception&) {
            throw AttachmentFailure(AttachmentFailure::Case::failed);
        }
        folder = state_.files;
        const std::filesystem::path target = folder->path() / relative;
        std::error_code error;
        // Both conditions are needed: the path must have been written completely by this source,
        // and the file must still be on disk. If it was deleted in the meantime, it is made again.
        if (state_.writtenFiles.contains(target) && std::filesystem::is_regular_file(target, error)) {
            if (progress) progress(1.0);
            co_return target;
        }
    }

    const std::filesystem::path target = folder->path() / relative;
    // Four steps are waited, not five. With a retry delay of 500 ms a step is 100 ms, progress
    // reports 0.2, 0.4, 0.6 and 0.8, the file is written after 400 ms, and 1.0 follows once it is
    // recorded.
    const Duration step = retryDelay_ / 5;
    for (int counter = 1;; ++counter) {
        co_await clock_.sleep(step);
        if (progress) progress(counter / 5.0);
        if (counter < 4) continue;
        const std::vector<std::uint8_t> data = inventedFileData(attachment);
        try {
            // The outer folder, for the message, is made before the inner one, for the attachment,
            // and each is made private by its own call.
            makePrivateDirectory(target.parent_path().parent_path());
            makePrivateDirectory(target.parent_path());
            // A folder of this run's own, made fresh: no other run's file is in it to clear.
            ReplacedFiles(target.parent_path(), [](std::string_view) { return true; })
                .replace(target.filename(), std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        } catch (const std::exception&) {
            throw AttachmentFailure(AttachmentFailure::Case::failed);
        }
        {
            std::lock_guard lock(mutex_);
            // Recorded only after the write has succeeded. A failed attempt leaves no entry, so
            // the next request writes the file again instead of returning its path.
            state_.writtenFiles.insert(target);
        }
        if (progress) progress(1.0);
        co_return target;
    }
}

// The engine's overlay.

asio::awaitable<void> SyntheticInboxSource::syncOverlay() {
    // The overlay is fetched before the lock is taken, because the mutex must not be held across
    // an await.
    SyntheticEngine::Overlay overlay = co_await engine_->overlay();
    std::lock_guard lock(mutex_);
    applyLocked(std::move(overlay));
}

void SyntheticInboxSource::applyLocked(SyntheticEngine::Overlay overlay) {
    // The comparison has to be made here, before anything is moved out of the overlay. The figures
    // are copied for a like reason: store() may change those that figures() refers to.
    const bool failuresDiffer = overlay.failures != state_.failures;
    const SyntheticMutationLayers::Figures before = state_.mutations.figures();
    const std::vector<int> changed = state_.mutations.store(std::move(overlay.mutations));
    // Once per change of the figures (a thread's sync state alone moves none), for a window check
    // to compare with what the window shows.
    if (const SyntheticMutationLayers::Figures& after = state_.mutations.figures(); after != before) {
        detail::practiceStoreLog().info("The practice store holds %{public}ld changed threads: %{public}ld gone "
                                        "from the inbox, %{public}ld snoozed",
                                        after.changed, after.gone, after.snoozed);
    }
    // The mutations are published before the sent messages, so the thread details sent further
    // down are built from the updated mailbox.
    publishMutationsLocked(changed);
    if (overlay.sent != state_.sent) {
        state_.sent = std::move(overlay.sent);
        // The comparison covers the sent messages of the whole mailbox and does not say which
        // thread changed, so each open thread gets a new detail.
        for (const auto& [id, observer] : state_.threadObservers) {
            if (auto detail = detailLocked(observer.id)) observer.continuation.yield(std::move(*detail));
        }
    }
    if (failuresDiffer) {
        state_.failures = std::move(overlay.failures);
        for (const auto& [id, observer] : state_.failureObservers) observer.yield(state_.failures);
    }

    // At most one check is pending. The older one is dropped even when the new overlay asks for
    // none, since its date belongs to an overlay that has been replaced.
    if (state_.pendingCheck) state_.pendingCheck->cancel();
    state_.pendingCheck.reset();
    if (!overlay.nextPendingCheck) return;
    auto check = [weak = weak_from_this(), date = *overlay.nextPendingCheck, clock = clock_]() -> asio::awaitable<void> {
        const Date now{std::chrono::milliseconds(clock.now().milliseconds)};
        // A date already past counts as no wait, so the margin alone is left. For a check due 10
        // seconds from now the wait is 10 seconds plus the margin, which places the fetch after
        // the due moment and not right on it.
        const Duration wait = std::max(Duration(date - now), Duration::zero()) + pendingCheckMargin;
        try {
            co_await clock.sleep(wait);
        } catch (...) {
            // Cancelled: replaced by a newer check, or the source is going.
            co_return;
        }
        if (auto self = weak.lock()) co_await self->syncOverlay();
    };
    state_.pendingCheck = Task::spawn(executor_, std::move(check));
}

void SyntheticInboxSource::publishMutationsLocked(const std::vector<int>& indices) {
    // show() works on the mailbox's own mutation map for the given threads. Its result decides
    // whether a broadcast follows, so a call that alters nothing visible sends nothing.
    if (state_.mutations.show(indices, state_.mailbox.mutations)) broadcastLocked();
}

// Works out what the action would do to each thread and lays that over the engine's mutations
// until forgetExpectation() is called with the returned ID. Unknown threads and those the action
// does not change are left out.
std::uint64_t SyntheticInboxSource::expect(const ThreadAction& action, const std::vector<ThreadID>& threads) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = state_.nextExpectationID++;
    const SyntheticInbox& mailbox = state_.mailbox;
    // Keyed by thread index, so a thread listed twice gives one entry.
    std::map<int, SyntheticInbox::Mutation> expected;
    for (const ThreadID& thread : threads) {
        // The engine stores only threads of the practice accounts.
        const auto& accounts = SyntheticInbox::accountsTable;
        const bool practiceAccount = std::any_of(accounts.begin(), accounts.end(),
                                                 [&thread](const auto& account) { return account.id == thread.accountID; });
        const std::optional<int> index = mailbox.threadIndex(thread.threadID);
        if (!practiceAccount || !index) continue;
        if (auto mutation = SyntheticEngine::expectedMutation(mailbox, *index, action)) expected[*index] = std::move(*mutation);
    }
    const std::vector<int> indices = state_.mutations.expect(id, std::move(expected));
    if (!indices.empty()) publishMutationsLocked(indices);
    // An ID is returned even if nothing was expected, so the caller can hand it back in the same
    // way in both cases. IDs count upward, which keeps overlapping actions apart.
    return id;
}

void SyntheticInboxSource::forgetExpectation(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    // forget() names the threads the expectation touched, and they are shown again without it. If
    // it touched none, nothing is published.
    if (const std::vector<int> indices = state_.mutations.forget(id); !indices.empty()) publishMutationsLocked(indices);
}

asio::awaitable<void> SyntheticInboxSource::observeEngine() {
    {
        std::lock_guard lock(mutex_);
        // Testing and setting the flag is one step under the lock, so of two calls at the same
        // time one goes on and the other returns. The flag is not reset, so the engine is observed
        // once per source.
        if (std::exchange(state_.isObservingEngine, true)) co_return;
    }
    auto changes = std::make_shared<AsyncStream<SyntheticEngine::Tick>>(co_await engine_->changes());
    auto observe = [weak = weak_from_this(), changes, sleep = clock_.sleep]() -> asio::awaitable<void> {
        while (co_await changes->next()) {
            // The strong pointer lives for this statement only. During the pause and the wait for
            // the next tick the task does not hold the source, which can then be destroyed.
            if (auto self = weak.lock()) co_await self->syncOverlay();
            try {
                // Puts a least distance between two fetches of the overlay, so a quick run of
                // engine changes does not rebuild the snapshots at the same pace.
                co_await sleep(overlayPause);
            } catch (...) {
                // The next wait for a change ends a cancelled observation.
            }
        }
    };
    std::lock_guard lock(mutex_);
    state_.observation = Task::spawn(executor_, std::move(observe));
}

// Accounts.

AccountCapabilities SyntheticInboxSource::capabilities() const { return AccountCapabilities::none(); }

asio::awaitable<void> SyntheticInboxSource::addAccount() { co_return; }

asio::awaitable<void> SyntheticInboxSource::signInAgain(std::string /*accountID*/) { co_return; }

std::shared_ptr<GmailSignatureReading> SyntheticInboxSource::signatureReader(const std::string& /*accountID*/) const {
    // There is no signature reader for a practice account, so callers have to be ready for a null
    // pointer.
    return nullptr;
}

}  // namespace velmo
