#pragma once
// The practice mailbox served through the same data protocols as the store-backed source, so that
// the inbox, reading pane, composer, sidebar and account views cannot tell the two apart. Reads
// are computed from the generated mailbox held here; sidebar edits, account removal, the offline
// switch and scripted arrivals change that value directly; thread actions and the composer go
// through the practice engine, whose overlay is pulled back into the mailbox after each action and
// after each change of its scratch store. Bodies "load" for one retry delay and files "download"
// in four steps of a fifth of it.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/actions/action_clock.hpp"
#include "core/store/store.hpp"
#include "platform/async/async_stream.hpp"
#include "platform/async/task.hpp"
#include "ui/accounts/account_managing.hpp"
#include "ui/practice/inbox_scenario.hpp"
#include "ui/practice/synthetic_engine.hpp"
#include "ui/practice/synthetic_inbox.hpp"
#include "ui/practice/synthetic_mutation_layers.hpp"
#include "ui/practice/synthetic_search_provider.hpp"
#include "ui/todos/todo_thread_lookup.hpp"
#include "ui/sources/inbox_source.hpp"
#include "ui/sources/inbox_stream.hpp"
#include "ui/sources/mail_composing.hpp"
#include "ui/sources/outgoing_notice_providing.hpp"
#include "ui/sources/signature_consuming.hpp"
#include "ui/sources/space_rules_providing.hpp"
#include "ui/sources/thread_actions.hpp"

namespace velmo {

class MailActions;
class SimulatedMailProvider;
class SyntheticSearchStream;
class TemporaryDirectory;

class SyntheticInboxSource final : public std::enable_shared_from_this<SyntheticInboxSource>,
                                   public InboxSource,
                                   public ThreadActions,
                                   public MailComposing,
                                   public AccountManaging,
                                   public SpaceRulesProviding,
                                   public TodoThreadLookup,
                                   public OutgoingNoticeProviding,
                                   public SignatureConsuming {
public:
    using Date = SyntheticInbox::Date;

    // The app's latency of practice bodies and downloads.
    static constexpr std::chrono::milliseconds standardRetryDelay{600};
    // The pause after each overlay read of the engine observation: bursts of store changes cost
    // one read per pause at most.
    static constexpr std::chrono::milliseconds overlayPause{120};
    // How long after a pending check falls due the overlay is read again.
    static constexpr std::chrono::milliseconds pendingCheckMargin{20};

    struct Setup {
        InboxScenario scenario = InboxScenario::standard;
        Date now{};
        std::shared_ptr<SimulatedMailProvider> provider;
        // Taken by the engine only when it is a private in-memory database.
        std::optional<Store> sharedStore{};
        Duration retryDelay = standardRetryDelay;
        // Replace the scenario's spaces when given.
        std::optional<std::vector<SyntheticSpace>> spaces{};
        bool placesGuideThreads = false;
        // The time of the engine's actions, of the pending checks, and of the waits of bodies,
        // downloads and the observation.
        ActionClock clock;
        asio::any_io_executor executor;  // runs the engine and the source's tasks
    };

    [[nodiscard]] static std::shared_ptr<SyntheticInboxSource> make(Setup setup);
    explicit SyntheticInboxSource(Setup setup);
    ~SyntheticInboxSource() override;

    SyntheticInboxSource(const SyntheticInboxSource&) = delete;
    SyntheticInboxSource& operator=(const SyntheticInboxSource&) = delete;

    // InboxSource. Every stream gets the current value first (a thread only once it exists).
    [[nodiscard]] InboxStream<SidebarSnapshot> sidebar(std::optional<std::string> spaceID) override;
    [[nodiscard]] InboxStream<ThreadListSnapshot> threads(ThreadQuery query) override;
    asio::awaitable<std::vector<Participant>> senders(std::string matching, int limit) override;
    // Rebuilds a mailbox whose list failed as the small one, keeping its mutations and arrivals;
    // otherwise nothing.
    asio::awaitable<void> retry() override;
    // Sidebar edits re-send only the sidebar; an unknown space id changes nothing but still
    // re-sends it. A `none` tint removes the space's tint.
    asio::awaitable<void> setIcon(Icon icon, std::string spaceID) override;
    asio::awaitable<void> setTint(SpaceTint tint, std::string spaceID) override;
    asio::awaitable<void> setSpaceOrder(std::vector<std::string> spaceIDs) override;
    asio::awaitable<void> removeSpace(std::string spaceID) override;
    [[nodiscard]] InboxStream<ThreadDetail> thread(ThreadID thread) override;
    // The message shows loading, then loaded one retry delay later, also when the wait is
    // cancelled; only observers of that thread hear of it.
    asio::awaitable<void> retryBody(std::string messageID, ThreadID thread) override;
    asio::awaitable<std::optional<std::vector<std::uint8_t>>> inlineImage(std::string contentID, std::string messageID,
                                                                          ThreadID thread) override;
    // The invented file, written into a folder only this user may enter, made by the source and
    // removed with it. A file this source wrote is handed out at once; anything else is written
    // anew. Throws AttachmentFailure `failed` when it cannot be written, and the cancellation of
    // its waits, leaving no file.
    asio::awaitable<std::filesystem::path> attachmentFile(AttachmentSummary attachment, ThreadID thread,
                                                          ProgressFunction progress) override;

    // Other operations of the practice run.
    void setSearchProvider(std::optional<SyntheticSearchProvider> provider);
    // The engine, the simulated provider and the queues first, then the mailbox's flag.
    asio::awaitable<void> setOffline(bool offline);
    // The wall clock was set: the engine looks at its times of day again.
    asio::awaitable<void> wallClockSet();
    [[nodiscard]] bool isOffline() const;
    // Scripted mail; the same list again publishes nothing.
    void setArrivals(std::vector<ThreadSummary> arrivals);
    // Reads the engine's overlay and applies it.
    asio::awaitable<void> syncOverlay();
    // Starts, once per source, the task that reads the overlay after each change of the engine's
    // store, at most once per `overlayPause`.
    asio::awaitable<void> observeEngine();

    // ThreadActions, carried out by the engine.
    asio::awaitable<ThreadActionOutcome> perform(ThreadAction action, std::vector<ThreadID> threads) override;
    asio::awaitable<bool> undo(ThreadActionReceipt receipt) override;
    AsyncStream<std::vector<ThreadActionFailure>> failures() override;
    asio::awaitable<void> retry(std::vector<std::string> failureIDs) override;
    asio::awaitable<void> dismiss(std::vector<std::string> failureIDs) override;

    // MailComposing, through the engine's store composer; when the engine cannot be built each
    // answers its empty form and each stream ends at once.
    [[nodiscard]] SendLimits limits() const override;
    [[nodiscard]] bool canSend() const override;
    asio::awaitable<std::optional<ComposeDraft>> draft(ComposeIntent intent) override;
    asio::awaitable<std::vector<ComposeDraft>> drafts() override;
    asio::awaitable<bool> save(ComposeDraft draft) override;
    asio::awaitable<void> discard(std::string draftID) override;
    asio::awaitable<std::optional<ComposeDraft>> attach(std::vector<std::filesystem::path> files,
                                                        std::string draftID) override;
    asio::awaitable<std::optional<ComposeDraft>> removeAttachment(std::string attachmentID,
                                                                  std::string draftID) override;
    asio::awaitable<std::vector<SendFriction>> friction(ComposeDraft draft) override;
    // The store composer's suggestions first, then the practice mailbox's senders.
    asio::awaitable<std::vector<Participant>> recipients(std::string matching, std::vector<std::string> excluding,
                                                         int limit) override;
    asio::awaitable<ComposeSendOutcome> send(std::string draftID) override;
    asio::awaitable<ComposeSendOutcome> schedule(std::string draftID, Date at) override;
    AsyncStream<std::vector<ThreadFollowUp>> followUps() override;
    asio::awaitable<bool> setFollowUp(std::optional<Date> remindAt, ThreadID thread) override;
    asio::awaitable<std::optional<ComposeDraft>> undoSend(std::string sendID) override;
    asio::awaitable<std::optional<ComposeSendReceipt>> sendReadReceipt(std::string messageID,
                                                                       ThreadID thread) override;
    AsyncStream<std::vector<ComposeSendStatus>> outgoing() override;
    asio::awaitable<void> dismissFailure(std::string sendID) override;
    AsyncStream<std::vector<ComposeSender>> senders() override;

    // AccountManaging: practice accounts are not signed in; removing one hides its mail.
    [[nodiscard]] AccountCapabilities capabilities() const override;
    [[nodiscard]] asio::awaitable<void> addAccount() override;
    [[nodiscard]] asio::awaitable<void> signInAgain(std::string accountID) override;
    [[nodiscard]] asio::awaitable<void> remove(std::string accountID) override;
    [[nodiscard]] std::shared_ptr<GmailSignatureReading> signatureReader(const std::string& accountID) const override;

    asio::awaitable<std::optional<std::vector<SpaceRuleSummary>>> rules(std::string spaceID) override;
    // The practice mailbox's summary of each requested thread it holds, under that account.
    asio::awaitable<std::map<ThreadID, ThreadSummary>> summaries(std::vector<ThreadID> threads) override;
    asio::awaitable<std::shared_ptr<OutgoingNotifier>> outgoingNotifier(
        std::shared_ptr<NotificationPresenting> presenter, std::shared_ptr<NotificationStorage> storage) override;
    asio::awaitable<void> useSignatures(std::shared_ptr<SignatureProviding> provider) override;

    // A copy of the mailbox as it stands.
    [[nodiscard]] SyntheticInbox mailbox() const;
    [[nodiscard]] const std::shared_ptr<SyntheticEngine>& engine() const noexcept { return engine_; }
    // Searches that mailbox changes re-run.
    [[nodiscard]] std::size_t searchStreamCount() const;

private:
    struct ListObserver {
        ThreadQuery query;
        InboxStream<ThreadListSnapshot>::Continuation continuation;
    };
    struct SidebarObserver {
        std::optional<std::string> spaceID;
        InboxStream<SidebarSnapshot>::Continuation continuation;
    };
    struct ThreadObserver {
        ThreadID id;
        InboxStream<ThreadDetail>::Continuation continuation;
    };
    struct State {
        SyntheticInbox mailbox;
        std::vector<ThreadActionFailure> failures{};
        std::map<std::uint64_t, ListObserver> listObservers{};
        std::map<std::uint64_t, std::shared_ptr<SyntheticSearchStream>> searchStreams{};
        std::optional<SyntheticSearchProvider> searchProvider{};
        std::map<std::uint64_t, SidebarObserver> sidebarObservers{};
        std::map<std::uint64_t, AsyncStream<std::vector<ThreadActionFailure>>::Continuation> failureObservers{};
        std::map<std::uint64_t, ThreadObserver> threadObservers{};
        std::map<std::string, MessageBodyState> bodyStates{};
        std::map<int, std::vector<SyntheticEngine::SentMessage>> sent{};
        // The mutations the engine's store held at the last overlay read and, by action in the
        // order performed, what each action still being performed is expected to store: the
        // mailbox shows them over the stored mutations until the action's own overlay read.
        SyntheticMutationLayers mutations{};
        std::uint64_t nextExpectationID = 0;
        bool isObservingEngine = false;
        std::optional<Task> observation{};
        std::optional<Task> pendingCheck{};
        std::uint64_t nextObserverID = 0;
        // The downloads' private folder, made at the first download, and the files written there.
        std::shared_ptr<TemporaryDirectory> files{};
        std::set<std::filesystem::path> writtenFiles{};
    };

    template <class Continuation, class Observers>
    void forgetWhenEnded(const Continuation& continuation, Observers State::*observers, std::uint64_t id);

    // With the lock held.
    void broadcastLocked();
    void resendSidebarsLocked();
    void resendThreadLocked(const ThreadID& id);
    [[nodiscard]] std::optional<ThreadDetail> detailLocked(const ThreadID& id) const;
    void applyLocked(SyntheticEngine::Overlay overlay);
    // The stored mutations with the expected ones over them become the mailbox's at the indices;
    // broadcasts when that changes it.
    void publishMutationsLocked(const std::vector<int>& indices);
    // Shows at once what the action is expected to store for the threads; the id to forget it by.
    std::uint64_t expect(const ThreadAction& action, const std::vector<ThreadID>& threads);
    void forgetExpectation(std::uint64_t id);

    // The engine's machinery, built when needed; none when it cannot be built.
    asio::awaitable<std::optional<SyntheticEngine::Built>> builtEngine();
    // Hands the failed actions to the action facade when the machinery exists, dropping its error,
    // then reads the overlay.
    asio::awaitable<void> onFailedActions(asio::awaitable<void> (MailActions::*operation)(std::vector<std::string>),
                                          std::vector<std::string> failureIDs);
    template <class T>
    AsyncStream<T> forwarded(AsyncStream<T> (StoreMailComposer::*stream)());

    const std::shared_ptr<SimulatedMailProvider> provider_;
    const Duration retryDelay_;
    const ActionClock clock_;
    const asio::any_io_executor executor_;
    std::shared_ptr<SyntheticEngine> engine_;

    mutable std::mutex mutex_;  // guards state_; never held across a wait
    State state_;
};

}  // namespace velmo
